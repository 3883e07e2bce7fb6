// The items of the popups that the menu bar and the right-click menu share, in menu order, each
// with its fixed resource number: the table the menu tests hold the menus to.
#pragma once
#include <string>
#include <vector>

namespace zandrel::testing {

// One item that carries a command. Popups get no row of their own and show up only as the leading
// parts of a path, as &Colour Map does in the two rows beneath it.
struct MenuNumber {
  // The whole path tells rows apart, because last parts recur: Filters > Mean > Histogram is
  // 32843, Filters > Median > Histogram is 32852.
  std::string path;  // item texts joined with " > "
  unsigned command;
};

// Builds a new vector on each call, so a caller may append to its copy or reorder it without
// changing the next call's result.
inline std::vector<MenuNumber> SharedMenuNumbers() {
  return {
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
      {"Image Processing > Invert > Histogram", 32814},
      {"Image Processing > Invert > Display Inverted Picture", 32815},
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
      // Appended after the seed's operations.
      {"Image Processing > Spectral &Index...", 32900}, {"Image Processing > E&xport Index...", 32901},
      {"Histogram Equalization > Histogram", 32854}, {"Histogram Equalization > Display Picture", 32855},
  };
}

// The File items between Open and Exit: a scene, the session, the exports, printing and the
// recent files' place.
inline std::vector<MenuNumber> AddedFileMenuNumbers() {
  // The & before a mnemonic letter and the tab with its shortcut text are part of the path, so a
  // changed shortcut changes its row here too.
  return {
      {"&File > Open &Scene...\tCtrl+Shift+O", 32860}, {"&File > Save Sessio&n...\tCtrl+S", 57603},
      {"&File > Save Session &As...", 57604},          {"&File > Export &Result...", 32861},
      {"&File > Export &Band...", 32862},              {"&File > Export &View...", 32863},
      {"&File > &Print...\tCtrl+P", 57607},            {"&File > Recent File", 57616},
  };
}

// The menus after the seed's: Edit and View.
inline std::vector<MenuNumber> AddedMenuNumbers() {
  // Here too the order is the menu's: Pixel Information has 32873 yet stands between 32870 and
  // 32871.
  return {
      {"&Edit > &Copy\tCtrl+C", 57634},
      {"&View > Spectral &Profile", 32870},
      {"&View > Pixel &Information", 32873},
      {"&View > Keep &Aspect Ratio", 32871},
      {"&View > Keep Pic&ture", 32874},
      {"&View > &Stretch to View", 32872},
      {"&View > Physical &Values", 32902},
      {"&View > &Mask...", 32903},
      {"&View > Mask &Overlay", 32904},
      {"&View > &Colour Map > &Viridis", 32905},
      {"&View > &Colour Map > &Diverging", 32906},
  };
}

}  // namespace zandrel::testing
