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

#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_picture.h"
#include "platform/session_recording.h"

namespace zandrel {
namespace {

// The mouse-message flags: the buttons still held and the Shift and Ctrl keys.
enum : unsigned { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };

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

QtViewWidget::QtViewWidget(CView& view, QWidget* parent) : QWidget(parent), view_(view) {
  // Every pixel comes from the picture: nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(0, 0);
  setAcceptDrops(true);
}

void QtViewWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& rect : event->region()) painter.drawImage(rect.topLeft(), PicturePart(view_.Picture(), rect));
}

void QtViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A window bigger than the picture can be shows the background beyond it.
  const int clientWidth = std::min(width(), ClientPicture::kMaxSide);
  const int clientHeight = std::min(height(), ClientPicture::kMaxSide);
  view_.ResizeClient(clientWidth, clientHeight);
  if (SessionRecording* recording = TheSessionRecording()) recording->ClientResized(clientWidth, clientHeight);
  update();
}

void QtViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    const RecordedEvent recorded = RecordedEvent::Click({point.x(), point.y()});
    view_.OnLButtonUp(MouseFlags(*event), {point.x(), point.y()});
  } else if (event->button() == Qt::RightButton) {
    const RecordedEvent recorded = RecordedEvent::Popup({point.x(), point.y()});
    const QPoint screen = mapToGlobal(point);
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
