// Runs the program in a real window on Qt. This header names no Qt type, so that the
// program's start-up code can call it.
#pragma once
#include <functional>

#include "platform/session.h"
#include "platform/window.h"

namespace zandrel {

struct QtRunOptions {
  // Plays a session script in the window once it is shown; gives the script's exit status.
  std::function<int(SessionDriver&)> replay;
  bool exitAfterReplay = false;
  // Runs once the window system is up and the application object has started, before the
  // window is shown.
  std::function<void()> afterStart;
};

// Creates the Qt application, installs the window system, starts app and runs the message
// loop until the program exits; gives the process's exit status.
int RunQtApplication(CWinApp& app, int& argc, char** argv, const QtRunOptions& options);

}  // namespace zandrel
