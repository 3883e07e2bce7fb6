// What the window tells a session recording as the user works: each event from its start to
// the end of its handlers, the answers given to the modal UI it opened meanwhile, and the
// client size. Nothing is told while no recording is installed.
#pragma once
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "platform/file_drop.h"
#include "platform/inspection.h"

namespace zandrel {

class CDialog;
class DialogControls;

class SessionRecording {
 public:
  virtual ~SessionRecording() = default;

  // Each Begin... is followed by EndEvent once the event's handlers have returned.
  virtual void BeginMenuCommand(unsigned command) = 0;
  virtual void BeginKey(const std::string& key, unsigned command) = 0;
  // A right-button release at a client point, or (-1, -1) for the keyboard's menu key; the
  // popup's choice follows, 0 when it was dismissed.
  virtual void BeginPopup(CPoint client) = 0;
  virtual void PopupChosen(unsigned command) = 0;
  virtual void BeginClick(CPoint client) = 0;
  virtual void BeginDrop(const FileDrop& drop) = 0;
  // An inspection input; pointer moves are told as they come and kept to the last before the
  // next event.
  virtual void BeginInspection(const InspectionEvent& event) { (void)event; }
  virtual void EndEvent() = 0;

  // The client area has become width x height.
  virtual void ClientResized(int width, int height) = 0;

  // A file chooser, or the print dialog printing to a file, gave this path; nothing for a cancel.
  virtual void FileChosen(const std::optional<std::string>& path) = 0;
  // The print dialog printed on a printer rather than to a file.
  virtual void PrintedOnPrinter(const std::string& printer) = 0;
  // A push button of an open dialog, or Esc and the close box as IDCANCEL, is about to act;
  // controls hold what the user entered.
  virtual void DialogButton(const CDialog& dialog, const DialogControls& controls, int button) = 0;
  // A message box that asked a question was answered.
  virtual void BoxAnswered(bool yes) { (void)yes; }
  // The dialog refused the values of its last OK and stays open.
  virtual void DialogRefused(const CDialog& dialog) = 0;
  virtual void DialogEnded(const CDialog& dialog) = 0;
};

// The recording of the process, or nullptr when the session is not recorded.
SessionRecording* TheSessionRecording();
void InstallSessionRecording(SessionRecording* recording);

// Tells the installed recording of one event: its start now, its end when this goes.
class RecordedEvent {
 public:
  static RecordedEvent MenuCommand(unsigned command);
  static RecordedEvent Key(const std::string& key, unsigned command);
  static RecordedEvent Popup(CPoint client);
  static RecordedEvent Click(CPoint client);
  static RecordedEvent Drop(const FileDrop& drop);
  static RecordedEvent Inspection(const InspectionEvent& event);
  ~RecordedEvent();
  RecordedEvent(const RecordedEvent&) = delete;
  RecordedEvent& operator=(const RecordedEvent&) = delete;

 private:
  explicit RecordedEvent(SessionRecording* recording) : recording_(recording) {}
  SessionRecording* recording_;
};

}  // namespace zandrel
