// The spectral profile's dock beside the view: the profile's picture, shown one picture pixel to
// one device pixel as the view shows its own; a Pin button that pins the profile where the
// pointer was last in the view; the list of pins, each in its colour and named by its map place,
// with buttons that remove the one chosen and all of them.
#pragma once
#include <QDockWidget>
#include <QImage>
#include <vector>

#include "platform/client_picture.h"
#include "platform/inspection.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace zandrel {

class QtProfileDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit QtProfileDock(QWidget* parent = nullptr);

  void ShowPicture(const ClientPicture& picture);
  void ShowPins(const std::vector<PinShown>& pins);
  // The size in device pixels of the picture shown; empty before the first.
  QSize PictureSize() const { return image_.size(); }
  QLabel* PictureLabel() const { return pictureLabel_; }
  QPushButton* PinButton() const { return pinButton_; }
  QPushButton* RemoveButton() const { return removeButton_; }
  QPushButton* ClearButton() const { return clearButton_; }
  QListWidget* PinList() const { return pinList_; }
  // Chooses the pin of this number in the list; false when it is not there.
  bool ChoosePin(int number);

 signals:
  void PinPressed();
  // Remove (the pin chosen in the list) or Clear (number 0: every pin).
  void UnpinPressed(int number);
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
  QPushButton* removeButton_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QListWidget* pinList_ = nullptr;
  QImage image_;
};

}  // namespace zandrel
