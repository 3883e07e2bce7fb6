// Start-up: the window, or a headless session script, as the command line says.
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/zandrel_app.h"
#include "platform/control_characters.h"
#include "app/zandrel_view.h"
#include "kernels/processor_count.h"
#include "platform/exit_status.h"
#include "platform/headless/headless_session.h"
#include "platform/settings_file.h"
#include "platform/window_run.h"
#include "display/picture_layout.h"
#include "display/plane_display.h"
#include "document/demo_scene.h"
#include "document/opened_file.h"
#include "document/scene_document.h"
#include "scene/scene_import.h"
#include "session/band_file_choices.h"
#include "session/scene_list_task.h"
#include "session/session_recorder.h"
#include "session/session_runner.h"
#include "session/session_script_reader.h"

namespace {

using namespace zandrel;

constexpr const char* kUsage =
    "Usage: zandrel [OPTION]... [FILE]\n"
    "View and enhance a seven-band multispectral image.\n"
    "\n"
    "  --demo                start with a synthetic seven-band scene in the planes\n"
    "  --write-demo DIR      write that scene as DIR/band1.raw .. DIR/band7.raw and exit\n"
    "  --scene FILE...       start with a scene read through GDAL in the planes: one multi-band\n"
    "                        raster, a Landsat *_MTL.txt or *_MTL.json, or several rasters in\n"
    "                        band order (every argument up to the next option)\n"
    "  --scene-bands LIST    with --scene: seven comma-separated source bands for planes 1..7,\n"
    "                        numbers or Landsat names (B2, B6_VCID_1, B10); 0 leaves a plane black\n"
    "  --scene-window X,Y,SIZE  with --scene: the square read, in pixels of the finest band\n"
    "                        (default: the largest square centred in it)\n"
    "  --scene-stretch LOW,HIGH  with --scene: the percentiles that map to grey 1 and 255\n"
    "                        (default: 0.1,99.9)\n"
    "  --scene-list LIST --task N  start with the scene named on line N of the file LIST\n"
    "                        (1 for the first; a relative line is taken in LIST's folder), as\n"
    "                        --scene with that file does; for the tasks of a batch job\n"
    "  --script FILE         replay the session script FILE (- for standard input) without a window\n"
    "  --bands B1 ... B7     with --script: the k-th file chosen in each File Open of the\n"
    "                        script is Bk instead (cancels stay cancels)\n"
    "  --replay FILE         play the session script FILE in the window\n"
    "  --exit                with --replay: close the window when the script ends\n"
    "  --record FILE         write what is done in the window to FILE as a session script,\n"
    "                        for --script or --replay to play back\n"
    "  --settings FILE|none  keep the settings (the recent-file list) in FILE instead of the\n"
    "                        user's settings file, or nowhere with none (ZANDREL_SETTINGS too)\n"
    "  --threads N           use at most N processors (default: as many as the affinity mask\n"
    "                        and the cgroup's processor quota allow)\n"
    "  --allow-session-commands  with --script or --replay: play a saved session's file as\n"
    "                        an ordinary script (by default it only loads its scene or band\n"
    "                        files, from its own folder)\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "FILE: a raster that GDAL reads or a Landsat metadata file loads as a scene, as with --scene;\n"
    "a session file saved by Zandrel loads what it names; any other file opens as the document\n"
    "(its planes stay black). Several files load as one scene, as with --scene.\n"
    "\n"
    "Exit status: 0 done; 1 a write or a resource failed (a retry may succeed); 2 bad input\n"
    "(a bad command line or script, a scene that cannot be loaded: never worth a retry).\n";

struct CommandLine {
  bool demo = false;
  bool exitAfterReplay = false;
  SavedSessionPlay savedSessionPlay = SavedSessionPlay::DataOnly;
  std::string writeDemo;
  std::string script;
  std::string replay;
  std::string record;
  std::vector<std::string> bands;
  std::string document;
  // Files after the first on the command line: with it, the files of one scene.
  std::vector<std::string> moreFiles;
  SceneRequest scene;
  // The scene options as given, for the record's note of how the window was started.
  std::vector<std::string> sceneArguments;
  // Seven band files that a session file named, read as File Open reads them.
  std::vector<std::string> startBandFiles;
  // The task contract: the scene of line `task` of the list.
  std::optional<std::string> sceneList;
  std::optional<std::string> task;
  // Where the settings are kept: nothing for the environment's choice or the user's file.
  std::optional<std::string> settings;
  int threads = 0;  // 0: as many as the process may use
  // A session file's view, shown once its scene has loaded, and the file's name for the title.
  SessionView startView;
  std::string sessionName;
};

// The environment variable that chooses the settings file as --settings does.
constexpr const char* kSettingsVariable = "ZANDREL_SETTINGS";
constexpr const char* kNoSettings = "none";
// --threads takes no more than a processor mask can hold.
constexpr long long kMostThreads = 1 << 16;

constexpr std::size_t kBandFiles = 7;

// The command line's FILE: a scene or a saved session loads what it names at start, as --scene
// does; any other file stays the document. Gives -1 to go on, or the exit status.
int TakeOpenedFile(CommandLine& options) {
  if (options.document.empty()) return -1;
  if (!options.moreFiles.empty()) {
    // Several files, as a file manager hands them over: the rasters of one scene.
    if (!options.scene.files.empty() || options.demo || !options.bands.empty()) {
      std::cerr << "zandrel: several files load as a scene; they cannot be used with --scene, --demo or --bands\n";
      return kExitBadInput;
    }
    options.scene.files = {options.document};
    options.scene.files.insert(options.scene.files.end(), options.moreFiles.begin(), options.moreFiles.end());
    options.sceneArguments = options.scene.files;
    options.document.clear();
    return -1;
  }
  const OpenedFile opened = ClassifyOpenedFile(options.document);
  if (opened.kind == OpenedFile::Kind::Document) return -1;
  if (!options.scene.files.empty() || options.demo || !options.bands.empty()) {
    std::cerr << "zandrel: " << EscapeControlCharacters(options.document)
              << " loads a scene itself; it cannot be used with --scene, --demo or --bands\n";
    return kExitBadInput;
  }
  if (!opened.error.empty()) {
    std::cerr << "zandrel: cannot open the session " << EscapeControlCharacters(options.document) << ": "
              << EscapeControlCharacters(opened.error) << '\n';
    return kExitBadInput;
  }
  if (opened.source.kind == LoadedSource::Kind::Scene) options.scene = opened.source.scene;
  if (opened.source.kind == LoadedSource::Kind::BandFiles) options.startBandFiles = opened.source.bandFiles;
  if (opened.kind == OpenedFile::Kind::Session) {
    options.startView = opened.view;
    options.sessionName = std::filesystem::path(options.document).filename().string();
  }
  options.sceneArguments = {options.document};
  options.document.clear();
  return -1;
}

// --scene-list and --task: the scene of that line loads as --scene with that file does. Gives
// -1 to go on, or the exit status.
int TakeSceneOfTask(CommandLine& options) {
  if (!options.sceneList && !options.task) return -1;
  if (!options.sceneList || !options.task) {
    std::cerr << "zandrel: --scene-list and --task go together: the list, and the number of its line to load\n";
    return kExitBadInput;
  }
  if (!options.scene.files.empty() || options.demo || !options.bands.empty() || !options.document.empty()) {
    std::cerr << "zandrel: --scene-list loads a scene itself; it cannot be used with --scene, --demo, --bands or a FILE\n";
    return kExitBadInput;
  }
  long long task = 0;
  std::string scene, error;
  if (!ParseTaskNumber(*options.task, task, error) || !SceneOfTask(*options.sceneList, task, scene, error)) {
    std::cerr << "zandrel: " << error << '\n';
    return kExitBadInput;
  }
  options.scene.files = {scene};
  options.sceneArguments.insert(options.sceneArguments.begin(), {"--scene", scene});
  return -1;
}

// Where the settings are kept: --settings, else the environment's choice, else the user's file.
void ChooseSettingsFile(const CommandLine& options) {
  std::optional<std::string> chosen = options.settings;
  if (!chosen) {
    const char* variable = std::getenv(kSettingsVariable);
    if (variable != nullptr && *variable != '\0') chosen = variable;
  }
  if (!chosen) return;
  if (*chosen == kNoSettings) return UseNoSettingsFile();
  // Made absolute now: the file stays the same whatever folder a later step works in.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(*chosen, error);
  UseSettingsFile(error ? *chosen : absolute.lexically_normal().string());
}

// Gives -1 to go on, or the exit status.
int ParseCommandLine(int argc, char** argv, CommandLine& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        std::cerr << "zandrel: " << argument << " needs a value\n";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (argument == "--help") {
      std::cout << kUsage;
      return kExitDone;
    }
    if (argument == "--version") {
      std::cout << "zandrel " << ZANDREL_VERSION << '\n';
      return kExitDone;
    }
    if (argument == "--demo") {
      options.demo = true;
    } else if (argument == "--exit") {
      options.exitAfterReplay = true;
    } else if (argument == "--allow-session-commands") {
      options.savedSessionPlay = SavedSessionPlay::AsScript;
    } else if (argument == "--write-demo") {
      if (!value(options.writeDemo)) return kExitBadInput;
    } else if (argument == "--script") {
      if (!value(options.script)) return kExitBadInput;
    } else if (argument == "--replay") {
      if (!value(options.replay)) return kExitBadInput;
    } else if (argument == "--record") {
      if (!value(options.record)) return kExitBadInput;
    } else if (argument == "--scene-list" || argument == "--task") {
      std::optional<std::string>& given = argument == "--task" ? options.task : options.sceneList;
      if (given) {
        std::cerr << "zandrel: " << argument << " is given twice\n";
        return kExitBadInput;
      }
      given.emplace();
      if (!value(*given)) return kExitBadInput;
    } else if (argument == "--settings") {
      std::string settings;
      if (!value(settings)) return kExitBadInput;
      if (settings.empty()) {
        std::cerr << "zandrel: --settings needs a file, or none\n";
        return kExitBadInput;
      }
      options.settings = settings;
    } else if (argument == "--threads") {
      std::string text;
      if (!value(text)) return kExitBadInput;
      long long threads = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || error != std::errc() ||
          end != text.data() + text.size() || threads < 1 || threads > kMostThreads) {
        std::cerr << "zandrel: --threads needs a whole number from 1 to " << kMostThreads << ", not \""
                  << EscapeControlCharacters(text) << "\"\n";
        return kExitBadInput;
      }
      options.threads = static_cast<int>(threads);
    } else if (argument == "--bands") {
      // Exactly seven files follow; an option among them means some are missing.
      options.bands.clear();
      while (options.bands.size() < kBandFiles && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
        options.bands.push_back(argv[++i]);
      if (options.bands.size() < kBandFiles) {
        std::cerr << "zandrel: --bands needs seven band files, " << options.bands.size() << " given\n";
        return kExitBadInput;
      }
    } else if (argument == "--scene") {
      // Every argument up to the next option is a file.
      if (!options.scene.files.empty()) {
        std::cerr << "zandrel: --scene is given twice\n";
        return kExitBadInput;
      }
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) options.scene.files.push_back(argv[++i]);
      // The desktop entry passes the files opened with the program after --scene, and none when
      // it is started from the menu: then there is no scene, as without the option.
      if (options.scene.files.empty()) continue;
      options.sceneArguments.push_back(argument);
      options.sceneArguments.insert(options.sceneArguments.end(), options.scene.files.begin(),
                                    options.scene.files.end());
    } else if (argument == "--scene-bands" || argument == "--scene-window" || argument == "--scene-stretch") {
      std::string text, error;
      if (!value(text)) return kExitBadInput;
      bool parsed = false;
      if (argument == "--scene-bands") {
        parsed = ParseSceneBands(text, options.scene.bands, error);
      } else if (argument == "--scene-window") {
        SceneWindow window;
        parsed = ParseSceneWindow(text, window, error);
        options.scene.window = window;
      } else {
        parsed = ParseSceneStretch(text, options.scene.stretch, error);
      }
      if (!parsed) {
        std::cerr << "zandrel: " << argument << ": " << error << '\n';
        return kExitBadInput;
      }
      options.sceneArguments.insert(options.sceneArguments.end(), {argument, text});
    } else if (argument.size() > 1 && argument[0] == '-') {
      std::cerr << "zandrel: unknown option " << argument << "\nTry 'zandrel --help'.\n";
      return kExitBadInput;
    } else if (options.document.empty()) {
      options.document = argument;
    } else {
      options.moreFiles.push_back(argument);
    }
  }
  if (const int status = TakeSceneOfTask(options); status >= 0) return status;
  if (!options.script.empty() && !options.replay.empty()) {
    std::cerr << "zandrel: --script and --replay cannot be used together\n";
    return kExitBadInput;
  }
  if (!options.bands.empty() && options.script.empty()) {
    std::cerr << "zandrel: --bands works with --script only\n";
    return kExitBadInput;
  }
  if (options.scene.files.empty() && !options.sceneArguments.empty()) {
    std::cerr << "zandrel: --scene-bands, --scene-window and --scene-stretch work with --scene only\n";
    return kExitBadInput;
  }
  if (!options.scene.files.empty() && !options.bands.empty()) {
    std::cerr << "zandrel: --scene and --bands cannot be used together\n";
    return kExitBadInput;
  }
  if (!options.scene.files.empty() && options.demo) {
    std::cerr << "zandrel: --scene and --demo cannot be used together\n";
    return kExitBadInput;
  }
  if (options.savedSessionPlay == SavedSessionPlay::AsScript && options.script.empty() && options.replay.empty()) {
    std::cerr << "zandrel: --allow-session-commands works with --script or --replay only\n";
    return kExitBadInput;
  }
  if (!options.record.empty() && !options.script.empty()) {
    std::cerr << "zandrel: --record records the window; it cannot be used with --script\n";
    return kExitBadInput;
  }
  return TakeOpenedFile(options);
}

