// The one view: its handler table routes every program command of the menus (but File Open and
// Exit) to the operations' commands, and it serves the clicks and the context menu.
#pragma once
#include <cstdint>

#include "platform/window.h"
#include "scene/zandrel_doc.h"

namespace zandrel {

class CZandrelView : public CView {
 public:
  CZandrelDoc* GetDocument() const { return static_cast<CZandrelDoc*>(CView::GetDocument()); }

  // A release on a plotted histogram serves the armed pick.
  void OnLButtonUp(unsigned flags, CPoint point) override;
  // The context menu: IDR_POPUP's "Menu 0" at a screen point.
  void OnContextMenu(CPoint screenPoint) override;
  // The view's print command: the print dialog, then a page on which nothing is drawn.
  void OnFilePrint();

  // The grey values of the contrast stretch's two clicks.
  std::int32_t m_pickedMin = 0;
  std::int32_t m_pickedMax = 0;

 protected:
  bool OnViewCommand(unsigned id, CommandAction action) override;
};

}  // namespace zandrel
