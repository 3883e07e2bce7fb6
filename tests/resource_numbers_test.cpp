// The resource numbers are fixed: session scripts and recordings name commands and dialogs by
// them. Every menu item, accelerator, dialog and control must carry its number.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {
namespace {

void Collect(const MenuItem& item, const std::string& prefix, std::map<std::string, unsigned>& paths) {
  for (const MenuItem& child : item.children) {
    if (child.separator) continue;
    const std::string path = prefix.empty() ? child.text : prefix + " > " + child.text;
    if (child.children.empty()) paths[path] = child.command;
    Collect(child, path, paths);
  }
}

TEST(ResourceNumbers, MenuBarItems) {
  const std::map<std::string, unsigned> expected = {
      {"&File > &Open...\tCtrl+O", 57601}, {"&File > E&xit", 57665},
      {"Disp B/W > Show Pic no1", 32773}, {"Disp B/W > Show Pic no2", 32774}, {"Disp B/W > Show Pic no3", 32775},
      {"Disp B/W > Show Pic no4", 32776}, {"Disp B/W > Show Pic no5", 32777}, {"Disp B/W > Show Pic no6", 32778},
      {"Disp B/W > Show Pic no7", 32779},
      {"Hist > Show Pic 1 Histogram", 32780}, {"Hist > Show Pic 2 Histogram", 32787},
      {"Hist > Show Pic 3 Histogram", 32782}, {"Hist > Show Pic 4 Histogram", 32783},
      {"Hist > Show Pic 5 Histogram", 32784}, {"Hist > Show Pic 6 Histogram", 32785},
      {"Hist > Show Pic 7 Histogram", 32786},
      {"Disp Color > Choose Channels", 32856},
      {"OIF > Display Color Picture", 32789}, {"OIF > OIF without band 6", 32790},
      {"Radiometric correction > Histogram", 32808}, {"Radiometric correction > Display Picture", 32809},
      {"Image Processing > Invert > Histogram", 32814}, {"Image Processing > Invert > Display Inverted Picture", 32815},
      {"Image Processing > Density Slicing > Calculations", 32816},
      {"Image Processing > Density Slicing > Histogram", 32817},
      {"Image Processing > Density Slicing > Display Picture", 32818},
      {"Image Processing > Contrast Enhancement > Histogram & Calculations", 32822},
      {"Image Processing > Contrast Enhancement > Display Picture", 32823},
      {"Image Processing > y=f(x) > y=(x)/n > Histogram", 32826},
      {"Image Processing > y=f(x) > y=(x)/n > Display Picture", 32827},
      {"Image Processing > y=f(x) > y=(x)^n > Histogram", 32831},
      {"Image Processing > y=f(x) > y=(x)^n > Display Picture", 32832},
      {"Image Processing > y=f(x) > y=log(x) > Histogram", 32833},
      {"Image Processing > y=f(x) > y=log(x) > Display Picture", 32834},
      {"Image Processing > y=f(x) > y=exp(nx) > Histogram", 32836},
      {"Image Processing > y=f(x) > y=exp(nx) > Display Picture", 32837},
      {"Image Processing > Filters > Mean > Histogram", 32843},
      {"Image Processing > Filters > Mean > Display Picture", 32844},
      {"Image Processing > Filters > Median > Histogram", 32852},
      {"Image Processing > Filters > Median > Display Picture", 32853},
      {"Image Processing > Filters > Weighted  Median > Histogram", 32845},
      {"Image Processing > Filters > Weighted  Median > Display Picture", 32846},
      {"Image Processing > Filters > Minimum > Histogram", 32847},
      {"Image Processing > Filters > Minimum > DIsplay Picture", 32848},
      {"Image Processing > Filters > Maximum > Histogram", 32849},
      {"Image Processing > Filters > Maximum > Display Picture", 32850},
      {"Histogram Equalization > Histogram", 32854}, {"Histogram Equalization > Display Picture", 32855},
      {"Reset Window > ResetWindow", 32788},
  };
  std::map<std::string, unsigned> paths;
  Collect(LoadMenu(128), "", paths);
  EXPECT_EQ(paths, expected);
}

TEST(ResourceNumbers, AcceleratorsAndDialogs) {
  const std::map<std::string, unsigned> expected = {
      {"Ctrl+N", 57600}, {"Ctrl+O", 57601}, {"Ctrl+S", 57603}, {"Ctrl+P", 57607}, {"Ctrl+Z", 57643},
      {"Alt+Backspace", 57643}, {"Ctrl+X", 57635}, {"Shift+Delete", 57635}, {"Ctrl+C", 57634},
      {"Ctrl+Insert", 57634}, {"Ctrl+V", 57637}, {"Shift+Insert", 57637}, {"F6", 57680}, {"Shift+F6", 57681},
  };
  std::map<std::string, unsigned> keys;
  for (const Accelerator& accelerator : LoadAccelerators(128)) keys[accelerator.key] = accelerator.command;
  EXPECT_EQ(keys, expected);

  // Each dialog with the numbers of its edit boxes and of its first radio button of each group.
  const std::map<int, std::vector<int>> controls = {
      {132, {1, 1001}}, {133, {1, 1000, 1001}}, {134, {1, 1000}}, {136, {1, 1000}}, {138, {1, 2, 1002, 1009, 1016}},
  };
  for (const auto& [dialog, ids] : controls) {
    const DialogTemplate* found = FindDialogTemplate(dialog);
    ASSERT_NE(found, nullptr) << "dialog " << dialog;
    std::vector<int> numbers;
    for (const DialogControlTemplate& control : found->controls)
      if (control.id > 0 && (control.kind != ControlKind::AutoRadio || control.startsGroup)) numbers.push_back(control.id);
    EXPECT_EQ(numbers, ids) << "dialog " << dialog;
  }
}

}  // namespace
}  // namespace zandrel
