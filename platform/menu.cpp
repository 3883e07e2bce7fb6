/*
 * Searches a menu tree both ways: from segment texts to an item, and from a command to such texts.
 * Both use the same text rules, so a path built from display texts matches the items it came from.
 * A found item is a pointer into the caller's tree.
 */
#include "platform/menu.h"

#include <cctype>

namespace zandrel {
namespace {

// Without a tab, find gives npos and substr keeps the whole text.
std::string BeforeTab(const std::string& text) { return text.substr(0, text.find('\t')); }

std::string WithoutMnemonics(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An '&' before a space or at the end stays: "&Open" becomes "Open", "A & B" is unchanged.
    const bool mark = text[i] == '&' && i + 1 < text.size() &&
                      std::isalnum(static_cast<unsigned char>(text[i + 1]));
    if (!mark) out += text[i];
  }
  return out;
}

bool FindPath(const MenuItem& node, unsigned command, std::vector<std::string>& path) {
  for (const MenuItem& child : node.children) {
    path.push_back(MenuDisplayText(child.text));
    if ((!child.IsPopup() && !child.separator && child.command == command) ||
        (child.IsPopup() && FindPath(child, command, path)))
      return true;
    // Undoes the push, so that a failed branch leaves path as it was on entry.
    path.pop_back();
  }
  return false;
}

}  // namespace

bool MenuTextMatches(const std::string& itemText, const std::string& segment) {
  const std::string text = BeforeTab(itemText);
  return text == segment || WithoutMnemonics(text) == segment;
}

std::string MenuDisplayText(const std::string& itemText) { return WithoutMnemonics(BeforeTab(itemText)); }

const MenuItem* FindMenuItem(const MenuItem& root, const std::vector<std::string>& path) {
  const MenuItem* node = &root;
  for (const std::string& segment : path) {
    const MenuItem* next = nullptr;
    for (const MenuItem& child : node->children) {
      if (!child.separator && MenuTextMatches(child.text, segment)) {
        // The first match wins: later siblings with the same text are not tried, even if the path
        // fails below this one.
        next = &child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    node = next;
  }
  // An empty path gives root itself.
  return node;
}

std::vector<std::string> FindMenuPath(const MenuItem& root, unsigned command) {
  std::vector<std::string> path;
  if (!FindPath(root, command, path)) path.clear();
  return path;
}

bool MenuHasCommand(const MenuItem& root, unsigned command) {
  for (const MenuItem& child : root.children) {
    if (child.IsPopup() ? MenuHasCommand(child, command) : (!child.separator && child.command == command))
      return true;
  }
  return false;
}

}  // namespace zandrel
