// Qt menus built from the menu resources: the texts as they stand (Qt reads '&' as the mnemonic
// mark and shows the part after "\t" as the shortcut text; an '&' that marks nothing is written
// "&&", so that it shows), separators, nesting, and each command item's number in its action's
// data.
#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/menu.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace zandrel {

// What the menus ask and tell while they are used.
struct QtMenuBehaviour {
  // Asked for every command item each time its popup opens: enabled or not.
  std::function<bool(unsigned command)> enabled;
  // Asked for every checkable item (MenuItem::checkable) each time its popup opens: whether it
  // shows its check mark.
  std::function<bool(unsigned command)> checked;
  // An item is highlighted: its command, or 0 for a popup.
  std::function<void(unsigned command)> highlighted;
  // A popup closed.
  std::function<void()> closed;
  // A command item was chosen.
  std::function<void(unsigned command)> chosen;
  // The items that stand in the place of the recent-file list (the resource's item of
  // ID_FILE_MRU_FILE1) each time its popup opens: "&1 name", ...; none leaves the resource's item.
  std::function<std::vector<std::string>()> recentFiles;
};

// The text Qt is given for a menu item's resource text: "Histogram & Calculations" becomes
// "Histogram && Calculations", which shows the '&'; "&File" keeps its mnemonic.
QString QtMenuText(const std::string& text);
// A popup with the children of item, owned by parent.
QMenu* BuildQtMenu(const MenuItem& item, const QtMenuBehaviour& behaviour, QWidget* parent);
// The popups of root, in order, in the menu bar.
void FillQtMenuBar(QMenuBar* menuBar, const MenuItem& root, const QtMenuBehaviour& behaviour);

// The command of a command item's action; 0 for popups and separators.
unsigned ActionCommand(const QAction* action);
// The actions from one of actions down to the first command item with this command: the
// popups on the way, then the item. Empty when there is none.
std::vector<QAction*> FindCommandPath(const QList<QAction*>& actions, unsigned command);
// The enabling pass of one popup, as when it opens.
void UpdateMenuEnabling(QMenu* menu, const std::function<bool(unsigned)>& enabled);
// The check marks of one popup's checkable items, as when it opens.
void UpdateMenuChecks(QMenu* menu, const std::function<bool(unsigned)>& checked);

}  // namespace zandrel
