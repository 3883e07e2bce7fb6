#include "platform/qt/qt_session_driver.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <functional>

#include "platform/qt/qt_accelerator_keys.h"
#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_profile_dock.h"
#include <QPushButton>
#include "platform/qt/qt_view_widget.h"
#include "platform/qt/qt_window_system.h"

// Qt's own way of offering a key to the shortcut map, as its test library does.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* receiver, ulong timestamp, int key,
                                               Qt::KeyboardModifiers modifiers, const QString& text,
                                               bool autorepeat, ushort count);

namespace zandrel {
namespace {

// How long the window system may take to show the window or to carry out a resize.
constexpr int kWindowSystemMilliseconds = 5000;
// One notch of the wheel, in eighths of a degree: one zoom.
constexpr int kWheelNotch = 120;

// Runs the event loop until done() holds or the time is up; gives done().
bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(2);
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

}  // namespace

QtSessionDriver::QtSessionDriver(QtMainWindow& window, QtWindowSystem& windowSystem)
    : window_(window), windowSystem_(windowSystem), modal_(answers_) {
  windowSystem_.SetReplay(&modal_);
  window_.ViewWidget()->SetReplaying(true);
  modal_.Start();
}

QtSessionDriver::~QtSessionDriver() {
  modal_.Stop();
  window_.ViewWidget()->SetReplaying(false);
  windowSystem_.SetReplay(nullptr);
}

void QtSessionDriver::ThrowRecordedError() {
  if (std::optional<SessionError> error = modal_.TakeError()) throw *error;
}

void QtSessionDriver::FinishEvent() {
  // Between two inputs the window catches up, as it does between a user's inputs: a step's read
  // ends and shows its planes (a script's step ends with its read), it paints what the handler
  // drew and takes what the window system sent.
  windowSystem_.WaitForBackground();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ThrowRecordedError();
}

bool QtSessionDriver::Prepare(QSize clientSize) {
  WaitUntil([this] { return window_.windowHandle() != nullptr && window_.windowHandle()->isExposed(); },
            kWindowSystemMilliseconds);
  return SetClientSize(clientSize);
}

bool QtSessionDriver::SetClientSize(QSize size) {
  QtViewWidget* view = window_.ViewWidget();
  // The view's logical size whose device pixels are the client size asked for.
  const qreal ratio = view->devicePixelRatioF();
  const std::optional<int> width = LogicalPixelsFor(size.width(), ratio);
  const std::optional<int> height = LogicalPixelsFor(size.height(), ratio);
  if (!width || !height) return false;
  const QSize logical(*width, *height);
  if (view->size() == logical) {
    // No resize to wait for; the platform repaints the whole client area all the same.
    view->View().ResizeClient(size.width(), size.height());
    view->update();
    return true;
  }
  // The bars around the view keep their heights, so one correction at most is needed.
  for (int attempt = 0; attempt < 3; ++attempt) {
    window_.resize(logical + (window_.size() - view->size()));
    if (WaitUntil([&] { return view->size() == logical; }, kWindowSystemMilliseconds)) {
      QCoreApplication::processEvents();
      if (view->size() == logical) return true;
    }
  }
  return false;
}

void QtSessionDriver::Resize(int width, int height) {
  if (!SetClientSize({width, height}))
    throw SessionError(answers_.CurrentLine(), "the window did not take a client area of " + std::to_string(width) +
                                                   " x " + std::to_string(height));
  FinishEvent();
}

void QtSessionDriver::Expose(const CRect& rect) {
  CView& view = window_.ViewWidget()->View();
  view.Expose(rect);
  view.RepaintInvalidated();
  window_.ViewWidget()->ShowChanges();
  FinishEvent();
}

void QtSessionDriver::Command(unsigned id) {
  const std::vector<QAction*> path = window_.MenuPath(id);
  if (!path.empty()) {
    // The popups on the way open, and each runs its enabling pass and sets its check marks, as
    // when the user opens them.
    const QtMenuBehaviour behaviour = window_.MenuBehaviour();
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      UpdateMenuEnabling(path[i]->menu(), behaviour.enabled);
      UpdateMenuChecks(path[i]->menu(), behaviour.checked);
    }
    path.back()->trigger();
  } else {
    // A command of the accelerator table only.
    QAction* accelerator = nullptr;
    for (QAction* action : window_.AcceleratorActions())
      if (accelerator == nullptr && ActionCommand(action) == id) accelerator = action;
    if (accelerator != nullptr) {
      accelerator->trigger();
    } else {
      window_.RunCommand(id);
    }
  }
  FinishEvent();
}

void QtSessionDriver::Key(const std::string& key, unsigned command) {
  (void)command;
  const std::optional<QtKeyChord> chord = ParseAcceleratorKey(key);
  if (!chord) throw SessionError(answers_.CurrentLine(), "the key " + key + " cannot be typed");
  // Shortcuts of the window count only while it is the active window; a replay does not wait
  // for the desktop to make it so.
  QApplication::setActiveWindow(&window_);
  const unsigned hits = window_.AcceleratorHits();
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window_;
  const ulong timestamp = static_cast<ulong>(QDateTime::currentMSecsSinceEpoch());
  if (!qt_sendShortcutOverrideEvent(target, timestamp, chord->key, chord->modifiers, QString(), false, 1)) {
    QKeyEvent press(QEvent::KeyPress, chord->key, chord->modifiers);
    QCoreApplication::sendEvent(target, &press);
  }
  QKeyEvent release(QEvent::KeyRelease, chord->key, chord->modifiers);
  QCoreApplication::sendEvent(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window_, &release);
  FinishEvent();
  if (window_.AcceleratorHits() == hits)
    throw SessionError(answers_.CurrentLine(), "the key " + key + " did not reach the window's accelerators");
}

