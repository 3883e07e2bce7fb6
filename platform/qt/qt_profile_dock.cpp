#include "platform/qt/qt_profile_dock.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_picture.h"

namespace zandrel {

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
  // No mnemonic: the button adds no key to the window's.
  pinButton_ = new QPushButton(QStringLiteral("Pin"), contents);
  pinButton_->setObjectName(QStringLiteral("pin"));
  // The keys of the inspection stay with the view.
  pinButton_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(pictureLabel_);
  layout->addWidget(pinButton_, 0, Qt::AlignLeft);
  layout->addStretch(1);
  setWidget(contents);
  connect(pinButton_, &QPushButton::clicked, this, &QtProfileDock::PinPressed);
}

void QtProfileDock::ShowPicture(const ClientPicture& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y)
    PictureRowToRgb32(picture.Row(y), picture.Width(), reinterpret_cast<QRgb*>(image.scanLine(y)));
  image_ = std::move(image);
  ShowImage();
}

void QtProfileDock::ShowImage() {
  if (image_.isNull()) {
    pictureLabel_->clear();
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(image_);
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  pictureLabel_->setPixmap(pixmap);
}

bool QtProfileDock::event(QEvent* event) {
  // Moved to a screen of another scale: the picture keeps one pixel to one device pixel.
  if (event->type() == QEvent::ScreenChangeInternal) ShowImage();
  return QDockWidget::event(event);
}

void QtProfileDock::closeEvent(QCloseEvent* event) {
  event->ignore();
  emit CloseRequested();
}

}  // namespace zandrel
