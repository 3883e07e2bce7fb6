// The accelerator table of the main frame.
#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {

std::span<const Accelerator> LoadAccelerators(unsigned id) {
  static const Accelerator table[] = {
      {"Ctrl+N", ID_FILE_NEW},        {"Ctrl+O", ID_FILE_OPEN},     {"Ctrl+S", ID_FILE_SAVE},       {"Ctrl+P", ID_FILE_PRINT},
      {"Ctrl+Z", ID_EDIT_UNDO},        {"Alt+Backspace", ID_EDIT_UNDO}, {"Ctrl+X", ID_EDIT_CUT},    {"Shift+Delete", ID_EDIT_CUT},
      {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+Insert", ID_EDIT_COPY}, {"Ctrl+V", ID_EDIT_PASTE},      {"Shift+Insert", ID_EDIT_PASTE},
      {"F6", ID_NEXT_PANE},            {"Shift+F6", ID_PREV_PANE},
      // After the table of the frame's resource: the keys of the commands added since.
      {"Ctrl+Shift+O", ID_FILE_OPEN_SCENE},
  };
  if (id != IDR_MAINFRAME) return {};
  return table;
}

}  // namespace zandrel
