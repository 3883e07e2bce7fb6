#include "platform/qt/qt_view_widget.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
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
  // A screen that grows, or a new one, may uncover parts of the view left unpainted.
  const auto follow = [this](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &QtViewWidget::ShowUncovered);
  };
  for (QScreen* screen : QGuiApplication::screens()) follow(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen* screen) {
    follow(screen);
    ShowUncovered();
  });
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
  if (event->type() == QEvent::ScreenChangeInternal) {
    SyncClientSize(false);
    ShowUncovered();
  }
  return QWidget::event(event);
}

void QtViewWidget::paintEvent(QPaintEvent* event) {
  const qreal ratio = devicePixelRatioF();
  QPoint origin;
  if (QImage* store = ScreenStore(origin)) {
    // The part off every screen is left for when it comes onto one: a window far larger than
    // the screen costs no more to show than one that fills it.
    const QRegion onScreen = event->region() & OnScreen();
    unpainted_ = (unpainted_ | event->region()) - onScreen;
    PaintIntoStore(*store, origin, onScreen);
    return;
  }
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& rect : event->region()) picturePainter_.Paint(painter, view_.Picture(), rect, ratio);
}

QRegion QtViewWidget::OnScreen() const {
  QRegion shown;
  if (const QScreen* first = screen())
    for (const QScreen* each : first->virtualSiblings())
      shown += QRect(mapFromGlobal(each->geometry().topLeft()), each->geometry().size());
  return shown & rect();
}

void QtViewWidget::ShowUncovered() {
  const QRegion due = unpainted_ & OnScreen();
  if (!due.isEmpty()) update(due);
}

QImage* QtViewWidget::ScreenStore(QPoint& origin) {
  QPoint offset;
  QPaintDevice* device = redirected(&offset);
  QBackingStore* store = backingStore();
  if (device == nullptr || store == nullptr || device != store->paintDevice() || device->devType() != QInternal::Image)
    return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  // The painting is redirected to the store with the view's logical place in the window; at a
  // scale that puts it inside a device pixel, Qt's own painting decides which pixels it takes.
  const qreal ratio = devicePixelRatioF();
  const QPointF at = QPointF(-offset) * ratio;
  origin = at.toPoint();
  if (QPointF(origin) != at || origin.x() < 0 || origin.y() < 0) return nullptr;
  return image;
}

void QtViewWidget::PaintIntoStore(QImage& store, QPoint origin, const QRegion& region) {
  const ClientPicture& picture = view_.Picture();
  const qreal ratio = devicePixelRatioF();
  const int storeRight = store.width() - origin.x();
  const int storeBottom = store.height() - origin.y();
  uchar* bits = store.bits();
  const qsizetype bytesPerLine = store.bytesPerLine();
  const auto at = [&](int x, int y) { return bits + (origin.y() + y) * bytesPerLine + (origin.x() + x) * qsizetype{4}; };
  for (const QRect& rect : region) {
    // The device pixels that the logical rectangle touches, inside the store.
    const int left = std::max(static_cast<int>(std::floor(rect.left() * ratio)), 0);
    const int top = std::max(static_cast<int>(std::floor(rect.top() * ratio)), 0);
    const int right = std::min(static_cast<int>(std::ceil((rect.left() + rect.width()) * ratio)), storeRight);
    const int bottom = std::min(static_cast<int>(std::ceil((rect.top() + rect.height()) * ratio)), storeBottom);
    if (left >= right || top >= bottom) continue;
    const CRect shown{left, top, std::min(right, picture.Width()), std::min(bottom, picture.Height())};
    if (!shown.IsEmpty()) CopyPictureToRgb32(picture, shown, at(shown.left, shown.top), bytesPerLine);
    // Where the view reaches past the picture, the background.
    const QRgb background = qRgb(kBackgroundColour & 0xFF, kBackgroundColour >> 8 & 0xFF, kBackgroundColour >> 16 & 0xFF);
    for (int y = top; y < bottom; ++y) {
      auto* row = reinterpret_cast<QRgb*>(at(0, y));
      if (y >= picture.Height()) {
        std::fill(row + left, row + right, background);
      } else if (right > picture.Width()) {
        std::fill(row + std::max(left, picture.Width()), row + right, background);
      }
    }
  }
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
