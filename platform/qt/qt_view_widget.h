// The view's window: shows the client-area picture and nothing else, and hands the mouse, the
// context-menu key and files dropped on it to the view's handlers. The client area is in device
// pixels: the picture is shown one picture pixel to one device pixel whatever the screen's scale,
// and clicks arrive in device pixels.
#pragma once
#include <QPointF>
#include <QRegion>
#include <QWidget>
#include <optional>

#include "platform/qt/qt_picture.h"
#include "platform/window.h"

namespace zandrel {

// The device-pixel length of a view length in logical pixels at a device pixel ratio, as
// Qt sizes a grab of the widget.
int DevicePixels(int logical, qreal devicePixelRatio);
// The logical length of the view whose device-pixel length is device; nothing when no
// logical length gives it at this ratio (odd lengths at ratio 2, for instance).
std::optional<int> LogicalPixelsFor(int device, qreal devicePixelRatio);
// A point of the view in logical coordinates as the device pixel that holds it.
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

 signals:
  // A handler of the view has run: what it invalidated is due for its repaint.
  void HandlerFinished();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void RunDrop(const FileDrop& drop);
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

  CView& view_;
  PicturePainter picturePainter_;
  // What the store lacks of the picture: the part that was off every screen when due.
  QRegion unpainted_;
};

}  // namespace zandrel
