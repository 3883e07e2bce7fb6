// Qt's own file chooser, one per kind, kept for the whole run: the choices of a File Open (and
// all later ones) reuse it, so it keeps its folder, its size and its view between them, and
// nothing is built again for each choice.
#pragma once
#include <QFileDialog>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace zandrel {

class QtFileChooser : public QFileDialog {
 public:
  QtFileChooser(FileChooserMode mode, QWidget* owner);

  // Runs the chooser modally in folder with the title (empty: "Open" or "Save As"); gives the
  // full path of the chosen file, or nothing when the user cancels.
  std::optional<std::string> Choose(const std::string& folder, const std::string& title,
                                    const std::vector<FileFilter>& filters = {});
  // Accepts the chooser with this name as it stands: one name, never read as typed text, so a
  // name with quotes, blanks or a folder's name is taken exactly. A relative name is taken in
  // the chooser's folder.
  void AcceptName(const std::string& name);

 private:
  // Wide enough for the detail view's columns beside the side bar.
  void SizeForColumns();

  FileChooserMode mode_;
  std::string folder_;
  std::optional<std::string> handed_;
};

}  // namespace zandrel
