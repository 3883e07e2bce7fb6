// The pixel information dock beside the view: every value of the place under the pointer and of
// the last pin, as the inspection's tables give them (inspect/readout_fields.h), each table a
// grid whose columns take the width of their longest text, so that no value is ever cut: the dock
// is as wide as its widest table.
#pragma once
#include <QDockWidget>
#include <vector>

#include "platform/inspection.h"

class QLabel;
class QTableWidget;
class QVBoxLayout;

namespace zandrel {

class QtPixelDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit QtPixelDock(QWidget* parent = nullptr);

  void ShowTables(const std::vector<InformationTable>& tables);
  // The grids shown, in order, and their titles.
  std::vector<QTableWidget*> Grids() const { return grids_; }
  std::vector<QLabel*> Titles() const { return titles_; }

 signals:
  // The dock's close button was pressed; the dock stays until the window hides it.
  void CloseRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QVBoxLayout* layout_ = nullptr;
  std::vector<QTableWidget*> grids_;
  std::vector<QLabel*> titles_;
  int widest_ = 0;  // the widest the tables have been, which the dock keeps
};

}  // namespace zandrel
