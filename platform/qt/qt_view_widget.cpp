#include "platform/qt/qt_view_widget.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_picture.h"
#include "platform/raster.h"
#include "platform/session_recording.h"

namespace zandrel {
namespace {

// The mouse-message flags: the buttons still held and the Shift and Ctrl keys.
enum : unsigned { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };

// The client area at start-up, in device pixels.
constexpr QSize kStartClientSize{1004, 804};

// The wheel's angle of one zoom: one notch of a common wheel, 15 degrees in eighths of a degree.
constexpr int kWheelStep = 120;

// Positions come as device pixels divided by the ratio; the small allowance keeps a division's
// rounding from moving them into the pixel before.
double DeviceCoordinate(double logical, qreal devicePixelRatio) {
  constexpr double kAllowance = 1e-6;
  return std::floor(logical * devicePixelRatio + kAllowance);
}

int ClampToInt(double value) {
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  if (!(value >= kLowest)) return std::numeric_limits<int>::min();  // a not-a-number too
  if (value > kHighest) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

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
  return {ClampToInt(DeviceCoordinate(logical.x(), devicePixelRatio)),
          ClampToInt(DeviceCoordinate(logical.y(), devicePixelRatio))};
}

QtViewWidget::QtViewWidget(CView& view, QWidget* parent) : QWidget(parent), view_(view) {
  // Every pixel comes from the picture: nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(0, 0);
  setAcceptDrops(true);
  // The pointer's moves count without a button held: they are the inspection's readout.
  setMouseTracking(true);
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

void QtViewWidget::FollowScreenScale(bool follow) {
  followScreenScale_ = follow;
  SetTextScale(follow ? devicePixelRatioF() : 1.0);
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
    if (followScreenScale_) SetTextScale(devicePixelRatioF());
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
    PaintPins(onScreen);
    return;
  }
  {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : event->region()) picturePainter_.Paint(painter, view_.Picture(), rect, ratio);
  }
  PaintPins(event->region());
}

QRect QtViewWidget::PinRect(const PinShown& pin) const {
  // A ring of 7 logical pixels about the pin's device pixel, its number beside it.
  constexpr int kRadius = 7;
  const qreal ratio = devicePixelRatioF();
  const QPoint centre(qRound((pin.point->x + 0.5) / ratio), qRound((pin.point->y + 0.5) / ratio));
  const int textWidth = fontMetrics().horizontalAdvance(QString::number(pin.number)) + 4;
  return QRect(centre.x() - kRadius - 2, centre.y() - kRadius - 2, 2 * kRadius + 6 + textWidth,
               2 * kRadius + 4 + fontMetrics().height() / 2);
}

void QtViewWidget::PaintPins(const QRegion& region) {
  if (pins_.empty()) return;
  QPainter painter(this);
  painter.setClipRegion(region);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const qreal ratio = devicePixelRatioF();
  for (const PinShown& pin : pins_) {
    if (!pin.point) continue;
    const QColor colour(static_cast<int>(pin.colour & 0xFF), static_cast<int>(pin.colour >> 8 & 0xFF),
                        static_cast<int>(pin.colour >> 16 & 0xFF));
    const QPointF centre((pin.point->x + 0.5) / ratio, (pin.point->y + 0.5) / ratio);
    // A white ring under the coloured one, so that the mark shows over dark and bright pixels.
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(centre, 6.0, 6.0);
    painter.setPen(QPen(colour, 2));
    painter.drawEllipse(centre, 6.0, 6.0);
    painter.drawPoint(centre);
    const QString number = QString::number(pin.number);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QPointF at = centre + QPointF(9, 4);
    painter.setPen(Qt::white);
    for (const QPointF& step : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) painter.drawText(at + step, number);
    painter.setPen(colour);
    painter.drawText(at, number);
  }
}

QImage QtViewWidget::GrabPicture() {
  std::vector<PinShown> pins;
  pins.swap(pins_);
  const QImage image = grab().toImage();
  pins.swap(pins_);
  return image;
}

void QtViewWidget::ShowPins(const std::vector<PinShown>& pins) {
  QRegion due;
  for (const PinShown& pin : pins_)
    if (pin.point) due += PinRect(pin);
  pins_ = pins;
  for (const PinShown& pin : pins_)
    if (pin.point) due += PinRect(pin);
  if (!due.isEmpty()) update(due);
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
  if (!holdClientSize_) SyncClientSize(true);
}

void QtViewWidget::HoldClientSize(bool hold) {
  holdClientSize_ = hold;
  if (!hold) SyncClientSize(false);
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

CPoint QtViewWidget::ClientCentre() const {
  const ClientPicture& picture = view_.Picture();
  return {picture.Width() / 2, picture.Height() / 2};
}

CPoint QtViewWidget::PinPoint() const { return pointer_.value_or(ClientCentre()); }

void QtViewWidget::Inspect(const InspectionEvent& event) {
  ++inspections_;
  {
    const RecordedEvent recorded = RecordedEvent::Inspection(event);
    view_.OnInspect(event);
  }
  emit HandlerFinished();
}

void QtViewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::MiddleButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  if (TakesInspectionInput()) dragStart_ = event->position();
}

void QtViewWidget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!TakesInspectionInput()) return;
  // A drag whose release went elsewhere (to a window that opened meanwhile) has ended.
  if (dragStart_ && !(event->buttons() & Qt::MiddleButton)) dragStart_.reset();
  if (dragStart_) return;  // the drag's pan comes whole at its release
  const CPoint point = DevicePoint(event->position(), devicePixelRatioF());
  if (lastMove_ == point) return;
  lastMove_ = point;
  pointer_ = point;
  Inspect({InspectionEvent::Kind::Move, point, 0, 0});
}

void QtViewWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (!TakesInspectionInput()) return;
  lastMove_.reset();
  Inspect({InspectionEvent::Kind::Leave, {}, 0, 0});
}

void QtViewWidget::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (!TakesInspectionInput()) return;
  // Away from the user zooms in, whichever way the system turns the reported angle.
  const int angle = event->inverted() ? -event->angleDelta().y() : event->angleDelta().y();
  wheelAngle_ += angle;
  const CPoint point = DevicePoint(event->position(), devicePixelRatioF());
  for (; wheelAngle_ >= kWheelStep; wheelAngle_ -= kWheelStep) Inspect({InspectionEvent::Kind::ZoomIn, point, 0, 0});
  for (; wheelAngle_ <= -kWheelStep; wheelAngle_ += kWheelStep) Inspect({InspectionEvent::Kind::ZoomOut, point, 0, 0});
}

std::optional<InspectionEvent> QtViewWidget::InspectionKey(const QKeyEvent& event) const {
  // Shift and the keypad are part of the keys' own characters; with Ctrl, Alt or Meta a key is
  // none of these.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  using Kind = InspectionEvent::Kind;
  const ClientPicture& picture = view_.Picture();
  // The arrows move the content opposite to the key: Right shows what lies to the right.
  const int quarterWidth = picture.Width() / 4;
  const int quarterHeight = picture.Height() / 4;
  switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return InspectionEvent{Kind::ZoomIn, ClientCentre(), 0, 0};
    case Qt::Key_Minus: return InspectionEvent{Kind::ZoomOut, ClientCentre(), 0, 0};
    case Qt::Key_Left: return InspectionEvent{Kind::Pan, {}, quarterWidth, 0};
    case Qt::Key_Right: return InspectionEvent{Kind::Pan, {}, -quarterWidth, 0};
    case Qt::Key_Up: return InspectionEvent{Kind::Pan, {}, 0, quarterHeight};
    case Qt::Key_Down: return InspectionEvent{Kind::Pan, {}, 0, -quarterHeight};
    case Qt::Key_Home: return InspectionEvent{Kind::Home, {}, 0, 0};
    case Qt::Key_P: return InspectionEvent{Kind::Pin, PinPoint(), 0, 0};
    default: return std::nullopt;
  }
}

void QtViewWidget::keyPressEvent(QKeyEvent* event) {
  const std::optional<InspectionEvent> inspection = InspectionKey(*event);
  if (!inspection) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  if (TakesInspectionInput()) Inspect(*inspection);
}

void QtViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  const CPoint point = DevicePoint(event->position(), devicePixelRatioF());
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    if (!dragStart_ || !TakesInspectionInput()) return;
    // The drag's whole way in device pixels, worked out in doubles: a replay may send it from
    // far outside the view.
    const qreal ratio = devicePixelRatioF();
    const QPointF start = *dragStart_;
    dragStart_.reset();
    const int dx = ClampToInt(DeviceCoordinate(event->position().x(), ratio) - DeviceCoordinate(start.x(), ratio));
    const int dy = ClampToInt(DeviceCoordinate(event->position().y(), ratio) - DeviceCoordinate(start.y(), ratio));
    Inspect({InspectionEvent::Kind::Pan, {}, dx, dy});
    return;
  }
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
