// The main frame's window: the menu bar (menu 128), an empty dockable tool bar, the status bar
// with its message pane, lock indicators and readout panes, the accelerators (table 128), the
// view, and beside it the spectral profile's dock and the pixel information dock.
#pragma once
#include <QMainWindow>
#include <functional>
#include <vector>

#include "platform/inspection.h"
#include "platform/qt/qt_menus.h"
#include "platform/window.h"

class QLabel;
class QToolBar;

namespace zandrel {

class QtLockIndicators;
class QtPixelDock;
class QtProfileDock;
class QtReadoutPane;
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
  // The readout panes of the status bar, those after the lock indicators: 0 the position, 1 the
  // place, 2 the values under the pointer; nullptr past them.
  QLabel* ReadoutPane(std::size_t index) const;
  QtProfileDock* ProfileDock() const { return profileDock_; }
  QtPixelDock* PixelDock() const { return pixelDock_; }

  // The report's texts in the readout panes, its picture in the profile's dock, its tables in the
  // pixel information dock and its pins on the view and in the profile's list, each where given.
  void ShowInspection(const InspectionReport& report);
  // Whether a dock is shown, and showing or hiding it. The window grows or shrinks by the dock's
  // width as it does, so that the view keeps its client area and its picture; a window that the
  // screen has no room to grow takes the dock's room from the view instead (but in a replay,
  // whose client area is the script's).
  bool ProfileShown() const;
  void ShowProfileDock(bool shown);
  bool InformationShown() const;
  void ShowInformationDock(bool shown);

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
  void BuildProfileDock();
  void BuildPixelDock();
  void ShowDock(QDockWidget& dock, bool shown, unsigned& command);
  // Carries out a change of the dock, then gives the window what the view lost by it (or takes
  // what the view gained): the view keeps its client area, unless the window cannot change its
  // size (maximised, full screen).
  void KeepClientArea(const std::function<void()>& change);
  // A dock's close button: the command that shows and hides the dock, as its menu item does.
  void CloseDock(QDockWidget& dock, unsigned command);
  void ShowPrompt(unsigned command);
  void UpdateTitle();

  CWinApp& app_;
  QtViewWidget* viewWidget_ = nullptr;
  QLabel* messagePane_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QtLockIndicators* lockIndicators_ = nullptr;
  QtProfileDock* profileDock_ = nullptr;
  QtPixelDock* pixelDock_ = nullptr;
  std::vector<QAction*> accelerators_;
  // The panes other than the message pane and the lock indicators, in the status bar's order:
  // the inspection's readout.
  std::vector<QtReadoutPane*> readouts_;
  // The command whose handler runs, and the one that showed or hid the profile's dock.
  unsigned runningCommand_ = 0;
  unsigned profileCommand_ = 0;
  unsigned informationCommand_ = 0;
  unsigned acceleratorHits_ = 0;
  bool closeDeferred_ = false;
  bool closeRequested_ = false;
};

}  // namespace zandrel
