#include "platform/qt/qt_main_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/qt/qt_accelerator_keys.h"
#include "platform/qt/qt_lock_indicators.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_pixel_dock.h"
#include "platform/qt/qt_profile_dock.h"
#include "platform/qt/qt_readout_pane.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/resources.h"
#include "platform/session_recording.h"

namespace zandrel {
namespace {

bool IsLockPane(unsigned pane) {
  return pane == ID_INDICATOR_CAPS || pane == ID_INDICATOR_NUM || pane == ID_INDICATOR_SCRL;
}

// Qt reads "[*]" in a title as the modified mark; doubled it shows as written.
QString WindowTitleText(const std::string& title) {
  return QString::fromStdString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

}  // namespace

QtMainWindow::QtMainWindow(CWinApp& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  viewWidget_ = new QtViewWidget(*app_.View(), this);
  setCentralWidget(viewWidget_);
  connect(viewWidget_, &QtViewWidget::HandlerFinished, this, &QtMainWindow::FinishHandler);
  // The client area may take any size a script asks for; the bars then overflow.
  setMinimumSize(1, 1);
  // The frame has no popup of its own, such as Qt's list of bars to show or hide.
  setContextMenuPolicy(Qt::PreventContextMenu);
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  BuildAccelerators();
  BuildProfileDock();
  BuildPixelDock();
  UpdateTitle();
  viewWidget_->setFocus();
  // The repaint that start-up asked for happens as the window first shows.
  app_.View()->RepaintInvalidated();
}

QtMenuBehaviour QtMainWindow::MenuBehaviour() {
  QtMenuBehaviour behaviour;
  behaviour.enabled = [this](unsigned command) { return CommandEnabled(command); };
  behaviour.checked = [this](unsigned command) {
    const CFrameWnd* frame = app_.MainFrame();
    return frame != nullptr && frame->IsCommandChecked(command);
  };
  behaviour.highlighted = [this](unsigned command) { ShowPrompt(command); };
  behaviour.closed = [this] { ShowStatusText(LoadString(AFX_IDS_IDLEMESSAGE)); };
  behaviour.recentFiles = [this] {
    std::vector<std::string> texts;
    const std::vector<std::string>& entries = app_.RecentFiles().Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // A '&' of a name shows as itself, not as a mnemonic mark.
      std::string name = app_.RecentFileMenuText(entries[i]);
      for (std::size_t at = name.find('&'); at != std::string::npos; at = name.find('&', at + 2)) name.insert(at, "&");
      texts.push_back("&" + std::to_string(i + 1) + " " + name);
    }
    return texts;
  };
  return behaviour;
}

void QtMainWindow::BuildMenus() {
  QtMenuBehaviour behaviour = MenuBehaviour();
  behaviour.chosen = [this](unsigned command) {
    const RecordedEvent recorded = RecordedEvent::MenuCommand(command);
    RunCommand(command);
  };
  FillQtMenuBar(menuBar(), LoadMenu(app_.MainFrame()->ResourceId()), behaviour);
}

void QtMainWindow::BuildToolBar() {
  // No buttons: an empty strip with its gripper, dockable on every side.
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QString::number(AFX_IDW_TOOLBAR));
  toolBar_->setMovable(true);
  toolBar_->setFloatable(true);
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  toolBar_->setMinimumSize(toolBar_->iconSize());
  addToolBar(Qt::TopToolBarArea, toolBar_);
}

void QtMainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(AFX_IDW_STATUS_BAR));
  std::vector<QLabel*> locks;
  for (unsigned pane : app_.MainFrame()->Indicators()) {
    if (pane == ID_SEPARATOR) {
      // The program's messages are shown whole: the pane takes its text's width, and the readout
      // panes what is left (see ShowStatusText).
      messagePane_ = new QLabel(bar);
      messagePane_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
      bar->addWidget(messagePane_, 1);
      ShowStatusText(LoadString(AFX_IDS_IDLEMESSAGE));
    } else if (IsLockPane(pane)) {
      auto* indicator = new QLabel(QString::fromStdString(LoadString(pane)), bar);
      indicator->setObjectName(QString::number(pane));
      bar->addPermanentWidget(indicator);
      locks.push_back(indicator);
    } else {
      auto* readout = new QtReadoutPane(bar);
      readout->SetReadout(QString::fromStdString(LoadString(pane)));
      readout->setObjectName(QString::number(pane));
      bar->addPermanentWidget(readout);
      readouts_.push_back(readout);
    }
  }
  if (locks.size() == 3) lockIndicators_ = new QtLockIndicators({locks[0], locks[1], locks[2]}, this);
}

