// Start-up: the window, or a headless session script, as the command line says.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/zandrel_app.h"
#include "platform/control_characters.h"
#include "app/zandrel_view.h"
#include "platform/headless/headless_session.h"
#include "platform/window_run.h"
#include "display/picture_layout.h"
#include "display/plane_display.h"
#include "scene/demo_scene.h"
#include "scene/opened_file.h"
#include "scene/scene_document.h"
#include "scene/scene_import.h"
#include "session/band_file_choices.h"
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
    "  --script FILE         replay the session script FILE (- for standard input) without a window\n"
    "  --bands B1 ... B7     with --script: the k-th file chosen in each File Open of the\n"
    "                        script is Bk instead (cancels stay cancels)\n"
    "  --replay FILE         play the session script FILE in the window\n"
    "  --exit                with --replay: close the window when the script ends\n"
    "  --record FILE         write what is done in the window to FILE as a session script,\n"
    "                        for --script or --replay to play back\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "FILE: a raster that GDAL reads or a Landsat metadata file loads as a scene, as with --scene;\n"
    "a session file saved by Zandrel loads what it names; any other file opens as the document\n"
    "(its planes stay black).\n";

struct CommandLine {
  bool demo = false;
  bool exitAfterReplay = false;
  std::string writeDemo;
  std::string script;
  std::string replay;
  std::string record;
  std::vector<std::string> bands;
  std::string document;
  SceneRequest scene;
  // The scene options as given, for the record's note of how the window was started.
  std::vector<std::string> sceneArguments;
  // Seven band files that a session file named, read as File Open reads them.
  std::vector<std::string> startBandFiles;
  // A session file's view, shown once its scene has loaded, and the file's name for the title.
  SessionView startView;
  std::string sessionName;
};

constexpr std::size_t kBandFiles = 7;

// The command line's FILE: a scene or a saved session loads what it names at start, as --scene
// does; any other file stays the document. Gives -1 to go on, or the exit status.
int TakeOpenedFile(CommandLine& options) {
  if (options.document.empty()) return -1;
  const OpenedFile opened = ClassifyOpenedFile(options.document);
  if (opened.kind == OpenedFile::Kind::Document) return -1;
  if (!options.scene.files.empty() || options.demo || !options.bands.empty()) {
    std::cerr << "zandrel: " << EscapeControlCharacters(options.document)
              << " loads a scene itself; it cannot be used with --scene, --demo or --bands\n";
    return 2;
  }
  if (!opened.error.empty()) {
    std::cerr << "zandrel: cannot open the session " << EscapeControlCharacters(options.document) << ": "
              << EscapeControlCharacters(opened.error) << '\n';
    return 2;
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
      return 0;
    }
    if (argument == "--version") {
      std::cout << "zandrel " << ZANDREL_VERSION << '\n';
      return 0;
    }
    if (argument == "--demo") {
      options.demo = true;
    } else if (argument == "--exit") {
      options.exitAfterReplay = true;
    } else if (argument == "--write-demo") {
      if (!value(options.writeDemo)) return 2;
    } else if (argument == "--script") {
      if (!value(options.script)) return 2;
    } else if (argument == "--replay") {
      if (!value(options.replay)) return 2;
    } else if (argument == "--record") {
      if (!value(options.record)) return 2;
    } else if (argument == "--bands") {
      // Exactly seven files follow; an option among them means some are missing.
      options.bands.clear();
      while (options.bands.size() < kBandFiles && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
        options.bands.push_back(argv[++i]);
      if (options.bands.size() < kBandFiles) {
        std::cerr << "zandrel: --bands needs seven band files, " << options.bands.size() << " given\n";
        return 2;
      }
    } else if (argument == "--scene") {
      // Every argument up to the next option is a file.
      if (!options.scene.files.empty()) {
        std::cerr << "zandrel: --scene is given twice\n";
        return 2;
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
      if (!value(text)) return 2;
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
        return 2;
      }
      options.sceneArguments.insert(options.sceneArguments.end(), {argument, text});
    } else if (argument.size() > 1 && argument[0] == '-') {
      std::cerr << "zandrel: unknown option " << argument << "\nTry 'zandrel --help'.\n";
      return 2;
    } else if (options.document.empty()) {
      options.document = argument;
    } else {
      std::cerr << "zandrel: only one file can be opened\n";
      return 2;
    }
  }
  if (!options.script.empty() && !options.replay.empty()) {
    std::cerr << "zandrel: --script and --replay cannot be used together\n";
    return 2;
  }
  if (!options.bands.empty() && options.script.empty()) {
    std::cerr << "zandrel: --bands works with --script only\n";
    return 2;
  }
  if (options.scene.files.empty() && !options.sceneArguments.empty()) {
    std::cerr << "zandrel: --scene-bands, --scene-window and --scene-stretch work with --scene only\n";
    return 2;
  }
  if (!options.scene.files.empty() && !options.bands.empty()) {
    std::cerr << "zandrel: --scene and --bands cannot be used together\n";
    return 2;
  }
  if (!options.scene.files.empty() && options.demo) {
    std::cerr << "zandrel: --scene and --demo cannot be used together\n";
    return 2;
  }
  if (!options.record.empty() && !options.script.empty()) {
    std::cerr << "zandrel: --record records the window; it cannot be used with --script\n";
    return 2;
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
int OpenScript(const std::string& path, ScriptFile& file) {
  std::string error;
  if (!file.Open(path, error)) {
    std::cerr << "zandrel: " << error << '\n';
    return 2;
  }
  if (!file.CanRewind()) return -1;
  ScriptLineReader check(file);
  if (!CheckSessionScript(check, path)) return 2;
  if (!file.Rewind()) {
    std::cerr << "zandrel: cannot read the session script " << file.Description() << " again\n";
    return 2;
  }
  return -1;
}

int RunScript(const CommandLine& options) {
  ScriptFile file;
  if (const int status = OpenScript(options.script, file); status >= 0) return status;
  ScriptLineReader script(file);
  std::optional<LoadedScene> scene;
  if (!LoadStartScene(options, scene)) return 2;
  CZandrelApp app;
  HeadlessSession session(app);
  InstallWindowSystem(&session);
  app.SetCommandLineFile(options.document);
  if (!app.InitInstance()) {
    std::cerr << "zandrel: cannot start\n";
    return 2;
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
    status = RunSessionStream(script, name, session, Document(app), View(app));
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
    status = RunSessionStream(script, name, choices, Document(app), View(app));
    InstallWindowSystem(&session);
  }
  app.ExitInstance();
  InstallWindowSystem(nullptr);
  return status;
}

int RunWindow(int argc, char** argv, const CommandLine& options) {
  ScriptFile replayFile;
  if (!options.replay.empty())
    if (const int status = OpenScript(options.replay, replayFile); status >= 0) return status;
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
      return 2;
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
      return RunSessionStream(script, options.replay, driver, Document(app), View(app));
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
  if (!options.writeDemo.empty()) {
    std::string error;
    if (!WriteDemoScene(options.writeDemo, error)) {
      std::cerr << "zandrel: " << error << '\n';
      return 1;
    }
    return 0;
  }
  if (!options.script.empty()) return RunScript(options);
  return RunWindow(argc, argv, options);
}