CZandrelDoc& Document(CZandrelApp& app) { return *static_cast<CZandrelDoc*>(app.Document()); }

// The scene of --scene, read before anything starts; nothing when there is none. False, with the
// reason on standard error, when it cannot be loaded.
bool LoadStartScene(const CommandLine& options, std::optional<LoadedScene>& scene) {
  if (options.scene.files.empty()) return true;
  SceneLoadResult result = LoadScene(options.scene);
  if (!result) {
    const SceneLoadError& error = result.Error();
    std::cerr << "zandrel: cannot load the scene from " << EscapeControlCharacters(error.file) << ": "
              << EscapeControlCharacters(error.reason) << '\n';
    return false;
  }
  scene = std::move(result.Scene());
  return true;
}
CZandrelView& View(CZandrelApp& app) { return *static_cast<CZandrelView*>(app.View()); }

// Opens the script; one that can be read twice (a file) is checked whole before anything runs,
// so that a malformed line stops it before its first event. Gives -1 to go on, or the exit status.
int OpenScript(const std::string& path, SavedSessionPlay play, ScriptFile& file) {
  std::string error;
  if (!file.Open(path, error)) {
    std::cerr << "zandrel: " << error << '\n';
    return kExitBadInput;
  }
  if (!file.CanRewind()) return -1;
  ScriptLineReader check(file);
  if (!CheckSessionScript(check, path, play)) return kExitBadInput;
  if (!file.Rewind()) {
    std::cerr << "zandrel: cannot read the session script " << file.Description() << " again\n";
    return kExitBadInput;
  }
  return -1;
}

