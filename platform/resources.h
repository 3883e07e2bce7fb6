// The program's resources as the framework looks them up: strings, menus, accelerators and
// dialog templates. The tables themselves live in res/.
#pragma once
#include <span>
#include <string>

#include "platform/dialog_template.h"
#include "platform/menu.h"

namespace zandrel {

// The string of the string table, or empty when there is none.
std::string LoadString(unsigned id);
// The first line of a command's prompt string: what the status bar shows for a menu item.
std::string CommandPrompt(unsigned id);

const MenuItem& LoadMenu(unsigned id);  // 128 the menu bar, 137 the popup
std::span<const Accelerator> LoadAccelerators(unsigned id);
// nullptr when there is no such dialog.
const DialogTemplate* FindDialogTemplate(int id);

enum : unsigned {
  IDR_MAINFRAME = 128,
  IDR_POPUP = 137,
  AFX_IDS_APP_TITLE = 57344,
  AFX_IDS_IDLEMESSAGE = 57345,
};

}  // namespace zandrel
