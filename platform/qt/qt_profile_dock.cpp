/*
 * Builds the dock's widgets once, then refills them as the profile picture and the pins change.
 * Each picture is converted to an RGB32 image that stays in the dock, so a change of screen scale
 * can show it again without a new one. A pin's number travels as its list row's user data, and the
 * buttons send it out in signals. A click removes no row here: the list changes when ShowPins is
 * called with the new pins.
 */
#include "platform/qt/qt_profile_dock.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_picture.h"

namespace zandrel {
namespace {

// A button whose keys stay with the view: no mnemonic, no focus.
QPushButton* ViewButton(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QIcon Swatch(COLORREF colour) {
  QPixmap pixmap(12, 12);
  // The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
  pixmap.fill(QColor(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF)));
  return QIcon(pixmap);
}

}  // namespace

QtProfileDock::QtProfileDock(QWidget* parent) : QDockWidget(QStringLiteral("Spectral Profile"), parent) {
  setObjectName(QStringLiteral("profile"));
  setAllowedAreas(Qt::RightDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetClosable);
  auto* contents = new QWidget(this);
  auto* layout = new QVBoxLayout(contents);
  pictureLabel_ = new QLabel(contents);
  pictureLabel_->setObjectName(QStringLiteral("profilePicture"));
  pictureLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pictureLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  pinButton_ = ViewButton(QStringLiteral("Pin"), QStringLiteral("pin"), contents);
  removeButton_ = ViewButton(QStringLiteral("Remove Pin"), QStringLiteral("removePin"), contents);
  clearButton_ = ViewButton(QStringLiteral("Clear Pins"), QStringLiteral("clearPins"), contents);
  pinList_ = new QListWidget(contents);
  pinList_->setObjectName(QStringLiteral("pins"));
  pinList_->setFocusPolicy(Qt::NoFocus);
  pinList_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Room for about six lines of text, however many pins there are; a longer list scrolls.
  pinList_->setFixedHeight(pinList_->fontMetrics().height() * 6);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pinButton_);
  buttons->addWidget(removeButton_);
  buttons->addWidget(clearButton_);
  buttons->addStretch(1);
  layout->addWidget(pictureLabel_);
  layout->addLayout(buttons);
  layout->addWidget(pinList_);
  layout->addStretch(1);
  setWidget(contents);
  // Starts with Remove and Clear disabled. It needs the list and both buttons to exist already.
  ShowPins({});
  connect(pinButton_, &QPushButton::clicked, this, &QtProfileDock::PinPressed);
  connect(clearButton_, &QPushButton::clicked, this, [this] { emit UnpinPressed(0); });
  connect(removeButton_, &QPushButton::clicked, this, [this] {
    // Null when no row is current; then nothing is sent.
    const QListWidgetItem* chosen = pinList_->currentItem();
    if (chosen != nullptr) emit UnpinPressed(chosen->data(Qt::UserRole).toInt());
  });
}

void QtProfileDock::ShowPicture(const ClientPicture& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y)
    PictureRowToRgb32(picture.Row(y), picture.Width(), reinterpret_cast<QRgb*>(image.scanLine(y)));
  // An empty picture gives a null image, for which ShowImage clears the label.
  image_ = std::move(image);
  ShowImage();
}

void QtProfileDock::ShowPins(const std::vector<PinShown>& pins) {
  // Deletes the old rows, and with them the user's choice, so each call ends with the last pin
  // chosen.
  pinList_->clear();
  for (const PinShown& pin : pins) {
    // Passing the list as parent appends the item and gives the list its ownership.
    auto* item = new QListWidgetItem(Swatch(pin.colour), QString::fromStdString(pin.name), pinList_);
    item->setData(Qt::UserRole, pin.number);
  }
  // The newest pin is the one Remove takes unless another is chosen.
  if (pinList_->count() > 0) pinList_->setCurrentRow(pinList_->count() - 1);
  removeButton_->setEnabled(!pins.empty());
  clearButton_->setEnabled(!pins.empty());
}

// Makes the pin's row current, which is what the Remove button reads; when the number is not
// found, the choice stays as it was.
bool QtProfileDock::ChoosePin(int number) {
  for (int row = 0; row < pinList_->count(); ++row)
    if (pinList_->item(row)->data(Qt::UserRole).toInt() == number) {
      pinList_->setCurrentRow(row);
      return true;
    }
  return false;
}

void QtProfileDock::ShowImage() {
  if (image_.isNull()) {
    pictureLabel_->clear();
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(image_);
  // At a ratio of 1.5 a picture 600 pixels wide takes 400 logical pixels, so nothing is rescaled.
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  pictureLabel_->setPixmap(pixmap);
}

bool QtProfileDock::event(QEvent* event) {
  // Moved to a screen of another scale: the picture keeps one pixel to one device pixel.
  if (event->type() == QEvent::ScreenChangeInternal) ShowImage();
  return QDockWidget::event(event);
}

void QtProfileDock::closeEvent(QCloseEvent* event) {
  // An accepted close would hide the dock at once.
  event->ignore();
  emit CloseRequested();
}

}  // namespace zandrel
