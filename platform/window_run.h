// Runs the program in a real window. The Qt backend implements it; a build without a window
// implements it by refusing. This header names no Qt type, so that start-up code can call it.
#pragma once
#include <functional>

#include "platform/session.h"
#include "platform/window.h"

namespace zandrel {

struct WindowRunOptions {
  // Plays a session script in the window once it is shown; gives the script's exit status.
  std::function<int(SessionDriver&)> replay;
  bool exitAfterReplay = false;
  // Runs after the application object has started, before the window is shown.
  std::function<void()> afterStart;
  // Runs once the window is shown and the message loop runs, before the replay starts: what the
  // user waits for in the window, such as a scene's load with its progress. What it draws shows.
  std::function<void()> afterShown;
};

// Creates the window system, starts app, shows its window and runs the message loop until the
// program exits; gives the process's exit status.
int RunInWindow(CWinApp& app, int& argc, char** argv, const WindowRunOptions& options);

}  // namespace zandrel
