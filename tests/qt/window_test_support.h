// Window tests: the program replaying a script in its real window under the display that the
// test run provides. The test process itself has one offscreen Qt application, made before the
// first test, for the tests that build the shell in-process.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/session_recording.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "tests/session_support.h"

class QWidget;

namespace zandrel {
class SessionRecording;
}

namespace zandrel::testing {

// Settings, home and Qt's runtime files of this process and of the programs it starts are inside
// folder, so the real home directory is never touched; started programs use the xcb platform.
void IsolateEnvironment(const TempFolder& folder);

// Writes the script into folder as session.txt and runs `zandrel ARGS --replay session.txt
// --exit` there on the xcb platform. Fails the test when there is no display.
SessionRun RunReplay(const TempFolder& folder, const std::string& script, const std::vector<std::string>& args = {});

// Writes scene/band1.raw .. scene/band7.raw into folder: `rows` rows of 2048 samples each, which the
// loader takes as the top of the plane; sample(k, row, column) gives band k's samples.
void WriteShortBands(const TempFolder& folder, int rows, const std::function<std::uint8_t(int, int, int)>& sample);

// Runs action once on the top modal widget as soon as isWanted accepts it. After five seconds
// without one the test fails and the modal widget is closed, so nothing hangs.
void WhenModal(std::function<bool(QWidget*)> isWanted, std::function<void(QWidget*)> action);

// The window system of a shell built in-process, installed for the object's lifetime: file
// choosers and dialogs are cancelled, message boxes closed with their text kept, and popup
// menus recorded and answered with popupChoice (0: dismissed), which goes to recording when set.
class FakeWindowSystem : public WindowSystem {
 public:
  FakeWindowSystem();
  ~FakeWindowSystem() override;
  FakeWindowSystem(const FakeWindowSystem&) = delete;
  FakeWindowSystem& operator=(const FakeWindowSystem&) = delete;

  std::optional<std::string> RunFileChooser(FileChooserMode, const std::string&) override { return std::nullopt; }
  int RunDialog(CDialog&) override { return IDCANCEL; }
  void ReportValidationFailure(CDialog&, const std::string&, int) override {}
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void SetCursor(SystemCursor) override {}
  unsigned TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) override;
  bool PrintPicture(const std::string&, const ClientPicture&) override { return false; }

  struct Popup {
    std::string text;
    CPoint point;
  };
  std::vector<Popup> popups;
  std::vector<std::string> messages;
  unsigned popupChoice = 0;
  SessionRecording* recording = nullptr;
};

// A recording that takes every call and keeps nothing: a test's recording overrides only the
// calls it looks at.
class IgnoringRecording : public SessionRecording {
 public:
  void BeginMenuCommand(unsigned) override {}
  void BeginKey(const std::string&, unsigned) override {}
  void BeginPopup(CPoint) override {}
  void PopupChosen(unsigned) override {}
  void BeginClick(CPoint) override {}
  void BeginDrop(const FileDrop&) override {}
  void EndEvent() override {}
  void ClientResized(int, int) override {}
  void FileChosen(const std::optional<std::string>&) override {}
  void PrintedOnPrinter(const std::string&) override {}
  void DialogButton(const CDialog&, const DialogControls&, int) override {}
  void DialogRefused(const CDialog&) override {}
  void DialogEnded(const CDialog&) override {}
};

// An inspection event as text, for comparisons and messages: "Pan (0, 0) by (-100, 0)".
std::string Describe(const InspectionEvent& event);

// A view that keeps what reaches it, in order: inspection events as Describe writes them,
// "click X Y" for left-button releases and "popup X Y" for the context menu. Its check marks
// are the commands in checked; a command in handled runs onCommand.
class InspectedView : public CView {
 public:
  void OnInspect(const InspectionEvent& event) override;
  void OnLButtonUp(unsigned flags, CPoint point) override;
  void OnContextMenu(CPoint screenPoint) override;
  bool IsCommandChecked(unsigned id) const override { return checked.contains(id); }

  std::vector<InspectionEvent> events;
  std::vector<std::string> log;
  std::set<unsigned> checked;
  std::set<unsigned> handled;
  std::function<void(unsigned)> onCommand;
  // Called in each inspection handler, after the event is kept.
  std::function<void(const InspectionEvent&)> onInspect;

 protected:
  bool OnViewCommand(unsigned id, CommandAction action) override;
};

}  // namespace zandrel::testing
