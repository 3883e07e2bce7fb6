// Start-up: the window, or a headless session script, as the command line says.
#include <cstring>
#include <iostream>
#include <string>

#include "app/session_runner.h"
#include "app/zandrel_app.h"
#include "app/zandrel_view.h"
#include "platform/headless/headless_session.h"
#include "platform/qt/qt_application.h"
#include "scene/demo_scene.h"

namespace {

using namespace zandrel;

// ParseCommandLine prints this text for --help and does not read it, so a new option needs a
// change in both places.
constexpr const char* kUsage =
    "Usage: zandrel [OPTION]... [FILE]\n"
    "View and enhance a seven-band multispectral image.\n"
    "\n"
    "  --demo                start with a synthetic seven-band scene in the planes\n"
    "  --write-demo DIR      write that scene as DIR/band1.raw .. DIR/band7.raw and exit\n"
    "  --script FILE         replay the session script FILE (- for standard input) without a window\n"
    "  --replay FILE         play the session script FILE in the window\n"
    "  --exit                with --replay: close the window when the script ends\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "FILE opens as the document (its planes stay black).\n";

// An empty string means that the option was not given, which is how main and the run functions
// test it. An empty value such as --script "" therefore counts as no script at all.
struct CommandLine {
  bool demo = false;
  bool exitAfterReplay = false;
  std::string writeDemo;
  std::string script;
  std::string replay;
  std::string document;
};

// Gives -1 to go on, or the exit status.
int ParseCommandLine(int argc, char** argv, CommandLine& options) {
  // Arguments are taken from left to right, and the first --help, --version or error ends the
  // parse with its status, so nothing after it is looked at.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Takes the next argument whatever it looks like and moves the loop's i past it. In "--script
    // --demo" the script's name becomes "--demo" and the demo stays off; as the last argument,
    // --script fails with status 2.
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
      // The lone "-" is kept out of the option errors by the size test, so as a plain argument it
      // becomes the document's name.
      if (!value(options.replay)) return 2;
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
  // Checked after the loop so that the two options clash in either order.
  if (!options.script.empty() && !options.replay.empty()) {
    std::cerr << "zandrel: --script and --replay cannot be used together\n";
    return 2;
  }
  return -1;
}

// The casts here and in View are unchecked and hold because InitInstance registers a template that
// makes exactly these classes. Call them only once the application has its document and view.
CZandrelDoc& Document(CZandrelApp& app) { return *static_cast<CZandrelDoc*>(app.Document()); }
CZandrelView& View(CZandrelApp& app) { return *static_cast<CZandrelView*>(app.View()); }

int RunScript(const CommandLine& options) {
  std::string text;
  std::string error;
  // The script is read before the application exists, so an unreadable one ends with status 2 and
  // nothing started.
  if (!ReadSessionScript(options.script, text, error)) {
    std::cerr << "zandrel: " << error << '\n';
    return 2;
  }
  const ParsedScript script = ParseSessionScript(text);
  CZandrelApp app;
  HeadlessSession session(app);
  // Installed before InitInstance, because the application and the view reach the window system
  // through TheWindowSystem() rather than through a parameter.
  InstallWindowSystem(&session);
  app.SetCommandLineFile(options.document);
  if (!app.InitInstance()) {
    std::cerr << "zandrel: cannot start\n";
    return 2;
  }
  // The planes belong to the document, so they can be filled only after InitInstance, and before
  // the script's first event.
  if (options.demo) FillDemoScene(Document(app));
  const std::string name = options.script == "-" ? "-" : options.script;
  const int status = RunSessionScript(script, name, session, Document(app), View(app));
  app.ExitInstance();
  // The session is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  InstallWindowSystem(nullptr);
  return status;
}

// The callbacks put into run hold references to app, script and options, so they may be called
// only until this function returns.
int RunWindow(int argc, char** argv, const CommandLine& options) {
  std::string text;
  std::string error;
  ParsedScript script;
  if (!options.replay.empty()) {
    if (!ReadSessionScript(options.replay, text, error)) {
      std::cerr << "zandrel: " << error << '\n';
      return 2;
    }
    script = ParseSessionScript(text);
  }
  CZandrelApp app;
  app.SetCommandLineFile(options.document);
  QtRunOptions run;
  run.exitAfterReplay = options.exitAfterReplay;
  // The document is looked up when the callback runs, not here, where InitInstance has not been
  // called yet.
  if (options.demo) run.afterStart = [&app] { FillDemoScene(Document(app)); };
  if (!options.replay.empty()) {
    run.replay = [&](SessionDriver& driver) {
      return RunSessionScript(script, options.replay, driver, Document(app), View(app));
    };
  }
  return RunQtApplication(app, argc, argv, run);
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine options;
  const int status = ParseCommandLine(argc, argv, options);
  // Status 0 is a finished --help or --version and also ends the program; only -1 goes on.
  if (status >= 0) return status;
  // Writing the demo comes before every other mode: a script, a replay or a document on the same
  // command line is ignored. A failed write gives 1, where a bad command line gives 2.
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
