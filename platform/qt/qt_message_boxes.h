// The window's message boxes, one per icon and owner, kept for the whole run. A box built for
// each message would build its icon and its button's icon anew, and Qt's pixmap cache keeps
// the pixmaps of every icon it has drawn, under keys that no later icon asks for: memory would
// grow with every message.
#pragma once
#include <QMessageBox>
#include <QPointer>
#include <memory>
#include <vector>

namespace zandrel {

class QtMessageBoxes {
 public:
  QtMessageBoxes() = default;
  ~QtMessageBoxes();
  QtMessageBoxes(const QtMessageBoxes&) = delete;
  QtMessageBoxes& operator=(const QtMessageBoxes&) = delete;

  // The box with this icon and one OK button, owned by owner, or by no window when owner is
  // nullptr; set its caption and text before showing it.
  QMessageBox& Box(QMessageBox::Icon icon, QWidget* owner);

 private:
  struct Entry {
    QMessageBox::Icon icon;
    QPointer<QWidget> owner;  // null for the boxes without an owner
    QPointer<QMessageBox> box;  // owned boxes die with their owner
  };
  std::vector<Entry> entries_;
};

}  // namespace zandrel
