// Accelerator table 128.
#include "platform/resources.h"

namespace zandrel {

std::span<const Accelerator> LoadAccelerators(unsigned id) {
  static const Accelerator table[] = {
      {"Ctrl+N", 57600},        {"Ctrl+O", 57601},     {"Ctrl+S", 57603},       {"Ctrl+P", 57607},
      {"Ctrl+Z", 57643},        {"Alt+Backspace", 57643}, {"Ctrl+X", 57635},    {"Shift+Delete", 57635},
      {"Ctrl+C", 57634},        {"Ctrl+Insert", 57634}, {"Ctrl+V", 57637},      {"Shift+Insert", 57637},
      {"F6", 57680},            {"Shift+F6", 57681},
  };
  if (id != IDR_MAINFRAME) return {};
  return table;
}

}  // namespace zandrel
