#include "platform/qt/qt_application.h"

#include <iostream>

namespace zandrel {

int RunQtApplication(CWinApp& app, int& argc, char** argv, const QtRunOptions& options) {
  (void)app, (void)argc, (void)argv, (void)options;
  std::cerr << "zandrel: the window is not built yet; use --script\n";
  return 1;
}

}  // namespace zandrel
