// Menu 128 (the menu bar) and menu 137 (the right-click popup).
#include <stdexcept>

#include "platform/resources.h"

namespace zandrel {
namespace {

MenuItem Item(std::string text, unsigned command, bool grayed = false) {
  return MenuItem{std::move(text), command, false, grayed, {}};
}
MenuItem Separator() { return MenuItem{"", 0, true, false, {}}; }
MenuItem Popup(std::string text, std::vector<MenuItem> children) {
  return MenuItem{std::move(text), 0, false, false, std::move(children)};
}
// The two items of most operations: first "Histogram", then the display item.
MenuItem Pair(std::string text, unsigned histogram, unsigned display, std::string displayText = "Display Picture") {
  return Popup(std::move(text), {Item("Histogram", histogram), Item(std::move(displayText), display)});
}

// The popups that the menu bar and the right-click menu share.
std::vector<MenuItem> SharedPopups() {
  return {
      Popup("Disp B/W", {Item("Show Pic no1", 32773), Item("Show Pic no2", 32774), Item("Show Pic no3", 32775),
                         Item("Show Pic no4", 32776), Item("Show Pic no5", 32777), Item("Show Pic no6", 32778),
                         Item("Show Pic no7", 32779)}),
      Popup("Hist", {Item("Show Pic 1 Histogram", 32780), Item("Show Pic 2 Histogram", 32787),
                     Item("Show Pic 3 Histogram", 32782), Item("Show Pic 4 Histogram", 32783),
                     Item("Show Pic 5 Histogram", 32784), Item("Show Pic 6 Histogram", 32785),
                     Item("Show Pic 7 Histogram", 32786)}),
      Popup("Disp Color", {Item("Choose Channels", 32856)}),
      Popup("OIF", {Item("Display Color Picture", 32789), Item("OIF without band 6", 32790)}),
      Popup("Radiometric correction", {Item("Histogram", 32808), Item("Display Picture", 32809, true)}),
      Popup("Image Processing",
            {Popup("Invert", {Item("Histogram", 32814), Item("Display Inverted Picture", 32815)}),
             Popup("Density Slicing",
                   {Item("Calculations", 32816), Item("Histogram", 32817), Item("Display Picture", 32818)}),
             Popup("Contrast Enhancement", {Item("Histogram & Calculations", 32822), Item("Display Picture", 32823)}),
             Popup("y=f(x)", {Pair("y=(x)/n", 32826, 32827), Pair("y=(x)^n", 32831, 32832),
                              Pair("y=log(x)", 32833, 32834), Pair("y=exp(nx)", 32836, 32837)}),
             Popup("Filters", {Pair("Mean", 32843, 32844), Pair("Median", 32852, 32853),
                               Pair("Weighted  Median", 32845, 32846), Pair("Minimum", 32847, 32848, "DIsplay Picture"),
                               Pair("Maximum", 32849, 32850)})}),
      Pair("Histogram Equalization", 32854, 32855),
  };
}

MenuItem BuildMenuBar() {
  MenuItem root;
  root.children.push_back(Popup("&File", {Item("&Open...\tCtrl+O", 57601), Separator(), Item("E&xit", 57665)}));
  for (MenuItem& popup : SharedPopups()) root.children.push_back(std::move(popup));
  root.children.push_back(Popup("Reset Window", {Item("ResetWindow", 32788)}));
  return root;
}

MenuItem BuildPopupMenu() {
  MenuItem menu0 = Popup("Menu 0", {Item("ResetWindow", 32788)});
  for (MenuItem& popup : SharedPopups()) menu0.children.push_back(std::move(popup));
  MenuItem root;
  root.children.push_back(std::move(menu0));
  return root;
}

}  // namespace

const MenuItem& LoadMenu(unsigned id) {
  static const MenuItem menuBar = BuildMenuBar();
  static const MenuItem popup = BuildPopupMenu();
  if (id == IDR_MAINFRAME) return menuBar;
  if (id == IDR_POPUP) return popup;
  throw std::out_of_range("no menu " + std::to_string(id));
}

}  // namespace zandrel
