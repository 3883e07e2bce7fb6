/*
 * Finds or creates one reusable box per icon and owner, and deletes those without an owner.
 */
#include "platform/qt/qt_message_boxes.h"

namespace zandrel {

QtMessageBoxes::~QtMessageBoxes() {
  // A destroyed owner took its box along, leaving a null pointer to delete.
  for (Entry& entry : entries_)
    if (entry.owner.isNull()) delete entry.box.data();
}

QMessageBox& QtMessageBoxes::Box(QMessageBox::Icon icon, QWidget* owner) {
  for (Entry& entry : entries_)
    if (entry.icon == icon && entry.owner.data() == owner && !entry.box.isNull()) return *entry.box;
  auto* box = new QMessageBox(icon, QString(), QString(), QMessageBox::Ok, owner);
  box->setTextFormat(Qt::PlainText);
  entries_.push_back({icon, owner, box});
  return *box;
}

}  // namespace zandrel
