#include "platform/headless/headless_session.h"

#include <map>

#include "platform/blank_page.h"
#include "platform/dialog.h"

namespace zandrel {
namespace {

// The controls of a dialog as plain values: texts of edit boxes, the checked radio buttons.
class HeadlessControls : public DialogControls {
 public:
  explicit HeadlessControls(const DialogTemplate& dialogTemplate) : template_(dialogTemplate) {}

  std::string GetText(int controlId) const override {
    const auto found = texts_.find(controlId);
    return found != texts_.end() ? found->second : std::string();
  }
  void SetText(int controlId, const std::string& text) override { texts_[controlId] = text; }
  int GetRadioIndex(int firstId) const override {
    const auto found = checked_.find(firstId);
    return found != checked_.end() ? found->second : -1;
  }
  void SetRadioIndex(int firstId, int index) override { checked_[firstId] = index; }

  // Checks one radio button, which unchecks the others of its group.
  void Check(int radioId) {
    const int first = template_.RadioGroupStart(radioId);
    const std::vector<int> group = template_.RadioGroup(first);
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i] == radioId) checked_[first] = static_cast<int>(i);
  }

 private:
  const DialogTemplate& template_;
  std::map<int, std::string> texts_;
  std::map<int, int> checked_;  // group start -> index of its checked button
};

std::string DialogName(int id) { return "dialog " + std::to_string(id); }

}  // namespace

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
  dialog.Open(controls);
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
  return IDOK;
}

void HeadlessSession::SetCursor(SystemCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  session_log::Cursor(cursor == SystemCursor::Wait);
}

unsigned HeadlessSession::TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) {
  (void)popup, (void)screenPoint;
  const unsigned choice = popupChoice_;
  popupChoice_ = 0;
  return choice;
}

bool HeadlessSession::PrintBlankPage(const std::string& documentTitle) {
  SessionAnswer answer = answers_.Take("the print dialog");
  const auto* file = std::get_if<FileAnswer>(&answer.value);
  if (file == nullptr)
    throw SessionError(answer.line, "answer '" + answer.kind + "' given, but the print dialog opened");
  if (!file->path) return false;
  if (!WriteBlankPdfPage(*file->path, documentTitle))
    throw SessionError(answer.line, "cannot write the printed page to " + *file->path, 1);
  return true;
}

void HeadlessSession::FinishEvent() {
  if (app_.View() != nullptr) View().RepaintInvalidated();
}

void HeadlessSession::Resize(int width, int height) {
  View().ResizeClient(width, height);
  FinishEvent();
}

void HeadlessSession::Expose(const CRect& rect) {
  FinishEvent();
  View().Repaint(rect);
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
  popupChoice_ = 0;
  FinishEvent();
}

void HeadlessSession::Click(CPoint client) {
  FinishEvent();
  View().OnLButtonUp(0, client);
  FinishEvent();
}

ClientPicture HeadlessSession::Screenshot() { return View().Picture(); }

}  // namespace zandrel
