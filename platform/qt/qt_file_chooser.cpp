#include "platform/qt/qt_file_chooser.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

namespace zandrel {
namespace {

QString LocalPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString DefaultTitle(FileChooserMode mode) {
  return mode == FileChooserMode::Open ? QStringLiteral("Open") : QStringLiteral("Save As");
}

// Widens each column of the detail view to its title; gives the width of them all.
int WidenColumnsToTitles(QHeaderView& header) {
  int width = 0;
  for (int section = 0; section < header.count(); ++section) {
    if (header.sectionSize(section) < header.sectionSizeHint(section))
      header.resizeSection(section, header.sectionSizeHint(section));
    width += header.sectionSize(section);
  }
  return width;
}

}  // namespace

QtFileChooser::QtFileChooser(FileChooserMode mode, QWidget* owner) : QFileDialog(owner), mode_(mode) {
  // Qt's own chooser looks and behaves the same on every desktop, and a replay can answer it.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(mode == FileChooserMode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Any name is taken; a file that cannot be read is the loader's to report.
  setFileMode(QFileDialog::AnyFile);
  setViewMode(QFileDialog::Detail);
  SizeForColumns();
}

void QtFileChooser::SizeForColumns() {
  auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr || view->header() == nullptr) return;
  const int columns = WidenColumnsToTitles(*view->header());
  // The chooser at its own size hint shows the view at the view's size hint: the rest of its
  // width (side bar, frames, margins) stays, and the view widens to hold every column and its
  // scroll bar.
  const int besideTheView = std::max(sizeHint().width() - view->sizeHint().width(), 0);
  int width = besideTheView + columns + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
  if (const QScreen* screen = this->screen()) width = std::min(width, screen->availableGeometry().width());
  resize(std::max(width, sizeHint().width()), std::max(height(), sizeHint().height()));
}

std::optional<std::string> QtFileChooser::Choose(const std::string& folder, const std::string& title,
                                               const std::vector<FileFilter>& filters) {
  setWindowTitle(title.empty() ? DefaultTitle(mode_) : QString::fromStdString(title));
  // "GeoTIFF (*.tif *.tiff)"; without filters every file is listed, as File Open lists them.
  QStringList names;
  for (const FileFilter& filter : filters) {
    QStringList patterns;
    for (const std::string& pattern : filter.patterns) patterns << QString::fromStdString(pattern);
    names << QString::fromStdString(filter.name) + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
  }
  setNameFilters(names.isEmpty() ? QStringList{} : names);
  if (!names.isEmpty()) selectNameFilter(names.front());
  folder_ = folder;
  // The folder moves only when the program asks for another one, so the view, its scroll
  // position and the side bar stay as they were between choices in one folder.
  if (QFileInfo(directory().absolutePath()) != QFileInfo(LocalPath(folder))) setDirectory(LocalPath(folder));
  selectFile(QString());
  handed_.reset();
  std::optional<std::string> chosen;
  if (exec() != QDialog::Accepted) return chosen;
  if (handed_) return handed_;
  if (!selectedFiles().isEmpty())
    chosen = QFile::encodeName(QFileInfo(selectedFiles().front()).absoluteFilePath()).toStdString();
  return chosen;
}

void QtFileChooser::AcceptName(const std::string& name) {
  std::filesystem::path path(name);
  if (path.is_relative()) path = std::filesystem::path(folder_) / path;
  handed_ = path.lexically_normal().string();
  // The dialog's own accept would read the name as typed text (quotes as a list of names) and
  // would open a folder instead of taking it.
  QDialog::accept();
}

}  // namespace zandrel
