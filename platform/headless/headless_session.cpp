/*
 * Plays a session without a display. Scripted events go to the main frame or the view, and a file
 * chooser, dialog, question box or print request that opens on the way takes the next answer from
 * answers_. An answer of the wrong kind ends the call with a SessionError carrying that answer's
 * line. Repaints are explicit: FinishEvent runs after each event, and before most of them too, so
 * that one event's invalidation is painted before the next begins.
 */
#include "platform/headless/headless_session.h"

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/dialog.h"
#include "platform/printed_page.h"
#include "platform/value_controls.h"

namespace zandrel {
namespace {

// A dialog's controls as plain values; checking a radio button unchecks the rest of its group.
class HeadlessControls : public ValueControls {
 public:
  explicit HeadlessControls(const DialogTemplate& dialogTemplate) : template_(dialogTemplate) {}

  // A group's state is one index stored under the id of its first button, so storing a new index
  // unchecks the old button. In a group 10, 11, 12, checking 12 sets radios[10] to 2.
  void Check(int radioId) {
    const int first = template_.RadioGroupStart(radioId);
    const std::vector<int> group = template_.RadioGroup(first);
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i] == radioId) radios[first] = static_cast<int>(i);
  }

 private:
  const DialogTemplate& template_;
};

std::string DialogName(int id) { return "dialog " + std::to_string(id); }

}  // namespace

// The folder has no effect here, and an answer without a path is handed back as it is.
std::optional<std::string> HeadlessSession::RunFileChooser(FileChooserMode mode, const std::string& folder) {
  (void)folder;
  const std::string what = mode == FileChooserMode::Open ? "a file chooser" : "a save-as chooser";
  SessionAnswer answer = answers_.Take(what);
  const auto* file = std::get_if<FileAnswer>(&answer.value);
  if (file == nullptr) throw SessionError(answer.line, "answer '" + answer.kind + "' given, but " + what + " opened");
  return file->path;
}

int HeadlessSession::RunDialog(CDialog& dialog) {
  const int id = dialog.Template().id;
  HeadlessControls controls(dialog.Template());
  // Open copies the dialog's members into the controls, so it has to come before the scripted
  // values, which it would otherwise overwrite.
  dialog.Open(controls);
  // One answer may not be enough: a dialog still open after OK takes another. The controls outlive
  // each round, so a later answer needs to give only the values that change.
  while (!dialog.HasEnded()) {
    SessionAnswer answer = answers_.Take(DialogName(id));
    const auto* reply = std::get_if<DialogAnswer>(&answer.value);
    if (reply == nullptr || reply->dialogId != id)
      throw SessionError(answer.line, "answer '" + answer.kind + "' given, but " + DialogName(id) + " opened");
    for (const auto& [control, text] : reply->texts) controls.SetText(control, text);
    for (int radio : reply->radios) controls.Check(radio);
    if (reply->ok) {
      dialog.PressButton(IDOK);
    } else {
      dialog.Cancel();
    }
  }
  return dialog.Result();
}

void HeadlessSession::ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) {
  (void)controlId;
  session_log::Refused(dialog.Template().id, message);
}

int HeadlessSession::ShowMessageBox(const MessageBoxRequest& request) {
  session_log::Message(request.text, request.caption, request.style);
  // Only a yes/no box uses up an answer; any other is logged and returns IDOK at once. The mask
  // keeps other style flags from hiding a question.
  if ((request.style & MB_TYPEMASK) != MB_YESNO) return IDOK;
  // A question takes its answer from the script.
  const std::string what = "a message box asking a question";
  SessionAnswer answer = answers_.Take(what);
  const auto* reply = std::get_if<ReplyAnswer>(&answer.value);
  if (reply == nullptr) throw SessionError(answer.line, "answer '" + answer.kind + "' given, but " + what + " opened");
  return reply->yes ? IDYES : IDNO;
}

void HeadlessSession::SetCursor(SystemCursor cursor) {
  // Only changes are logged. The cursor starts as Arrow, so setting Arrow first logs nothing.
  if (cursor == cursor_) return;
  cursor_ = cursor;
  session_log::Cursor(cursor == SystemCursor::Wait);
}

unsigned HeadlessSession::TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) {
  (void)popup, (void)screenPoint;
  // The choice serves one menu: a second menu within the same event gets 0.
  const unsigned choice = popupChoice_;
  popupChoice_ = 0;
  return choice;
}

bool HeadlessSession::PrintPicture(const std::string& documentTitle, const ClientPicture& picture) {
  SessionAnswer answer = answers_.Take("the print dialog");
  const auto* file = std::get_if<FileAnswer>(&answer.value);
  if (file == nullptr)
    throw SessionError(answer.line, "answer '" + answer.kind + "' given, but the print dialog opened");
  if (!file->path) return false;
  // Unlike a mismatched answer, a failed write carries kExitRetry, since the same script may
  // succeed later.
  if (!WritePicturePdf(*file->path, documentTitle, picture))
    throw SessionError(answer.line, "cannot write the printed page to " + MessageExcerpt(*file->path) + ": " +
                                        WriteFailureReason(errno), kExitRetry);
  return true;
}

void HeadlessSession::ShowInspection(const InspectionReport& report) {
  if (!report.line.empty()) session_log::Line(report.line);
}

void HeadlessSession::FinishEvent() {
  // Without a view there is nothing to repaint, and View() would dereference null.
  if (app_.View() != nullptr) View().RepaintInvalidated();
}

void HeadlessSession::Resize(int width, int height) {
  // No FinishEvent comes first, so areas already invalidated are still pending when the size
  // changes.
  View().ResizeClient(width, height);
  FinishEvent();
}

void HeadlessSession::Expose(const CRect& rect) {
  FinishEvent();
  View().Expose(rect);
  FinishEvent();
}

void HeadlessSession::Command(unsigned id) {
  FinishEvent();
  app_.MainFrame()->OnCmdMsg(id, CommandAction::Run);
  FinishEvent();
}

void HeadlessSession::Key(const std::string& key, unsigned command) {
  (void)key;
  Command(command);
}

void HeadlessSession::Popup(CPoint client, unsigned command) {
  // The headless window's client area starts at the screen's origin.
  FinishEvent();
  popupChoice_ = command;
  View().OnContextMenu(client);
  // Drops a choice that no menu took, so that it cannot answer a menu opened by a later event.
  popupChoice_ = 0;
  FinishEvent();
}

void HeadlessSession::Click(CPoint client) {
  FinishEvent();
  View().OnLButtonUp(0, client);
  FinishEvent();
}

void HeadlessSession::DropFiles(const FileDrop& drop) {
  FinishEvent();
  View().OnDropFiles(drop);
  FinishEvent();
}

void HeadlessSession::Inspect(const InspectionEvent& event) {
  FinishEvent();
  View().OnInspect(event);
  FinishEvent();
}

ClientPicture HeadlessSession::Screenshot() { return View().Picture(); }

}  // namespace zandrel
