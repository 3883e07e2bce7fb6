#include "platform/qt/qt_pixel_dock.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zandrel {
namespace {

QTableWidget* NewGrid(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->verticalHeader()->hide();
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setWordWrap(false);
  grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return grid;
}

// The grid's size: every column as wide as its widest text, every row shown.
void FitGrid(QTableWidget& grid) {
  grid.resizeColumnsToContents();
  grid.resizeRowsToContents();
  int width = 2 * grid.frameWidth();
  for (int c = 0; c < grid.columnCount(); ++c) width += grid.columnWidth(c);
  int height = 2 * grid.frameWidth() + grid.horizontalHeader()->height();
  for (int r = 0; r < grid.rowCount(); ++r) height += grid.rowHeight(r);
  grid.setFixedSize(width, height);
}

}  // namespace

QtPixelDock::QtPixelDock(QWidget* parent) : QDockWidget(QStringLiteral("Pixel Information"), parent) {
  setObjectName(QStringLiteral("pixelInformation"));
  setAllowedAreas(Qt::RightDockWidgetArea | Qt::LeftDockWidgetArea);
  setFeatures(QDockWidget::DockWidgetClosable);
  auto* contents = new QWidget(this);
  layout_ = new QVBoxLayout(contents);
  layout_->setSizeConstraint(QLayout::SetMinimumSize);
  layout_->addStretch(1);
  setWidget(contents);
}

void QtPixelDock::ShowTables(const std::vector<InformationTable>& tables) {
  // One title and grid per table, made as the tables come and then kept.
  while (grids_.size() < tables.size()) {
    auto* title = new QLabel(widget());
    auto* grid = NewGrid(widget());
    layout_->insertWidget(layout_->count() - 1, title);
    layout_->insertWidget(layout_->count() - 1, grid);
    titles_.push_back(title);
    grids_.push_back(grid);
  }
  for (std::size_t i = 0; i < grids_.size(); ++i) {
    const bool used = i < tables.size();
    titles_[i]->setVisible(used && !tables[i].title.empty());
    grids_[i]->setVisible(used);
    if (!used) continue;
    const InformationTable& table = tables[i];
    titles_[i]->setText(QString::fromStdString(table.title));
    QTableWidget& grid = *grids_[i];
    grid.setColumnCount(static_cast<int>(table.heads.size()));
    grid.setRowCount(static_cast<int>(table.rows.size()));
    QStringList heads;
    for (const std::string& head : table.heads) heads << QString::fromStdString(head);
    grid.setHorizontalHeaderLabels(heads);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
      for (std::size_t c = 0; c < table.rows[r].size() && c < table.heads.size(); ++c) {
        const QString text = QString::fromStdString(table.rows[r][c]);
        QTableWidgetItem* item = grid.item(static_cast<int>(r), static_cast<int>(c));
        if (item == nullptr) {
          item = new QTableWidgetItem(text);
          grid.setItem(static_cast<int>(r), static_cast<int>(c), item);
        } else if (item->text() != text) {
          item->setText(text);
        }
        // Numbers (and the missing ones' dashes) read right-aligned, names left.
        const bool number = !text.isEmpty() && (text[0].isDigit() || text[0] == QLatin1Char('-'));
        item->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      }
    FitGrid(grid);
  }
  // The dock keeps the width of its widest tables: it grows when a longer value comes, and does
  // not shrink back at the next, so that the window and the view keep still as the pointer moves.
  int widest = 0;
  for (std::size_t i = 0; i < grids_.size() && i < tables.size(); ++i) widest = std::max(widest, grids_[i]->width());
  const QMargins margins = layout_->contentsMargins();
  widest += margins.left() + margins.right();
  if (widest > widest_) {
    widest_ = widest;
    widget()->setMinimumWidth(widest_);
  }
}

void QtPixelDock::closeEvent(QCloseEvent* event) {
  event->ignore();
  emit CloseRequested();
}

}  // namespace zandrel
