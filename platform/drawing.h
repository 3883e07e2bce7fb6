// The drawing operations of the client area: a drawing context with pens, brushes, lines,
// text, rectangle fills and single pixels. All of them clip to the client area.
#pragma once
#include <string>

#include "platform/client_picture.h"
#include "platform/geometry.h"

namespace zandrel {

class CWnd;

enum : int { PS_SOLID = 0 };

class CPen {
 public:
  CPen(int style, int width, COLORREF colour) : style_(style), width_(width), colour_(colour) {}
  int Style() const { return style_; }
  int Width() const { return width_; }
  COLORREF Colour() const { return colour_; }

 private:
  int style_;
  int width_;
  COLORREF colour_;
};

class CBrush {
 public:
  explicit CBrush(COLORREF colour) : colour_(colour) {}
  COLORREF Colour() const { return colour_; }

 private:
  COLORREF colour_;
};

// A drawing context on the client area of a window, for the duration of one command.
class CClientDC {
 public:
  explicit CClientDC(CWnd* window);
  CClientDC(const CClientDC&) = delete;
  CClientDC& operator=(const CClientDC&) = delete;

  // Paints one pixel; outside the client area nothing happens.
  COLORREF SetPixel(int x, int y, COLORREF colour);
  // Makes the pen current for the following lines; gives the previous one.
  const CPen* SelectObject(const CPen* pen);
  const CBrush* SelectObject(const CBrush* brush);
  CPoint MoveTo(int x, int y);
  // Draws from the current position to (x, y), the end pixel excluded, and moves there. A pen
  // wider than one pixel paints a square of its width centred on every pixel of the line.
  bool LineTo(int x, int y);
  // Black text on an opaque white box whose top-left corner is (x, y).
  bool TextOut(int x, int y, const char* text, int length);
  bool TextOut(int x, int y, const std::string& text) {
    return TextOut(x, y, text.data(), static_cast<int>(text.size()));
  }
  // Fills the rectangle, its right and bottom edges excluded.
  void FillRect(const CRect* rect, const CBrush* brush);

  // The client-area picture, for routines that paint many pixels at once.
  ClientPicture& Picture() { return picture_; }

 private:
  ClientPicture& picture_;
  CPen defaultPen_{PS_SOLID, 1, 0};
  CBrush defaultBrush_{kBackgroundColour};
  const CPen* pen_ = &defaultPen_;
  const CBrush* brush_ = &defaultBrush_;
  CPoint position_;
};

}  // namespace zandrel