void QtSessionDriver::SendMouse(CPoint client, Qt::MouseButton button) {
  QtViewWidget* view = window_.ViewWidget();
  // The device pixel's corner, as the window system reports a pointer there.
  const qreal ratio = view->devicePixelRatioF();
  const QPointF local(client.x / ratio, client.y / ratio);
  const QPointF global = view->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &release);
}

void QtSessionDriver::Popup(CPoint client, unsigned command) {
  modal_.SetPopupChoice(command);
  SendMouse(client, Qt::RightButton);
  if (modal_.PopupChoicePending()) {
    modal_.ClearPopupChoice();
    modal_.Fail(answers_.CurrentLine(), "the popup menu did not open");
  }
  FinishEvent();
}

void QtSessionDriver::Click(CPoint client) {
  SendMouse(client, Qt::LeftButton);
  FinishEvent();
}

void QtSessionDriver::DropFiles(const FileDrop& drop) {
  // A drag enters the middle of the view and drops there, copying the files.
  QtViewWidget* view = window_.ViewWidget();
  const std::unique_ptr<QMimeData> data = FileDropData(drop);
  const QPoint middle(view->width() / 2, view->height() / 2);
  QDragEnterEvent enter(middle, Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &enter);
  if (!enter.isAccepted()) {
    modal_.Fail(answers_.CurrentLine(), "the view did not take the dropped files");
  } else {
    QDropEvent dropped(QPointF(middle), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &dropped);
  }
  ThrowRecordedError();
}

void QtSessionDriver::SendMouseEvent(QEvent::Type type, double x, double y, Qt::MouseButton button,
                                     Qt::MouseButtons buttons) {
  QtViewWidget* view = window_.ViewWidget();
  // The device pixel's corner, as the window system reports a pointer there.
  const qreal ratio = view->devicePixelRatioF();
  const QPointF local(x / ratio, y / ratio);
  QMouseEvent event(type, local, view->mapToGlobal(local), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &event);
}

void QtSessionDriver::SendWheel(CPoint client, int angle) {
  QtViewWidget* view = window_.ViewWidget();
  const qreal ratio = view->devicePixelRatioF();
  const QPointF local(client.x / ratio, client.y / ratio);
  QWheelEvent wheel(local, view->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view, &wheel);
}

void QtSessionDriver::SendViewKey(Qt::Key key, const QString& text) {
  // The view has the focus; none of its keys is an accelerator.
  QtViewWidget* view = window_.ViewWidget();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(view, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(view, &release);
}

void QtSessionDriver::Inspect(const InspectionEvent& event) {
  QtViewWidget* view = window_.ViewWidget();
  const QtViewWidget::ReplayInput input(*view);
  using Kind = InspectionEvent::Kind;
  // A move to where the pointer is already is no move; a pin's P key goes where it went.
  if (event.kind == Kind::Move || event.kind == Kind::Pin)
    SendMouseEvent(QEvent::MouseMove, event.point.x, event.point.y, Qt::NoButton, Qt::NoButton);
  const unsigned before = view->InspectionCount();
  std::string what;
  switch (event.kind) {
    case Kind::Move: break;
    case Kind::Leave: {
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(view, &leave);
      what = "the pointer's leaving";
      break;
    }
    case Kind::ZoomIn:
    case Kind::ZoomOut:
      SendWheel(event.point, event.kind == Kind::ZoomIn ? kWheelNotch : -kWheelNotch);
      what = "the wheel";
      break;
    case Kind::Pan: {
      // A drag from the centre; its end may lie far outside the view.
      const CPoint centre = view->ClientCentre();
      const double x = static_cast<double>(centre.x) + event.dx;
      const double y = static_cast<double>(centre.y) + event.dy;
      SendMouseEvent(QEvent::MouseButtonPress, centre.x, centre.y, Qt::MiddleButton, Qt::MiddleButton);
      SendMouseEvent(QEvent::MouseMove, x, y, Qt::NoButton, Qt::MiddleButton);
      SendMouseEvent(QEvent::MouseButtonRelease, x, y, Qt::MiddleButton, Qt::NoButton);
      what = "the middle button's drag";
      break;
    }
    case Kind::Home:
      SendViewKey(Qt::Key_Home, QString());
      what = "the Home key";
      break;
    case Kind::Pin:
      SendViewKey(Qt::Key_P, QStringLiteral("p"));
      what = "the P key";
      break;
    case Kind::Unpin: {
      // The profile dock's Clear, or its Remove once the pin is chosen in its list.
      QtProfileDock& dock = *window_.ProfileDock();
      if (event.dx == 0) {
        dock.ClearButton()->click();
      } else if (dock.ChoosePin(event.dx)) {
        dock.RemoveButton()->click();
      } else {
        // No pin of that number: the view hears of it all the same, as headless.
        view->Inspect(event);
      }
      what = "the profile dock's buttons";
      break;
    }
    case Kind::Window:
      // A saved session's view, which no input of the window gives.
      view->Inspect(event);
      break;
  }
  const bool reached = view->InspectionCount() != before;
  FinishEvent();
  if (!what.empty() && !reached) throw SessionError(answers_.CurrentLine(), what + " did not reach the view");
}

ClientPicture QtSessionDriver::Screenshot() { return ImageToPicture(window_.ViewWidget()->GrabPicture()); }

}  // namespace zandrel
