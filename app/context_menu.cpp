// The right-click menu: "Menu 0" of menu 137 at the point of the message; a chosen item goes
// to the main frame like a menu-bar command.
#include "app/zandrel_view.h"
#include "platform/resources.h"

namespace zandrel {

void CZandrelView::OnContextMenu(CPoint screenPoint) {
  const MenuItem& menu = LoadMenu(IDR_POPUP);
  const unsigned command = TheWindowSystem().TrackPopupMenu(menu.children.front(), screenPoint);
  if (command != 0 && AfxGetApp() != nullptr && AfxGetApp()->MainFrame() != nullptr)
    AfxGetApp()->MainFrame()->OnCmdMsg(command, CommandAction::Run);
}

}  // namespace zandrel
