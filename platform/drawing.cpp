/*
 * Draws straight into a window's picture with the current pen, brush and position, which calls
 * leave behind for the next.
 */
#include "platform/drawing.h"

#include "platform/raster.h"
#include "platform/window.h"

namespace zandrel {

// The context keeps a reference to the window's picture, so that picture must outlive it.
CClientDC::CClientDC(CWnd* window) : picture_(window->Picture()) {}

COLORREF CClientDC::SetPixel(int x, int y, COLORREF colour) {
  // The value returned outside the picture is 0xFFFFFFFF, which no 0x00BBGGRR colour equals.
  if (!picture_.Contains(x, y)) return static_cast<COLORREF>(-1);
  picture_.Put(x, y, colour);
  return colour;
}

const CPen* CClientDC::SelectObject(const CPen* pen) {
  const CPen* previous = pen_;
  // Null brings back the default pen, so pen_ is never null when LineTo reads it.
  pen_ = pen != nullptr ? pen : &defaultPen_;
  return previous;
}

const CBrush* CClientDC::SelectObject(const CBrush* brush) {
  const CBrush* previous = brush_;
  brush_ = brush != nullptr ? brush : &defaultBrush_;
  return previous;
}

CPoint CClientDC::MoveTo(int x, int y) {
  const CPoint previous = position_;
  position_ = {x, y};
  return previous;
}

bool CClientDC::LineTo(int x, int y) {
  RasterLine(picture_, position_.x, position_.y, x, y, pen_->Width(), pen_->Colour());
  position_ = {x, y};
  return true;
}

bool CClientDC::TextOut(int x, int y, const char* text, int length) {
  if (text == nullptr || length <= 0) return true;
  RasterText(picture_, x, y, std::string_view(text, static_cast<std::size_t>(length)));
  return true;
}

void CClientDC::FillRect(const CRect* rect, const CBrush* brush) {
  if (rect == nullptr) return;
  // Here a null brush means the selected one, not the default.
  picture_.Fill(*rect, (brush != nullptr ? brush : brush_)->Colour());
}

}  // namespace zandrel