void QtMainWindow::BuildAccelerators() {
  for (const Accelerator& accelerator : LoadAccelerators(app_.MainFrame()->ResourceId())) {
    auto* action = new QAction(QString::fromStdString(accelerator.key), this);
    if (const std::optional<QtKeyChord> chord = ParseAcceleratorKey(accelerator.key))
      action->setShortcut(chord->Sequence());
    action->setData(accelerator.command);
    const unsigned command = accelerator.command;
    connect(action, &QAction::triggered, this, [this, command, key = accelerator.key] {
      ++acceleratorHits_;
      const RecordedEvent recorded = RecordedEvent::Key(key, command);
      RunCommand(command);
    });
    addAction(action);
    accelerators_.push_back(action);
  }
}

void QtMainWindow::BuildProfileDock() {
  profileDock_ = new QtProfileDock(this);
  addDockWidget(Qt::RightDockWidgetArea, profileDock_);
  profileDock_->hide();
  connect(profileDock_, &QtProfileDock::PinPressed, this,
          [this] { viewWidget_->Inspect({InspectionEvent::Kind::Pin, viewWidget_->PinPoint(), 0, 0}); });
  connect(profileDock_, &QtProfileDock::UnpinPressed, this,
          [this](int number) { viewWidget_->Inspect({InspectionEvent::Kind::Unpin, {}, number, 0}); });
  connect(profileDock_, &QtProfileDock::CloseRequested, this, [this] { CloseDock(*profileDock_, profileCommand_); });
}

void QtMainWindow::BuildPixelDock() {
  pixelDock_ = new QtPixelDock(this);
  addDockWidget(Qt::RightDockWidgetArea, pixelDock_);
  pixelDock_->hide();
  connect(pixelDock_, &QtPixelDock::CloseRequested, this, [this] { CloseDock(*pixelDock_, informationCommand_); });
}

QLabel* QtMainWindow::ReadoutPane(std::size_t index) const {
  return index < readouts_.size() ? readouts_[index] : nullptr;
}

void QtMainWindow::ShowInspection(const InspectionReport& report) {
  if (report.panesChanged) {
    const std::string* texts[] = {&report.position, &report.place, &report.values};
    for (std::size_t i = 0; i < std::size(texts) && i < readouts_.size(); ++i)
      readouts_[i]->SetReadout(QString::fromStdString(*texts[i]));
  }
  if (report.pins) {
    viewWidget_->ShowPins(*report.pins);
    profileDock_->ShowPins(*report.pins);
  }
  if (report.information) {
    // A dock that grows keeps the view's client area, as when it shows.
    if (InformationShown()) KeepClientArea([&] { pixelDock_->ShowTables(*report.information); });
    else pixelDock_->ShowTables(*report.information);
  }
  if (!report.profile) return;
  const ClientPicture& picture = *report.profile;
  const bool resized = profileDock_->PictureSize() != QSize(picture.Width(), picture.Height());
  if (ProfileShown() && resized) {
    KeepClientArea([&] { profileDock_->ShowPicture(picture); });
  } else {
    profileDock_->ShowPicture(picture);
  }
}

bool QtMainWindow::ProfileShown() const { return !profileDock_->isHidden(); }

bool QtMainWindow::InformationShown() const { return !pixelDock_->isHidden(); }

void QtMainWindow::ShowDock(QDockWidget& dock, bool shown, unsigned& command) {
  // The command that shows and hides the dock is the one whose handler does.
  if (runningCommand_ != 0) command = runningCommand_;
  if (shown == !dock.isHidden()) return;
  KeepClientArea([&] { dock.setVisible(shown); });
}

void QtMainWindow::ShowProfileDock(bool shown) { ShowDock(*profileDock_, shown, profileCommand_); }

