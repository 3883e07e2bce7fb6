// The spectral profile's dock beside the view: the profile's picture, shown one picture pixel to
// one device pixel as the view shows its own, and a Pin button that pins the profile where the
// pointer was last in the view.
#pragma once
#include <QDockWidget>
#include <QImage>

#include "platform/client_picture.h"

class QLabel;
class QPushButton;

namespace zandrel {

class QtProfileDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit QtProfileDock(QWidget* parent = nullptr);

  void ShowPicture(const ClientPicture& picture);
  // The size in device pixels of the picture shown; empty before the first.
  QSize PictureSize() const { return image_.size(); }
  QLabel* PictureLabel() const { return pictureLabel_; }
  QPushButton* PinButton() const { return pinButton_; }

 signals:
  void PinPressed();
  // The dock's close button was pressed; the dock stays until the window hides it.
  void CloseRequested();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The picture at the screen's scale of the moment.
  void ShowImage();

  QLabel* pictureLabel_ = nullptr;
  QPushButton* pinButton_ = nullptr;
  QImage image_;
};

}  // namespace zandrel
