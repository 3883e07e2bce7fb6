// The view's window: shows the client-area picture and nothing else, and hands the mouse, the
// context-menu key, files dropped on it and the inspection input (the pointer's moves, the wheel,
// the middle button's drag, the zoom, pan, Home and P keys) to the view's handlers. The client
// area is in device pixels: the picture is shown one picture pixel to one device pixel whatever
// the screen's scale, and clicks and the pointer arrive in device pixels.
#pragma once
#include <QPointF>
#include <QRegion>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/qt/qt_picture.h"
#include "platform/window.h"

namespace zandrel {

// The device-pixel length of a view length in logical pixels at a device pixel ratio, as
// Qt sizes a grab of the widget.
int DevicePixels(int logical, qreal devicePixelRatio);
// The logical length of the view whose device-pixel length is device; nothing when no
// logical length gives it at this ratio (odd lengths at ratio 2, for instance).
std::optional<int> LogicalPixelsFor(int device, qreal devicePixelRatio);
// A point of the view in logical coordinates as the device pixel that holds it; far outside
// any screen, the nearest point that an int holds.
CPoint DevicePoint(QPointF logical, qreal devicePixelRatio);

class QtViewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit QtViewWidget(CView& view, QWidget* parent = nullptr);

  CView& View() const { return view_; }
  // The client area at start-up, in logical pixels of the screen.
  QSize sizeHint() const override;
  // The client area's size in device pixels for a view of this logical size.
  QSize ClientSize(QSize logical) const;
  // Repaints the part of the view that the handlers drew into since the last call.
  void ShowChanges();
  // The window moved or the screens changed: paints what came onto a screen since it was left
  // unpainted there.
  void ShowUncovered();

  // Gives the view an inspection event, told to the recording around the handler.
  void Inspect(const InspectionEvent& event);
  // Where a pin goes: the pointer's last place in the view (kept once it has left, for the
  // profile's Pin button), or the client area's centre before the pointer was ever there.
  CPoint PinPoint() const;
  // The client area's centre, where the zoom keys zoom.
  CPoint ClientCentre() const;
  // How many inspection events the view has been given.
  unsigned InspectionCount() const { return inspections_; }
  // The pins' marks over the picture, drawn by the widget alone (not in the client-area picture,
  // which screenshots, exports and prints take): a ring in the pin's colour and its number.
  void ShowPins(const std::vector<PinShown>& pins);
  const std::vector<PinShown>& Pins() const { return pins_; }
  // The view as it paints itself, without the pins' marks: what the client-area picture shows.
  QImage GrabPicture();
  bool Replaying() const { return replaying_; }
  // The texts drawn in the view take the screen's scale (and follow it to another screen); off,
  // they stay at one device pixel per pixel of the font, as a session's.
  void FollowScreenScale(bool follow);
  // While held, the widget may change size without the client area following it (the window
  // makes room for the profile's dock); let go, the client area takes the widget's size if that
  // differs from its own, and is repainted blank then as after any resize.
  void HoldClientSize(bool hold);

  // While a replay runs, the inspection input comes from the replay alone: the real pointer,
  // resting where the window shows, would move over the view, leave it and come back as the
  // window shows, resizes and opens its modal windows.
  // A replay starts from no part-turned wheel and no drag.
  void SetReplaying(bool replaying) {
    replaying_ = replaying;
    wheelAngle_ = 0;
    dragStart_.reset();
  }
  // Marks the input sent while it lives as the replay's.
  class ReplayInput {
   public:
    explicit ReplayInput(QtViewWidget& widget) : widget_(widget) { ++widget_.replayInput_; }
    ~ReplayInput() { --widget_.replayInput_; }
    ReplayInput(const ReplayInput&) = delete;
    ReplayInput& operator=(const ReplayInput&) = delete;

   private:
    QtViewWidget& widget_;
  };

 signals:
  // A handler of the view has run: what it invalidated is due for its repaint.
  void HandlerFinished();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void RunDrop(const FileDrop& drop);
  bool TakesInspectionInput() const { return !replaying_ || replayInput_ > 0; }
  // The inspection event of a key: the zoom keys, the arrows, Home and P; nothing for others.
  std::optional<InspectionEvent> InspectionKey(const QKeyEvent& event) const;
  // Gives the view the client area of the widget's size at its device pixel ratio, blank as
  // after a repaint; evenIfSame false keeps a client area that has that size already.
  void SyncClientSize(bool evenIfSame);
  // The window's backing store as an image of Format_RGB32's layout when this paint goes to it
  // (not to a grab), with origin the view's top-left there in device pixels; else nothing.
  QImage* ScreenStore(QPoint& origin);
  // The part of the view that lies on a screen, in its logical coordinates.
  QRegion OnScreen() const;
  // Writes the picture into the store for the logical region, as PicturePainter paints it.
  void PaintIntoStore(QImage& store, QPoint origin, const QRegion& region);
  void PaintPins(const QRegion& region);
  // The logical rectangle a pin's mark covers.
  QRect PinRect(const PinShown& pin) const;

  CView& view_;
  PicturePainter picturePainter_;
  // What the store lacks of the picture: the part that was off every screen when due.
  QRegion unpainted_;
  bool holdClientSize_ = false;

  // The last move given to the view, forgotten when the pointer leaves: a move within the same
  // device pixel is no move.
  std::optional<CPoint> lastMove_;
  // The pointer's last place in the view, kept after it leaves.
  std::optional<CPoint> pointer_;
  // Where a middle-button drag started, in logical coordinates.
  std::optional<QPointF> dragStart_;
  // The wheel's turn not yet given as a zoom: one zoom per 120 units (a notch of 15 degrees).
  long long wheelAngle_ = 0;
  unsigned inspections_ = 0;
  std::vector<PinShown> pins_;
  bool replaying_ = false;
  bool followScreenScale_ = false;
  int replayInput_ = 0;
};

}  // namespace zandrel