void QtMainWindow::ShowInformationDock(bool shown) { ShowDock(*pixelDock_, shown, informationCommand_); }

void QtMainWindow::CloseDock(QDockWidget& dock, unsigned command) {
  // The close button does what the command that showed the dock does, as a menu choice of it:
  // the view hears of it, and a recording writes it.
  if (command != 0 && CommandEnabled(command)) {
    const RecordedEvent recorded = RecordedEvent::MenuCommand(command);
    RunCommand(command);
  }
  // Closed all the same where no handler hid it.
  if (!dock.isHidden()) KeepClientArea([&] { dock.hide(); });
}

void QtMainWindow::KeepClientArea(const std::function<void()>& change) {
  if (!isVisible()) {
    // Laid out as a whole once it shows.
    change();
    return;
  }
  const QSize before = viewWidget_->size();
  viewWidget_->HoldClientSize(true);
  change();
  // A new size of the dock's contents reaches the window's layout through layout requests.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  layout()->invalidate();
  layout()->activate();
  const QSize lost = before - viewWidget_->size();
  bool grows = !lost.isNull() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  // Out of the screen's room, the view gives the dock its room (a replay keeps the script's
  // client area whatever the screen).
  if (grows && !viewWidget_->Replaying() && screen() != nullptr) {
    const QRect room = screen()->availableGeometry();
    const QSize wanted = frameGeometry().size() + lost;
    grows = wanted.width() <= room.width() && wanted.height() <= room.height();
  }
  if (grows) {
    resize(size() + lost);
    layout()->activate();
  }
  viewWidget_->HoldClientSize(false);
}

std::vector<QAction*> QtMainWindow::MenuPath(unsigned command) const {
  return FindCommandPath(menuBar()->actions(), command);
}

void QtMainWindow::RunCommand(unsigned command) {
  const unsigned outer = std::exchange(runningCommand_, command);
  if (CFrameWnd* frame = app_.MainFrame()) frame->OnCmdMsg(command, CommandAction::Run);
  runningCommand_ = outer;
  FinishHandler();
}

void QtMainWindow::FinishHandler() {
  if (CView* view = app_.View()) view->RepaintInvalidated();
  viewWidget_->ShowChanges();
  UpdateTitle();
  if (app_.ExitRequested()) close();
}

bool QtMainWindow::CommandEnabled(unsigned command) const {
  CFrameWnd* frame = app_.MainFrame();
  return frame != nullptr && frame->OnCmdMsg(command, CommandAction::Query);
}

void QtMainWindow::ShowStatusText(const std::string& text) {
  messagePane_->setText(QString::fromStdString(text));
  // Shown whole: the readout panes give up their room to it, as far as the bar reaches.
  messagePane_->setMinimumWidth(messagePane_->fontMetrics().horizontalAdvance(messagePane_->text()) + 4);
}

void QtMainWindow::ShowPrompt(unsigned command) {
  ShowStatusText(command != 0 ? CommandPrompt(command) : std::string());
}

void QtMainWindow::UpdateTitle() {
  if (CFrameWnd* frame = app_.MainFrame()) setWindowTitle(WindowTitleText(frame->Title()));
}

void QtMainWindow::SetInitialClientSize(QSize size) {
  const qreal ratio = viewWidget_->devicePixelRatioF();
  const QSize logical(LogicalPixelsFor(size.width(), ratio).value_or(qRound(size.width() / ratio)),
                      LogicalPixelsFor(size.height(), ratio).value_or(qRound(size.height() / ratio)));
  resize(logical);
  layout()->activate();
  const QSize chrome = this->size() - viewWidget_->size();
  resize(logical + chrome);
  layout()->activate();
}

void QtMainWindow::SetCloseDeferred(bool deferred) {
  closeDeferred_ = deferred;
  if (!deferred && closeRequested_) close();
}

void QtMainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Parts of the view may have come onto the screen.
  viewWidget_->ShowUncovered();
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  if (closeDeferred_) {
    closeRequested_ = true;
    event->ignore();
    return;
  }
  event->accept();
  QApplication::quit();
}

}  // namespace zandrel
