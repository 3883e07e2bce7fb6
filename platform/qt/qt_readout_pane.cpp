/*
 * Draws one line of text cut to the room there is, while the size hint remembers the widest text
 * so far.
 */
#include "platform/qt/qt_readout_pane.h"

#include <QPainter>
#include <algorithm>

namespace zandrel {

QtReadoutPane::QtReadoutPane(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void QtReadoutPane::SetReadout(const QString& text) {
  if (text == this->text()) return;
  setText(text);
  // The glyphs' ink may reach a little past the advance, which eliding counts: a few pixels more.
  constexpr int kSlack = 4;
  const int width = std::max(fontMetrics().horizontalAdvance(text), fontMetrics().boundingRect(text).width()) + kSlack;
  // Texts 80, 120 and 90 wide leave 120 here; the layout is asked to measure again only on growth.
  if (width > widest_) {
    widest_ = width;
    updateGeometry();
  }
}

QSize QtReadoutPane::sizeHint() const {
  const QMargins margins = contentsMargins();
  return {widest_ + margins.left() + margins.right() + 2 * margin(), QLabel::sizeHint().height()};
}

// A minimum width of zero lets the layout squeeze the pane below its hint.
QSize QtReadoutPane::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void QtReadoutPane::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setPen(palette().color(foregroundRole()));
  // Only the drawn copy is elided; text() stays whole for SetReadout's comparison.
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

}  // namespace zandrel
