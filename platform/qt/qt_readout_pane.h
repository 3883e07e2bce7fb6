// A pane of the status bar's readout: the short form of the place under the pointer and of the
// values there. It asks for the width of the longest text it has shown, so that the bar keeps
// still while the pointer moves and the pane grows only when a longer text comes; where the bar
// lacks that room (a narrow window, a long message of the program beside it) the pane takes what
// is left and elides its text.
#pragma once
#include <QLabel>

namespace zandrel {

class QtReadoutPane : public QLabel {
  Q_OBJECT

 public:
  explicit QtReadoutPane(QWidget* parent = nullptr);

  void SetReadout(const QString& text);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int widest_ = 0;  // the longest text's width so far
};

}  // namespace zandrel