int RunScript(const CommandLine& options) {
  ScriptFile file;
  if (const int status = OpenScript(options.script, options.savedSessionPlay, file); status >= 0) return status;
  ScriptLineReader script(file);
  std::optional<LoadedScene> scene;
  if (!LoadStartScene(options, scene)) return kExitBadInput;
  CZandrelApp app;
  HeadlessSession session(app);
  InstallWindowSystem(&session);
  app.SetCommandLineFile(options.document);
  if (!app.InitInstance()) {
    std::cerr << "zandrel: cannot start\n";
    return kExitBadInput;
  }
  // The start-up repaint comes first, so that the first picture is not wiped by it.
  View(app).RepaintInvalidated();
  if (options.demo) FillDemoScene(Document(app));
  if (scene) PutSceneInDocument(*scene, options.scene, Document(app));
  if (!options.startBandFiles.empty()) Document(app).LoadBandFiles(options.startBandFiles);
  if (options.demo || scene) ShowFirstPicture(View(app), Document(app));
  if (!options.sessionName.empty()) View(app).RestoreView(options.startView, options.sessionName);
  const std::string& name = options.script;
  int status = 0;
  if (options.bands.empty()) {
    status = RunSessionStream(script, name, session, Document(app), View(app), options.savedSessionPlay);
  } else {
    // A File Open takes a relative path in the folder of the choice before: the band files are
    // made absolute here, so that they are taken in the working folder.
    std::vector<std::string> bands;
    for (const std::string& band : options.bands) {
      std::error_code error;
      const std::filesystem::path path = std::filesystem::absolute(band, error);
      bands.push_back(error ? band : path.string());
    }
    BandFileChoices choices(session, session, std::move(bands));
    InstallWindowSystem(&choices);
    status = RunSessionStream(script, name, choices, Document(app), View(app), options.savedSessionPlay);
    InstallWindowSystem(&session);
  }
  app.ExitInstance();
  InstallWindowSystem(nullptr);
  return status;
}

