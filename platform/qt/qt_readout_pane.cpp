#include "platform/qt/qt_readout_pane.h"

#include <QPainter>

namespace zandrel {

QtReadoutPane::QtReadoutPane(int characters, QWidget* parent) : QLabel(parent) {
  // The text's length has no say in the pane's width: the bar shares itself out by stretch.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setMinimumWidth(0);
  // Readouts are mostly digits, which are wider than the font's average character.
  setMaximumWidth(characters * fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

void QtReadoutPane::SetReadout(const QString& text) {
  setText(text);
  setToolTip(text);
}

void QtReadoutPane::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

}  // namespace zandrel
