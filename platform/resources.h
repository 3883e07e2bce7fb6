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

const MenuItem& LoadMenu(unsigned id);
std::span<const Accelerator> LoadAccelerators(unsigned id);
// nullptr when there is no such dialog.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace zandrel