// Whether a system error is one of resources that may be had on a later try: memory, threads,
// open files.
bool IsResourceFailure(const std::error_code& code) {
  return code == std::errc::resource_unavailable_try_again || code == std::errc::not_enough_memory ||
         code == std::errc::too_many_files_open || code == std::errc::too_many_files_open_in_system;
}

// A headless session that runs out of memory or threads ends with the reason and the status of
// a failure worth a retry, rather than the abort of an uncaught exception.
int RunScriptReportingResources(const CommandLine& options) {
  try {
    return RunScript(options);
  } catch (const std::bad_alloc&) {
    std::cout << std::flush;
    std::cerr << "zandrel: out of memory\n";
  } catch (const std::system_error& error) {
    if (!IsResourceFailure(error.code())) throw;
    std::cout << std::flush;
    std::cerr << "zandrel: out of resources: " << error.what() << '\n';
  }
  return kExitRetry;
}

int RunWindow(int argc, char** argv, const CommandLine& options) {
  ScriptFile replayFile;
  if (!options.replay.empty())
    if (const int status = OpenScript(options.replay, options.savedSessionPlay, replayFile); status >= 0) return status;
  ScriptLineReader script(replayFile);
  // The replay is open before the record replaces its file, which may be the same one: the
  // replay goes on reading the old file.
  RecordFile recordFile;
  std::string recordError;
  bool recording = false;
  SessionRecorder recorder([&](const std::string& lines) {
    if (recordFile.Write(lines, recordError)) return true;
    if (recording) std::cerr << "zandrel: " << recordError << "; recording stopped\n";
    return false;
  });
  if (!options.record.empty()) {
    std::vector<std::string> startArguments;
    if (options.demo) startArguments.push_back("--demo");
    startArguments.insert(startArguments.end(), options.sceneArguments.begin(), options.sceneArguments.end());
    if (!options.document.empty()) startArguments.push_back(options.document);
    if (!recordFile.Open(options.record, recordError) || !recorder.Start(UtcTimeNow(), startArguments)) {
      std::cerr << "zandrel: " << recordError << '\n';
      return kExitBadInput;
    }
    recording = true;
    InstallSessionRecording(&recorder);
  }
  CZandrelApp app;
  app.SetCommandLineFile(options.document);
  WindowRunOptions run;
  run.exitAfterReplay = options.exitAfterReplay;
  run.afterStart = [&] {
    // The user's kept aspect ratio holds in the window; a replay, like a script, starts without it
    // and sets it as the session says.
    if (options.replay.empty()) View(app).GetInspector().LoadSavedAspect();
    if (options.replay.empty()) View(app).LoadSavedKeepPicture();
    if (recording && KeepPictureAspect()) recorder.StartsWithAspectKept();
    if (recording && View(app).KeepsPicture()) recorder.StartsWithPictureKept();
    if (options.demo) FillDemoScene(Document(app));
    // The window can start: the recording now takes the place of the file.
    if (recording && !recordFile.Begin(recordError)) {
      std::cerr << "zandrel: " << recordError << "; recording stopped\n";
      recording = false;
    }
  };
  // The window shows at once; a scene given at start loads in it, with its progress, and a scene
  // that cannot be loaded is said in a message box over the window.
  run.afterShown = [&] {
    if (options.demo) ShowFirstPicture(View(app), Document(app));
    if (!options.scene.files.empty()) View(app).LoadScene(options.scene, true);
    if (!options.startBandFiles.empty()) Document(app).LoadBandFiles(options.startBandFiles);
    if (!options.sessionName.empty()) View(app).RestoreView(options.startView, options.sessionName);
  };
  if (!options.replay.empty()) {
    run.replay = [&](SessionDriver& driver) {
      return RunSessionStream(script, options.replay, driver, Document(app), View(app), options.savedSessionPlay);
    };
  }
  const int status = RunInWindow(app, argc, argv, run);
  if (!options.record.empty()) {
    recorder.Finish();
    InstallSessionRecording(nullptr);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A write to a closed pipe fails with EPIPE instead of ending the program, so that a session
  // behind `| head -1` still writes its dumps; session_log reports the failed line once.
  std::signal(SIGPIPE, SIG_IGN);
  // Past the file-size limit (ulimit -f) a write fails with EFBIG and is reported, instead of the
  // kernel ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  CommandLine options;
  const int status = ParseCommandLine(argc, argv, options);
  if (status >= 0) return status;
  ChooseSettingsFile(options);
  LimitProcessors(options.threads);
  if (!options.writeDemo.empty()) {
    std::string error;
    if (!WriteDemoScene(options.writeDemo, error)) {
      std::cerr << "zandrel: " << error << '\n';
      return kExitRetry;
    }
    return kExitDone;
  }
  if (!options.script.empty()) return RunScriptReportingResources(options);
  return RunWindow(argc, argv, options);
}
