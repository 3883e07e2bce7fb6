// The file chooser as the program uses it: one object may serve several choices, each of
// which starts in the folder of the file chosen before.
#pragma once
#include <string>

#include "platform/window_system.h"

namespace zandrel {

class CFileDialog {
 public:
  // Starts in the process's working folder.
  explicit CFileDialog(FileChooserMode mode);

  int DoModal();  // IDOK or IDCANCEL
  // The title of the choices that follow; empty for the chooser's own.
  void SetTitle(std::string title) { title_ = std::move(title); }
  // The full path of the chosen file, and its name without the folder.
  const std::string& GetPathName() const { return path_; }
  std::string GetFileName() const;
  const std::string& Folder() const { return folder_; }

 private:
  FileChooserMode mode_;
  std::string folder_;
  std::string path_;
  std::string title_;
};

}  // namespace zandrel
