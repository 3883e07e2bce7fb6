#include "platform/qt/qt_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace zandrel {
namespace {

void AddItems(QMenu* menu, const MenuItem& popup, const QtMenuBehaviour& behaviour) {
  for (const MenuItem& item : popup.children) {
    if (item.separator) {
      menu->addSeparator();
    } else if (item.IsPopup()) {
      menu->addMenu(BuildQtMenu(item, behaviour, menu));
    } else {
      QAction* action = menu->addAction(QString::fromStdString(item.text));
      action->setData(item.command);
      // The resource's grayed mark holds until the popup's first enabling pass.
      action->setEnabled(!item.grayed);
      const unsigned command = item.command;
      if (behaviour.chosen) QObject::connect(action, &QAction::triggered, menu, [command, chosen = behaviour.chosen] { chosen(command); });
    }
  }
}

}  // namespace

QMenu* BuildQtMenu(const MenuItem& item, const QtMenuBehaviour& behaviour, QWidget* parent) {
  auto* menu = new QMenu(QString::fromStdString(item.text), parent);
  AddItems(menu, item, behaviour);
  if (behaviour.enabled)
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, enabled = behaviour.enabled] { UpdateMenuEnabling(menu, enabled); });
  if (behaviour.highlighted)
    QObject::connect(menu, &QMenu::hovered, menu, [highlighted = behaviour.highlighted](QAction* action) { highlighted(ActionCommand(action)); });
  if (behaviour.closed) QObject::connect(menu, &QMenu::aboutToHide, menu, behaviour.closed);
  return menu;
}

void FillQtMenuBar(QMenuBar* menuBar, const MenuItem& root, const QtMenuBehaviour& behaviour) {
  for (const MenuItem& popup : root.children) menuBar->addMenu(BuildQtMenu(popup, behaviour, menuBar));
}

unsigned ActionCommand(const QAction* action) {
  if (action == nullptr || action->menu() != nullptr || action->isSeparator()) return 0;
  return action->data().toUInt();
}

std::vector<QAction*> FindCommandPath(const QList<QAction*>& actions, unsigned command) {
  for (QAction* action : actions) {
    if (QMenu* submenu = action->menu()) {
      std::vector<QAction*> below = FindCommandPath(submenu->actions(), command);
      if (!below.empty()) {
        below.insert(below.begin(), action);
        return below;
      }
    } else if (command != 0 && ActionCommand(action) == command) {
      return {action};
    }
  }
  return {};
}

void UpdateMenuEnabling(QMenu* menu, const std::function<bool(unsigned)>& enabled) {
  for (QAction* action : menu->actions()) {
    const unsigned command = ActionCommand(action);
    if (command != 0) action->setEnabled(enabled(command));
  }
}

}  // namespace zandrel
