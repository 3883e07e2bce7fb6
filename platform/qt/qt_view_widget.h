// The view's window: shows the client-area picture and nothing else, and hands the mouse, the
// context-menu key and files dropped on it to the view's handlers.
#pragma once
#include <QWidget>

#include "platform/window.h"

namespace zandrel {

class QtViewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit QtViewWidget(CView& view, QWidget* parent = nullptr);

  CView& View() const { return view_; }
  // The client area at start-up.
  QSize sizeHint() const override { return {1004, 804}; }

 signals:
  // A handler of the view has run: what it invalidated is due for its repaint.
  void HandlerFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void RunDrop(const FileDrop& drop);

  CView& view_;
};

}  // namespace zandrel
