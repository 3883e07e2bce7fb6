// The view's window: shows the client-area picture and nothing else, and hands the mouse, the
// context-menu key and files dropped on it to the view's handlers. The client area is in device
// pixels: the picture is shown one picture pixel to one device pixel whatever the screen's scale,
// and clicks arrive in device pixels.
#pragma once
#include <QPointF>
#include <QWidget>
#include <optional>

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

  CView& view_;
};

}  // namespace zandrel
