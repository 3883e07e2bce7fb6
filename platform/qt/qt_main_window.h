// The main frame's window: the menu bar (menu 128), an empty dockable tool bar, the status bar
// with its message pane and lock indicators, the accelerators (table 128) and the view.
#pragma once
#include <QMainWindow>
#include <map>
#include <vector>

#include "platform/qt/qt_menus.h"
#include "platform/window.h"

class QLabel;
class QToolBar;

namespace zandrel {

class QtLockIndicators;
class QtViewWidget;

class QtMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit QtMainWindow(CWinApp& app, QWidget* parent = nullptr);

  QtViewWidget* ViewWidget() const { return viewWidget_; }
  QLabel* MessagePane() const { return messagePane_; }
  QToolBar* ToolBar() const { return toolBar_; }
  // The CAP, NUM and SCRL panes' link to the keyboard's lock states.
  QtLockIndicators* LockIndicators() const { return lockIndicators_; }
  // The menu-bar action of a command, with the popups on the way to it; empty when the menu
  // bar has none.
  std::vector<QAction*> MenuPath(unsigned command) const;
  // One action per entry of the accelerator table, in table order, each with its key.
  const std::vector<QAction*>& AcceleratorActions() const { return accelerators_; }
  // How many times an accelerator's key has been recognised.
  unsigned AcceleratorHits() const { return acceleratorHits_; }

  // Offers a command to the main frame, then lets the platform repaint what it invalidated.
  void RunCommand(unsigned command);
  // After any handler: the repaint, the title, and Exit once the handler asked for it.
  void FinishHandler();
  // The menus' enabling, status-bar prompts and return to "Ready"; a popup menu's choice is
  // routed by whoever opened it.
  QtMenuBehaviour MenuBehaviour();
  // The message pane shows text until a menu is used.
  void ShowStatusText(const std::string& text);
  // Whether a command's handler exists on the routing path: the enabling of menu items.
  bool CommandEnabled(unsigned command) const;
  // Sizes the window so that the view's client area becomes size (in device pixels), before it
  // is shown.
  void SetInitialClientSize(QSize size);
  // While a replay runs, Exit and closing the window wait for its end.
  void SetCloseDeferred(bool deferred);
  bool CloseRequested() const { return closeRequested_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void BuildAccelerators();
  void ShowPrompt(unsigned command);
  void UpdateTitle();

  CWinApp& app_;
  QtViewWidget* viewWidget_ = nullptr;
  QLabel* messagePane_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QtLockIndicators* lockIndicators_ = nullptr;
  std::vector<QAction*> accelerators_;
  // The panes other than the message pane and the lock indicators, by their number.
  std::map<unsigned, QLabel*> panes_;
  unsigned acceleratorHits_ = 0;
  bool closeDeferred_ = false;
  bool closeRequested_ = false;
};

}  // namespace zandrel
