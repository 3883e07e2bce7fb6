// The resource numbers are fixed: session scripts and recordings name commands and dialogs by
// them. Every menu item, accelerator, dialog and control must carry its number.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "res/resource_ids.h"
#include "tests/support/menu_numbers.h"

namespace zandrel {
namespace {

// Walks the menu depth first and records only items without children, each under the texts on its
// way down joined by " > ", so an Exit item inside File becomes "&File > E&xit". Texts go in as
// they stand, ampersands and tab included. Two items with the same path share one entry, and the
// later one wins.
void Collect(const MenuItem& item, const std::string& prefix, std::map<std::string, unsigned>& paths) {
  for (const MenuItem& child : item.children) {
    if (child.separator) continue;
    const std::string path = prefix.empty() ? child.text : prefix + " > " + child.text;
    if (child.children.empty()) paths[path] = child.command;
    Collect(child, path, paths);
  }
}

TEST(ResourceNumbers, MenuBarItems) {
  std::map<std::string, unsigned> expected = {
      {"&File > &Open...\tCtrl+O", 57601}, {"&File > E&xit", 57665}, {"Reset Window > ResetWindow", 32788}};
  for (const testing::MenuNumber& entry : testing::SharedMenuNumbers()) expected[entry.path] = entry.command;
  for (const testing::MenuNumber& entry : testing::AddedFileMenuNumbers()) expected[entry.path] = entry.command;
  for (const testing::MenuNumber& entry : testing::AddedMenuNumbers()) expected[entry.path] = entry.command;
  std::map<std::string, unsigned> paths;
  Collect(LoadMenu(128), "", paths);
  // Comparing whole maps fails on an item too many as well as on a missing or renumbered one, so a
  // new menu item needs its entry above.
  EXPECT_EQ(paths, expected);
}

TEST(ResourceNumbers, AcceleratorsAndDialogs) {
  const std::map<std::string, unsigned> expected = {
      {"Ctrl+N", 57600}, {"Ctrl+O", 57601}, {"Ctrl+S", 57603}, {"Ctrl+P", 57607}, {"Ctrl+Z", 57643},
      {"Alt+Backspace", 57643}, {"Ctrl+X", 57635}, {"Shift+Delete", 57635}, {"Ctrl+C", 57634},
      {"Ctrl+Insert", 57634}, {"Ctrl+V", 57637}, {"Shift+Insert", 57637}, {"F6", 57680}, {"Shift+F6", 57681},
      {"Ctrl+Shift+O", 32860},
  };
  // Keyed by key rather than command, since two keys may share a number: Ctrl+Z and Alt+Backspace
  // both give 57643.
  std::map<std::string, unsigned> keys;
  for (const Accelerator& accelerator : LoadAccelerators(128)) keys[accelerator.key] = accelerator.command;
  EXPECT_EQ(keys, expected);

  // Each dialog with the numbers of its edit boxes and of its first radio button of each group.
  const std::map<int, std::vector<int>> controls = {
      {132, {1, 1001}}, {133, {1, 1000, 1001}}, {134, {1, 1000}}, {136, {1, 1000}}, {138, {1, 2, 1002, 1009, 1016}},
      {140, {1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1, 2}},
      {150, {1050, 1051, 1, 2}}, {151, {1052, 1053, 1, 2}},
  };
  for (const auto& [dialog, ids] : controls) {
    const DialogTemplate* found = FindDialogTemplate(dialog);
    ASSERT_NE(found, nullptr) << "dialog " << dialog;
    // Takes every control with a positive id, in template order, except radio buttons that do not
    // start a group. The comparison is by order too, so moving a control within its template fails
    // even when its number stays.
    std::vector<int> numbers;
    for (const DialogControlTemplate& control : found->controls)
      if (control.id > 0 && (control.kind != ControlKind::AutoRadio || control.startsGroup)) numbers.push_back(control.id);
    EXPECT_EQ(numbers, ids) << "dialog " << dialog;
  }
}

}  // namespace
}  // namespace zandrel
