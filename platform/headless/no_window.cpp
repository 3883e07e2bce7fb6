// The window entry point of a build without a window: it says so, and only session scripts can run.
#include <iostream>

#include "platform/window_run.h"

namespace zandrel {

int RunInWindow(CWinApp& app, int& argc, char** argv, const WindowRunOptions& options) {
  (void)app, (void)argc, (void)argv, (void)options;
  std::cerr << "zandrel: built without a window; use --script\n";
  return 1;
}

}  // namespace zandrel
