/*
 * Runs the window system's file chooser and remembers the chosen path and its folder; a cancelled
 * choice changes neither.
 */
#include "platform/file_dialog.h"

#include <filesystem>

namespace zandrel {

CFileDialog::CFileDialog(FileChooserMode mode) : mode_(mode) {
  std::error_code error;
  folder_ = std::filesystem::current_path(error).string();
}

int CFileDialog::DoModal() {
  const std::optional<std::string> chosen = TheWindowSystem().RunTitledFileChooser(mode_, folder_, title_);
  if (!chosen) return IDCANCEL;
  std::filesystem::path path(*chosen);
  // With folder_ "/data/in", the answer "../a.ppm" becomes "/data/a.ppm", and the next choice
  // starts in "/data".
  if (path.is_relative()) path = std::filesystem::path(folder_) / path;
  path_ = path.lexically_normal().string();
  folder_ = path.lexically_normal().parent_path().string();
  return IDOK;
}

std::string CFileDialog::GetFileName() const { return std::filesystem::path(path_).filename().string(); }

}  // namespace zandrel
