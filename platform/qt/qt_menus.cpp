#include "platform/qt/qt_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "platform/framework_ids.h"

namespace zandrel {
namespace {

}  // namespace

QString QtMenuText(const std::string& text) {
  // A resource's '&' before a blank (or at the end) marks nothing: it is shown as itself, which
  // Qt writes "&&"; '&' before another character stays the mnemonic mark it is.
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    shown += text[i];
    if (text[i] == '&' && (i + 1 == text.size() || text[i + 1] == ' ')) shown += '&';
  }
  return QString::fromStdString(shown);
}

namespace {

void AddItems(QMenu* menu, const MenuItem& popup, const QtMenuBehaviour& behaviour) {
  for (const MenuItem& item : popup.children) {
    if (item.separator) {
      menu->addSeparator();
    } else if (item.IsPopup()) {
      menu->addMenu(BuildQtMenu(item, behaviour, menu));
    } else {
      QAction* action = menu->addAction(QtMenuText(item.text));
      action->setData(item.command);
      // The resource's grayed mark holds until the popup's first enabling pass.
      action->setEnabled(!item.grayed);
      // The mark shows what the frame says at each opening, not what a click turned it to.
      action->setCheckable(item.checkable);
      const unsigned command = item.command;
      if (behaviour.chosen) QObject::connect(action, &QAction::triggered, menu, [command, chosen = behaviour.chosen] { chosen(command); });
    }
  }
}

// The recent-file list in the place of its resource item: the first entry takes that item, the
// others follow it, each with its own command; without entries the item shows as in the resource.
void ShowRecentFiles(QMenu* menu, const std::vector<std::string>& entries, const QString& placeholder,
                     const QtMenuBehaviour& behaviour) {
  QAction* first = nullptr;
  // actions() returns a copy of the list, so removing from the menu does not disturb this loop.
  // The entries added at the last opening go; the first command's action stays, with its
  // connection.
  for (QAction* action : menu->actions()) {
    const unsigned command = ActionCommand(action);
    if (command == ID_FILE_MRU_FILE1) first = action;
    else if (command > ID_FILE_MRU_FILE1 && command <= ID_FILE_MRU_FILE4) menu->removeAction(action), action->deleteLater();
  }
  if (first == nullptr) return;
  first->setText(entries.empty() ? placeholder : QString::fromStdString(entries.front()));
  const QList<QAction*> actions = menu->actions();
  // Stays null when first is the last action; insertAction then appends.
  QAction* before = nullptr;
  for (qsizetype i = 0; i + 1 < actions.size(); ++i)
    if (actions[i] == first) before = actions[i + 1];
  // Inserting each entry before the same action keeps their order: three entries give first,
  // entries[1], entries[2], before. Entries past ID_FILE_MRU_FILE4 are dropped.
  for (std::size_t i = 1; i < entries.size() && ID_FILE_MRU_FILE1 + i <= ID_FILE_MRU_FILE4; ++i) {
    auto* action = new QAction(QString::fromStdString(entries[i]), menu);
    const unsigned command = ID_FILE_MRU_FILE1 + static_cast<unsigned>(i);
    action->setData(command);
    if (behaviour.chosen) QObject::connect(action, &QAction::triggered, menu, [command, chosen = behaviour.chosen] { chosen(command); });
    menu->insertAction(before, action);
  }
}

bool HoldsRecentFiles(const MenuItem& popup) {
  for (const MenuItem& item : popup.children)
    if (item.command == ID_FILE_MRU_FILE1) return true;
  return false;
}

}  // namespace

QMenu* BuildQtMenu(const MenuItem& item, const QtMenuBehaviour& behaviour, QWidget* parent) {
  auto* menu = new QMenu(QtMenuText(item.text), parent);
  AddItems(menu, item, behaviour);
  // Before the enabling pass, which then enables the entries that have a handler.
  if (behaviour.recentFiles && HoldsRecentFiles(item)) {
    const QString placeholder = QString::fromStdString(
        std::find_if(item.children.begin(), item.children.end(), [](const MenuItem& child) {
          return child.command == ID_FILE_MRU_FILE1;
        })->text);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, placeholder, behaviour] {
      ShowRecentFiles(menu, behaviour.recentFiles(), placeholder, behaviour);
    });
  }
  if (behaviour.enabled)
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, enabled = behaviour.enabled] { UpdateMenuEnabling(menu, enabled); });
  if (behaviour.checked)
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, checked = behaviour.checked] { UpdateMenuChecks(menu, checked); });
  if (behaviour.highlighted)
    QObject::connect(menu, &QMenu::hovered, menu, [highlighted = behaviour.highlighted](QAction* action) { highlighted(ActionCommand(action)); });
  if (behaviour.closed) QObject::connect(menu, &QMenu::aboutToHide, menu, behaviour.closed);
  return menu;
}

void FillQtMenuBar(QMenuBar* menuBar, const MenuItem& root, const QtMenuBehaviour& behaviour) {
  for (const MenuItem& popup : root.children) menuBar->addMenu(BuildQtMenu(popup, behaviour, menuBar));
}

unsigned ActionCommand(const QAction* action) {
  // 0 stands for no command, which makes the update passes skip popups and separators.
  if (action == nullptr || action->menu() != nullptr || action->isSeparator()) return 0;
  return action->data().toUInt();
}

// Searches depth first. Each level puts its popup in front as the recursion returns, so a command
// two popups deep gives outer popup, inner popup, item.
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

void UpdateMenuChecks(QMenu* menu, const std::function<bool(unsigned)>& checked) {
  for (QAction* action : menu->actions()) {
    const unsigned command = ActionCommand(action);
    // setChecked does not emit triggered, so this pass does not call chosen.
    if (command != 0 && action->isCheckable()) action->setChecked(checked(command));
  }
}

}  // namespace zandrel
