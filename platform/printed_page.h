// The printed page: the client-area picture on one page, scaled to fit the page's printable
// area with its aspect ratio kept, and centred in it. The headless backend writes the page as
// a one-page PDF of its own, whole or not at all; the window's printer draws it the same way.
#pragma once
#include <string>

#include "platform/client_picture.h"

namespace zandrel {

// A rectangle on a page, from the top-left corner of its printable area, in the page's units.
struct PageRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// Where a picture of width x height goes in a printable area of areaWidth x areaHeight: scaled
// by the largest factor at which it fits whole (both sides by the same factor, so that its
// aspect ratio is kept; a small picture grows), centred across and down. An empty picture or
// area gives an empty rectangle at the area's centre.
PageRect FitOnPage(int width, int height, double areaWidth, double areaHeight);

// The page of the headless print: A4 portrait in PDF points (1/72 inch), with a printable area
// inside a margin of half an inch on every side.
inline constexpr int kPdfPageWidth = 595;
inline constexpr int kPdfPageHeight = 842;
inline constexpr int kPdfPageMargin = 36;

// The picture as a one-page PDF titled title: an RGB image of the picture's exact pixels,
// deflated, drawn at FitOnPage in the printable area. False with errno set on failure; the
// file is written whole or not at all.
bool WritePicturePdf(const std::string& path, const std::string& title, const ClientPicture& picture);

}  // namespace zandrel
