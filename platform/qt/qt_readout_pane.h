// A pane of the status bar's readout: the place under the pointer and the values there. It takes
// a share of the bar beside the message pane, up to a width of its own, whatever its text, so
// that the bar stays as it is while the pointer moves; a longer text is elided, and shown whole
// in the pane's tooltip.
#pragma once
#include <QLabel>

namespace zandrel {

class QtReadoutPane : public QLabel {
  Q_OBJECT

 public:
  // At most about this many characters wide.
  QtReadoutPane(int characters, QWidget* parent = nullptr);

  void SetReadout(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zandrel
