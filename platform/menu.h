// Menus and accelerators as data: the shell builds its menu bar, popup and keys from these.
#pragma once
#include <string>
#include <vector>

namespace zandrel {

struct MenuItem {
  std::string text;       // as in the resource, mnemonic marks and "\t" accelerator text included
  unsigned command = 0;   // 0 for popups and separators
  bool separator = false;
  bool grayed = false;    // the resource's mark; enabling decides what is shown
  std::vector<MenuItem> children;  // non-empty for a popup
  bool checkable = false;          // shows a check mark where the frame says the command is checked

  bool IsPopup() const { return !children.empty(); }
};

struct Accelerator {
  std::string key;  // "Ctrl+O", "Shift+Delete", "F6", ...
  unsigned command = 0;
};

// The text of an item as a path segment matches it: the part before a tab, as written or with
// each '&' that stands before a letter or digit removed.
bool MenuTextMatches(const std::string& itemText, const std::string& segment);
// The item text without its accelerator part and mnemonic marks, as a user reads it.
std::string MenuDisplayText(const std::string& itemText);

// Finds the item that a path of segments names below root; nullptr when there is none.
const MenuItem* FindMenuItem(const MenuItem& root, const std::vector<std::string>& path);
// Finds the path of segments (display texts) to the first item with this command; empty if none.
std::vector<std::string> FindMenuPath(const MenuItem& root, unsigned command);
// True when the command is an item anywhere below root.
bool MenuHasCommand(const MenuItem& root, unsigned command);

}  // namespace zandrel
