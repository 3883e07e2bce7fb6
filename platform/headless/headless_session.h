// The headless backend: the client area is an in-memory picture and every modal UI takes its
// answer from the session script.
#pragma once
#include "platform/session.h"
#include "platform/window.h"
#include "platform/window_system.h"

namespace zandrel {

class HeadlessSession : public WindowSystem, public SessionDriver {
 public:
  explicit HeadlessSession(CWinApp& app) : app_(app) {}

  // WindowSystem
  std::optional<std::string> RunFileChooser(FileChooserMode mode, const std::string& folder) override;
  int RunDialog(CDialog& dialog) override;
  void ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void SetCursor(SystemCursor cursor) override;
  unsigned TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) override;
  bool PrintPicture(const std::string& documentTitle, const ClientPicture& picture) override;
  // Prints the report's line; the panes, the profile's picture and the clipboard have nowhere
  // to show.
  void ShowInspection(const InspectionReport& report) override;
  bool ProfileShown() const override { return profileShown_; }
  void ShowProfileDock(bool shown) override { profileShown_ = shown; }
  bool InformationShown() const override { return informationShown_; }
  void ShowInformationDock(bool shown) override { informationShown_ = shown; }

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
  SessionAnswers& Answers() override { return answers_; }

 private:
  CView& View() const { return *app_.View(); }
  // After every event the platform repaints what the event invalidated; before the first one it
  // carries out the repaint that start-up asked for, as a window does when it is first shown.
  void FinishEvent();

  CWinApp& app_;
  SessionAnswers answers_;
  SystemCursor cursor_ = SystemCursor::Arrow;
  unsigned popupChoice_ = 0;
  bool profileShown_ = false;
  bool informationShown_ = false;
};

}  // namespace zandrel
