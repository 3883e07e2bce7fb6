// The window entry point of a build without Qt: only session scripts can run.
#include <iostream>

#include "platform/qt/qt_application.h"

namespace zandrel {

int RunQtApplication(CWinApp& app, int& argc, char** argv, const QtRunOptions& options) {
  (void)app, (void)argc, (void)argv, (void)options;
  std::cerr << "zandrel: built without a window; use --script\n";
  return 1;
}

}  // namespace zandrel
