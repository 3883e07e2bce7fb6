// The right-click menu: "Menu 0" of IDR_POPUP at the point of the message; a chosen item goes
// to the main frame like a menu-bar command.
#include "app/zandrel_view.h"
#include "platform/resources.h"
#include "platform/window_system.h"
#include "res/resource_ids.h"

namespace zandrel {

void CZandrelView::OnContextMenu(CPoint screenPoint) {
  const MenuItem& menu = LoadMenu(IDR_POPUP);
  const unsigned command = TheWindowSystem().TrackPopupMenu(menu.children.front(), screenPoint);
  if (command != 0 && AfxGetApp() != nullptr && AfxGetApp()->MainFrame() != nullptr)
    AfxGetApp()->MainFrame()->OnCmdMsg(command, CommandAction::Run);
}

}  // namespace zandrel
