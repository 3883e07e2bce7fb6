#include "platform/qt/qt_view_widget.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_picture.h"
#include "platform/session_recording.h"

namespace zandrel {
namespace {

// The mouse-message flags: the buttons still held and the Shift and Ctrl keys.
enum : unsigned { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };

// The client area at start-up, in device pixels.
constexpr QSize kStartClientSize{1004, 804};

unsigned MouseFlags(const QMouseEvent& event) {
  unsigned flags = 0;
  if (event.buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
  if (event.buttons() & Qt::RightButton) flags |= MK_RBUTTON;
  if (event.buttons() & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (event.modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (event.modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

}  // namespace

int DevicePixels(int logical, qreal devicePixelRatio) { return qRound(logical * devicePixelRatio); }

std::optional<int> LogicalPixelsFor(int device, qreal devicePixelRatio) {
  const int nearest = qRound(device / devicePixelRatio);
  for (int logical : {nearest, nearest - 1, nearest + 1})
    if (logical >= 0 && DevicePixels(logical, devicePixelRatio) == device) return logical;
  return std::nullopt;
}

CPoint DevicePoint(QPointF logical, qreal devicePixelRatio) {
  // Positions come as device pixels divided by the ratio; the small allowance keeps a
  // division's rounding from moving them into the pixel before.
  constexpr double kAllowance = 1e-6;
  return {static_cast<int>(std::floor(logical.x() * devicePixelRatio + kAllowance)),
          static_cast<int>(std::floor(logical.y() * devicePixelRatio + kAllowance))};
}

QtViewWidget::QtViewWidget(CView& view, QWidget* parent) : QWidget(parent), view_(view) {
  // Every pixel comes from the picture: nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(0, 0);
  setAcceptDrops(true);
}

QSize QtViewWidget::sizeHint() const {
  const qreal ratio = devicePixelRatioF();
  return {qRound(kStartClientSize.width() / ratio), qRound(kStartClientSize.height() / ratio)};
}

QSize QtViewWidget::ClientSize(QSize logical) const {
  const qreal ratio = devicePixelRatioF();
  return {std::min(DevicePixels(logical.width(), ratio), ClientPicture::kMaxSide),
          std::min(DevicePixels(logical.height(), ratio), ClientPicture::kMaxSide)};
}

void QtViewWidget::ShowChanges() {
  const CRect changed = view_.Picture().TakeChanged();
  if (changed.IsEmpty()) return;
  // The logical rectangle that holds the changed device pixels.
  const qreal ratio = devicePixelRatioF();
  const int left = static_cast<int>(std::floor(changed.left / ratio));
  const int top = static_cast<int>(std::floor(changed.top / ratio));
  const int right = static_cast<int>(std::ceil(changed.right / ratio));
  const int bottom = static_cast<int>(std::ceil(changed.bottom / ratio));
  update(QRect(left, top, right - left, bottom - top));
}

bool QtViewWidget::event(QEvent* event) {
  // Moved to a screen of another scale: the same view has another client area.
  if (event->type() == QEvent::ScreenChangeInternal) SyncClientSize(false);
  return QWidget::event(event);
}

void QtViewWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const qreal ratio = devicePixelRatioF();
  for (const QRect& rect : event->region()) PaintPicture(painter, view_.Picture(), rect, ratio);
}

void QtViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SyncClientSize(true);
}

void QtViewWidget::SyncClientSize(bool evenIfSame) {
  // A window bigger than the picture can be shows the background beyond it.
  const QSize client = ClientSize(size());
  const ClientPicture& picture = view_.Picture();
  if (!evenIfSame && picture.Width() == client.width() && picture.Height() == client.height()) return;
  view_.ResizeClient(client.width(), client.height());
  if (SessionRecording* recording = TheSessionRecording()) recording->ClientResized(client.width(), client.height());
  view_.Picture().TakeChanged();
  update();
}

void QtViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  const CPoint point = DevicePoint(event->position(), devicePixelRatioF());
  if (event->button() == Qt::LeftButton) {
    const RecordedEvent recorded = RecordedEvent::Click(point);
    view_.OnLButtonUp(MouseFlags(*event), point);
  } else if (event->button() == Qt::RightButton) {
    const RecordedEvent recorded = RecordedEvent::Popup(point);
    // The popup opens where the pointer is, in the screen coordinates Qt places menus in.
    const QPoint screen = mapToGlobal(event->position().toPoint());
    view_.OnContextMenu({screen.x(), screen.y()});
  } else {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  emit HandlerFinished();
}

void QtViewWidget::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse opens the popup on the right-button release; the keyboard's context-menu key
  // sends the point (-1, -1).
  event->accept();
  if (event->reason() != QContextMenuEvent::Keyboard) return;
  const RecordedEvent recorded = RecordedEvent::Popup({-1, -1});
  view_.OnContextMenu({-1, -1});
  emit HandlerFinished();
}

void QtViewWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFiles(*event->mimeData())) event->acceptProposedAction();
}

void QtViewWidget::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedFiles(*event->mimeData())) event->acceptProposedAction();
}

void QtViewWidget::dropEvent(QDropEvent* event) {
  std::optional<FileDrop> drop = DroppedFiles(*event->mimeData());
  if (!drop) return;
  event->acceptProposedAction();
  // A drop from another program waits for this handler to return: the load, which reads whole
  // bands, runs once the drop has ended. A drop that a replay sends runs at once, in its order.
  if (event->spontaneous()) {
    QTimer::singleShot(0, this, [this, files = *drop] { RunDrop(files); });
  } else {
    RunDrop(*drop);
  }
}

void QtViewWidget::RunDrop(const FileDrop& drop) {
  {
    const RecordedEvent recorded = RecordedEvent::Drop(drop);
    view_.OnDropFiles(drop);
  }
  emit HandlerFinished();
}

}  // namespace zandrel
