// `--script FILE --bands B1 ... B7`: one session run over other band files. The k-th accepted
// choice of each File Open takes Bk in place of the script's path; cancels stay cancels, and
// every other chooser keeps the script's answers.
#pragma once
#include <string>
#include <vector>

#include "platform/session.h"
#include "platform/window_system.h"

namespace zandrel {

// Stands between a session's events and its window system, both carried out by the backend.
class BandFileChoices : public WindowSystem, public SessionDriver {
 public:
  // bands holds seven paths, taken as they stand: make relative ones absolute first, since a
  // File Open takes a relative path in the folder of the choice before.
  BandFileChoices(WindowSystem& windowSystem, SessionDriver& driver, std::vector<std::string> bands);

  // WindowSystem
  std::optional<std::string> RunFileChooser(FileChooserMode mode, const std::string& folder) override;
  // Choosers other than File Open's keep the script's answers.
  std::optional<std::string> RunFilteredFileChooser(FileChooserMode mode, const std::string& folder,
                                                    const std::string& title,
                                                    const std::vector<FileFilter>& filters) override;
  void RunWithProgress(const std::string& text, const std::function<void()>& work,
                       const std::function<double()>& fraction, const std::function<void()>& cancel) override;
  void SetStatusText(const std::string& text) override;
  int RunDialog(CDialog& dialog) override;
  void ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void SetCursor(SystemCursor cursor) override;
  unsigned TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) override;
  bool PrintPicture(const std::string& documentTitle, const ClientPicture& picture) override;
  void ShowInspection(const InspectionReport& report) override;
  bool ProfileShown() const override;
  void ShowProfileDock(bool shown) override;

  // SessionDriver
  void Resize(int width, int height) override;
  void Expose(const CRect& rect) override;
  void Command(unsigned id) override;
  void Key(const std::string& key, unsigned command) override;
  void Popup(CPoint client, unsigned command) override;
  void Click(CPoint client) override;
  void DropFiles(const FileDrop& drop) override;
  void Inspect(const InspectionEvent& event) override;
  ClientPicture Screenshot() override;
  SessionAnswers& Answers() override;

 private:
  // Each event tells whether it is a File Open, which starts again at the first band file.
  void StartEvent(unsigned command);

  WindowSystem& windowSystem_;
  SessionDriver& driver_;
  std::vector<std::string> bands_;
  bool inFileOpen_ = false;
  std::size_t accepted_ = 0;
};

}  // namespace zandrel
