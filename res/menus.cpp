// The menu bar (IDR_MAINFRAME) and the right-click popup (IDR_POPUP).
#include <stdexcept>

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {
namespace {

// The braces fill MenuItem by position: text, command, separator mark, grayed mark, children. In
// the text, & marks the key letter and a tab sets off the shortcut shown beside the item.
// LoadAccelerators lists the key itself, so "Ctrl+O" here and its entry for ID_FILE_OPEN have to
// change together.
MenuItem Item(std::string text, unsigned command, bool grayed = false) {
  return MenuItem{std::move(text), command, false, grayed, {}};
}
MenuItem CheckItem(std::string text, unsigned command) {
  MenuItem item = Item(std::move(text), command);
  // This says that the item can show a check mark, not that it shows one now: that is the view's
  // answer, through CFrameWnd::IsCommandChecked.
  item.checkable = true;
  return item;
}
// Separators and popups carry command 0, which is also what TrackPopupMenu gives when nothing is
// chosen, so no real command may be numbered 0.
MenuItem Separator() { return MenuItem{"", 0, true, false, {}}; }
MenuItem Popup(std::string text, std::vector<MenuItem> children) {
  return MenuItem{std::move(text), 0, false, false, std::move(children)};
}
// The two items of most operations: first "Histogram", then the display item.
MenuItem Pair(std::string text, unsigned histogram, unsigned display, std::string displayText = "Display Picture") {
  // Both ids are plain unsigned numbers, so swapping them still compiles and makes each item run
  // the other's command.
  return Popup(std::move(text), {Item("Histogram", histogram), Item(std::move(displayText), display)});
}

// The popups that the menu bar and the right-click menu share.
std::vector<MenuItem> SharedPopups() {
  // Each call builds a new tree, so the two menus own separate copies with the same command ids,
  // and their builders may move the parts out. An item added here appears in both. The third
  // argument, true for the radiometric "Display Picture", makes that item start grayed.
  return {
      Popup("Disp B/W", {Item("Show Pic no1", ID_SHOW_PIC1), Item("Show Pic no2", ID_SHOW_PIC2), Item("Show Pic no3", ID_SHOW_PIC3),
                         Item("Show Pic no4", ID_SHOW_PIC4), Item("Show Pic no5", ID_SHOW_PIC5), Item("Show Pic no6", ID_SHOW_PIC6),
                         Item("Show Pic no7", ID_SHOW_PIC7)}),
      Popup("Hist", {Item("Show Pic 1 Histogram", ID_HIST_PIC1), Item("Show Pic 2 Histogram", ID_HIST_PIC2),
                     Item("Show Pic 3 Histogram", ID_HIST_PIC3), Item("Show Pic 4 Histogram", ID_HIST_PIC4),
                     Item("Show Pic 5 Histogram", ID_HIST_PIC5), Item("Show Pic 6 Histogram", ID_HIST_PIC6),
                     Item("Show Pic 7 Histogram", ID_HIST_PIC7)}),
      Popup("Disp Color", {Item("Choose Channels", ID_CHOOSE_CHANNELS)}),
      Popup("OIF", {Item("Display Color Picture", ID_OIF_ALL_BANDS), Item("OIF without band 6", ID_OIF_WITHOUT_BAND6)}),
      Popup("Radiometric correction", {Item("Histogram", ID_RADIOMETRIC_HISTOGRAM), Item("Display Picture", ID_RADIOMETRIC_DISPLAY, true)}),
      Popup("Image Processing",
            {Popup("Invert", {Item("Histogram", ID_INVERT_HISTOGRAM), Item("Display Inverted Picture", ID_INVERT_DISPLAY)}),
             Popup("Density Slicing",
                   {Item("Calculations", ID_SLICE_CALCULATIONS), Item("Histogram", ID_SLICE_HISTOGRAM), Item("Display Picture", ID_SLICE_DISPLAY)}),
             Popup("Contrast Enhancement", {Item("Histogram & Calculations", ID_CONTRAST_HISTOGRAM), Item("Display Picture", ID_CONTRAST_DISPLAY)}),
             Popup("y=f(x)", {Pair("y=(x)/n", ID_DIV_N_HISTOGRAM, ID_DIV_N_DISPLAY), Pair("y=(x)^n", ID_POW_N_HISTOGRAM, ID_POW_N_DISPLAY),
                              Pair("y=log(x)", ID_LOG_HISTOGRAM, ID_LOG_DISPLAY), Pair("y=exp(nx)", ID_EXP_N_HISTOGRAM, ID_EXP_N_DISPLAY)}),
             Popup("Filters", {Pair("Mean", ID_FILTER_MEAN, ID_FILTER_MEAN_DISPLAY), Pair("Median", ID_FILTER_MEDIAN, ID_FILTER_MEDIAN_DISPLAY),
                               Pair("Weighted  Median", ID_FILTER_WEIGHTED_MEDIAN, ID_FILTER_WEIGHTED_MEDIAN_DISPLAY), Pair("Minimum", ID_FILTER_MINIMUM, ID_FILTER_MINIMUM_DISPLAY, "DIsplay Picture"),
                               Pair("Maximum", ID_FILTER_MAXIMUM, ID_FILTER_MAXIMUM_DISPLAY)}),
             // After the seed's operations: the index of a scene and its export.
             Item("Spectral &Index...", ID_SPECTRAL_INDEX), Item("E&xport Index...", ID_EXPORT_INDEX)}),
      Pair("Histogram Equalization", ID_HIST_EQ, ID_HIST_EQ_DISPLAY),
  };
}

MenuItem BuildMenuBar() {
  // The root is a nameless holder: its children are the titles along the bar, in the order they
  // are pushed.
  MenuItem root;
  // The seed's Open first and Exit last; between them a scene, the session (Ctrl+S), the
  // exports, printing (Ctrl+P) and the recent files (the item stands for the list, which the
  // window fills in).
  root.children.push_back(Popup("&File", {Item("&Open...\tCtrl+O", ID_FILE_OPEN),
                                          Item("Open &Scene...\tCtrl+Shift+O", ID_FILE_OPEN_SCENE), Separator(),
                                          Item("Save Sessio&n...\tCtrl+S", ID_FILE_SAVE),
                                          Item("Save Session &As...", ID_FILE_SAVE_AS), Separator(),
                                          Item("Export &Result...", ID_FILE_EXPORT_RESULT),
                                          Item("Export &Band...", ID_FILE_EXPORT_BAND),
                                          Item("Export &View...", ID_FILE_EXPORT_VIEW), Separator(),
                                          Item("&Print...\tCtrl+P", ID_FILE_PRINT), Separator(),
                                          Item("Recent File", ID_FILE_MRU_FILE1, true), Separator(),
                                          Item("E&xit", ID_APP_EXIT)}));
  // The temporary vector lives until the loop ends, and the reference is not const, so each popup
  // is moved out instead of being copied with its whole subtree.
  for (MenuItem& popup : SharedPopups()) root.children.push_back(std::move(popup));
  root.children.push_back(Popup("Reset Window", {Item("ResetWindow", ID_RESET_WINDOW)}));
  // After the seed's menus: the readout's copy and the scene's inspection.
  root.children.push_back(Popup("&Edit", {Item("&Copy\tCtrl+C", ID_EDIT_COPY)}));
  // The key letters P, I, A, T, S, V, M, O and C are distinct within this menu; a new item needs
  // another letter for its key to stay unambiguous.
  root.children.push_back(Popup("&View", {CheckItem("Spectral &Profile", ID_VIEW_SPECTRAL_PROFILE),
                                          CheckItem("Pixel &Information", ID_VIEW_PIXEL_INFORMATION),
                                          CheckItem("Keep &Aspect Ratio", ID_VIEW_KEEP_ASPECT),
                                          CheckItem("Keep Pic&ture", ID_VIEW_KEEP_PICTURE),
                                          Item("&Stretch to View", ID_VIEW_RESTRETCH),
                                          CheckItem("Physical &Values", ID_VIEW_PHYSICAL_VALUES),
                                          Item("&Mask...", ID_VIEW_MASK), Item("Mask &Overlay", ID_VIEW_MASK_OVERLAY),
                                          Popup("&Colour Map", {Item("&Viridis", ID_VIEW_COLOUR_VIRIDIS),
                                                                Item("&Diverging", ID_VIEW_COLOUR_DIVERGING)})}));
  return root;
}

MenuItem BuildPopupMenu() {
  // The items sit one level down, in "Menu 0", so they are reached through the root's first child.
  // Reset comes first here, while on the bar it follows the shared popups.
  MenuItem menu0 = Popup("Menu 0", {Item("ResetWindow", ID_RESET_WINDOW)});
  for (MenuItem& popup : SharedPopups()) menu0.children.push_back(std::move(popup));
  // After the seed's items: the readout of the place clicked on.
  menu0.children.push_back(Separator());
  // This is the command of the View menu's "Pixel Information" too, so the check mark of both
  // follows the same view setting.
  menu0.children.push_back(CheckItem("Pixel Information", ID_VIEW_PIXEL_INFORMATION));
  MenuItem root;
  // The move empties menu0, so its items have to be added before this line.
  root.children.push_back(std::move(menu0));
  return root;
}

}  // namespace

// The first call builds both menus, whichever is asked for; later calls give references to the
// same const objects, which last until the program ends. LoadAccelerators answers to IDR_MAINFRAME
// as well, so a frame's single ResourceId can find both its menu bar and its keys.
const MenuItem& LoadMenu(unsigned id) {
  static const MenuItem menuBar = BuildMenuBar();
  static const MenuItem popup = BuildPopupMenu();
  if (id == IDR_MAINFRAME) return menuBar;
  if (id == IDR_POPUP) return popup;
  // A reference cannot be null, so an unknown id throws here, where FindDialogTemplate gives null
  // and LoadAccelerators an empty span.
  throw std::out_of_range("no menu " + std::to_string(id));
}

}  // namespace zandrel
