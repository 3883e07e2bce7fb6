#include "session/session_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "session/session_script.h"
#include "platform/atomic_file.h"
#include "platform/client_picture.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "res/resource_ids.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "scene/mask_list.h"
#include "scene/scene_request.h"
#include "scene/spectral_index_source.h"

namespace zandrel {
namespace {

// Every script starts with this client area.
constexpr int kScriptStartWidth = 1004;
constexpr int kScriptStartHeight = 804;

std::string JoinPath(const std::vector<std::string>& segments) {
  std::string path;
  for (const std::string& segment : segments) path += (path.empty() ? "" : " > ") + segment;
  return path;
}

// The line as the script reader takes it; nothing when it is not one well-formed line.
std::optional<ScriptLine> ReadBack(const std::string& line) {
  ParsedScript parsed = ParseSessionScript(line);
  if (parsed.error || parsed.lines.size() != 1) return std::nullopt;
  return std::move(parsed.lines[0]);
}

// The commands that have a word of their own. A view setting (ViewSettingWords) is written as
// the state it ends in: its word, then "on" or "off" once the handler has returned.
std::optional<std::string> OwnWordLine(unsigned command) {
  if (const char* setting = ViewSettingWordOf(command)) return setting;
  switch (command) {
    case ID_VIEW_RESTRETCH: return "restretch";
    case ID_EDIT_COPY: return "copy";
    default: return std::nullopt;
  }
}

bool FrameChecked(unsigned command) {
  const CWinApp* app = AfxGetApp();
  const CFrameWnd* frame = app != nullptr ? app->MainFrame() : nullptr;
  return frame != nullptr && frame->IsCommandChecked(command);
}

bool ReadsAs(const std::string& line, ScriptLine::Kind kind, unsigned command) {
  const std::optional<ScriptLine> read = ReadBack(line);
  return read && read->kind == kind && read->command == command;
}

// A command of the menu bar by its path; by its number when no path reads back as it.
std::string CommandLine(unsigned command) {
  if (std::optional<std::string> own = OwnWordLine(command)) return *own;
  const std::vector<std::string> path = FindMenuPath(LoadMenu(IDR_MAINFRAME), command);
  if (!path.empty()) {
    const std::string line = "command " + session_log::Quote(JoinPath(path));
    if (ReadsAs(line, ScriptLine::Kind::Command, command)) return line;
  }
  return "command " + std::to_string(command);
}

std::string KeyLine(const std::string& key, unsigned command) {
  if (std::optional<std::string> own = OwnWordLine(command)) return *own;
  const std::string line = "key " + ScriptWord(key);
  return ReadsAs(line, ScriptLine::Kind::Key, command) ? line : CommandLine(command);
}

std::string PopupLine(CPoint client, unsigned command) {
  if (std::optional<std::string> own = OwnWordLine(command)) return *own;
  const std::vector<std::string> path = FindMenuPath(LoadMenu(IDR_POPUP).children.front(), command);
  const std::string line = "popup " + std::to_string(client.x) + " " + std::to_string(client.y) + " " +
                           session_log::Quote(JoinPath(path));
  return !path.empty() && ReadsAs(line, ScriptLine::Kind::Popup, command) ? line : CommandLine(command);
}

// What the user entered when pressing OK: the text of every edit box and combo box and the
// checked button of every radio group, in template order.
DialogAnswer Snapshot(const DialogTemplate& dialogTemplate, const DialogControls& controls) {
  DialogAnswer answer;
  answer.dialogId = dialogTemplate.id;
  answer.ok = true;
  for (const DialogControlTemplate& control : dialogTemplate.controls) {
    if (control.HoldsText() && control.id >= 0) {
      answer.texts.emplace_back(control.id, controls.GetText(control.id));
    } else if (control.kind == ControlKind::AutoRadio && dialogTemplate.RadioGroupStart(control.id) == control.id) {
      const std::vector<int> group = dialogTemplate.RadioGroup(control.id);
      const int index = controls.GetRadioIndex(control.id);
      if (index >= 0 && index < static_cast<int>(group.size())) answer.radios.push_back(group[index]);
    }
  }
  return answer;
}

std::string TextOf(const DialogAnswer& answer, int controlId) {
  for (const auto& [id, text] : answer.texts)
    if (id == controlId) return text;
  return {};
}

// The number of the button checked in the group of seven starting at first, or "none".
std::string CheckedNumber(const DialogAnswer& answer, int first) {
  for (int radio : answer.radios)
    if (radio >= first && radio < first + 7) return std::to_string(radio - first + 1);
  return "none";
}

// The short form of an answer to the program's dialogs; empty for other dialogs.
std::string ShortForm(const DialogAnswer& answer) {
  const auto cancelOr = [&](const char* word, const std::string& values) {
    return std::string(word) + " " + (answer.ok ? values : std::string("cancel"));
  };
  switch (answer.dialogId) {
    case IDD_CHOOSE_CHANNEL_DLG: return cancelOr("band", CheckedNumber(answer, IDC_BAND1));
    case IDD_SLICE_SIZE_VAL_DLG:
      return cancelOr("slice", ScriptWord(TextOf(answer, IDC_SLICE_SIZE)) + " " + ScriptWord(TextOf(answer, IDC_SLICE_VALUE)));
    case IDD_SLICE_NUM_DLG: return cancelOr("slices", ScriptWord(TextOf(answer, IDC_SLICE_COUNT)));
    case IDD_C_INSERT_N: return cancelOr("n", ScriptWord(TextOf(answer, IDC_N)));
    case IDD_COLOR_CHANNELS:
      return cancelOr("channels", CheckedNumber(answer, IDC_RED_BAND1) + " " + CheckedNumber(answer, IDC_GREEN_BAND1) + " " +
                                      CheckedNumber(answer, IDC_BLUE_BAND1));
    default: return {};
  }
}

// `dialog ID CTRL=TEXT ... RADIO ... ok`, or `dialog ID cancel`.
std::string DialogForm(const DialogAnswer& answer) {
  std::string line = "dialog " + std::to_string(answer.dialogId);
  if (!answer.ok) return line + " cancel";
  for (const auto& [id, text] : answer.texts) line += " " + std::to_string(id) + "=" + ScriptWord(text);
  for (int radio : answer.radios) line += " " + std::to_string(radio);
  return line + " ok";
}

// Whether the answer line gives the dialog exactly these texts, radio buttons and button.
bool AnswersAs(const std::string& line, const DialogAnswer& answer) {
  const std::optional<ScriptLine> read = ReadBack(line);
  if (!read || read->kind != ScriptLine::Kind::Answer) return false;
  const auto* reply = std::get_if<DialogAnswer>(&read->answer.value);
  if (reply == nullptr || reply->dialogId != answer.dialogId || reply->ok != answer.ok) return false;
  return !answer.ok || (reply->texts == answer.texts && reply->radios == answer.radios);
}

// The short form unless a refusal happened in the dialog or the short form says something else.
std::string AnswerLine(const DialogAnswer& answer, bool refused) {
  if (!refused) {
    const std::string line = ShortForm(answer);
    if (!line.empty() && AnswersAs(line, answer)) return line;
  }
  return DialogForm(answer);
}

// The line of a dialog's one accepted answer together with the command that opened it, where the
// dialog has such a line (`index NAME|EXPR [scale=LOW,HIGH]`, `mask LIST on|off`) and it reads
// back as the same answer and command; empty otherwise.
std::string OwnAnswerLine(const DialogAnswer& answer) {
  std::string line;
  unsigned command = 0;
  if (answer.dialogId == IDD_SPECTRAL_INDEX) {
    command = ID_SPECTRAL_INDEX;
    const std::string expression = TextOf(answer, IDC_INDEX_EXPRESSION);
    // An expression that reads like a scale is quoted, as quoted words are never one.
    line = "index " + (expression.starts_with("scale=") ? session_log::Quote(expression) : ScriptWord(expression));
    const std::string scale = TextOf(answer, IDC_INDEX_SCALE);
    if (scale != IndexScaleText(IndexScale{})) line += " " + ScriptWord("scale=" + scale);
  } else if (answer.dialogId == IDD_MASK) {
    command = ID_VIEW_MASK;
    const bool on = std::find(answer.radios.begin(), answer.radios.end(), IDC_MASK_ON) != answer.radios.end();
    line = "mask " + ScriptWord(TextOf(answer, IDC_MASK_FLAGS)) + (on ? " on" : " off");
  } else {
    return {};
  }
  const std::optional<ScriptLine> read = ReadBack(line);
  if (!read || read->kind != ScriptLine::Kind::AnsweredCommand || read->command != command) return {};
  const auto* reply = std::get_if<DialogAnswer>(&read->answer.value);
  if (reply == nullptr || reply->texts != answer.texts || reply->radios != answer.radios) return {};
  return line;
}

std::string FileLine(const std::optional<std::string>& path) {
  return "file " + (path ? ScriptWord(*path) : std::string("cancel"));
}

}  // namespace


SessionRecorder::SessionRecorder(Writer write, CheckedQuery checked)
    : write_(std::move(write)),
      checked_(checked ? std::move(checked) : CheckedQuery(FrameChecked)),
      size_{kScriptStartWidth, kScriptStartHeight},
      written_{kScriptStartWidth, kScriptStartHeight} {}

bool SessionRecorder::Start(const std::string& utcTime, const std::vector<std::string>& startArguments) {
  std::string header = "# Recorded " + utcTime + " with zandrel " + ZANDREL_VERSION + "\n";
  if (!startArguments.empty()) {
    std::string arguments;
    for (const std::string& argument : startArguments) arguments += " " + ScriptWord(argument);
    header += "# Started with" + arguments + ": replay it with the same\n";
  }
  Write(header);
  return !failed_;
}

void SessionRecorder::StartsWithAspectKept() { Write(std::string(ViewSettingWordOf(ID_VIEW_KEEP_ASPECT)) + " on\n"); }

void SessionRecorder::StartsWithPictureKept() { Write(std::string(ViewSettingWordOf(ID_VIEW_KEEP_PICTURE)) + " on\n"); }

void SessionRecorder::Finish() {
  groups_.clear();
  dialogs_.clear();
  Write(SizeChange() + TakeMove());
}

std::string SessionRecorder::TakeMove() {
  if (!move_) return {};
  const std::string line = InspectionLine({InspectionEvent::Kind::Move, *move_, 0, 0}) + "\n";
  move_.reset();
  return line;
}

std::string SessionRecorder::SizeChange() {
  if (size_ == written_) return {};
  written_ = size_;
  return "size " + std::to_string(size_.width) + " " + std::to_string(size_.height) + "\n";
}

void SessionRecorder::Write(const std::string& lines) {
  if (failed_ || lines.empty()) return;
  if (!write_(lines)) failed_ = true;
}

void SessionRecorder::Begin(Group group) {
  // A resize is written once the next event starts, which folds a drag into its final size;
  // the pointer's last move before the event follows it.
  Write((groups_.empty() ? SizeChange() : std::string()) + TakeMove());
  leftAt_.reset();
  groups_.push_back(std::move(group));
}

void SessionRecorder::BeginMenuCommand(unsigned command) { Begin({CommandLine(command), false, {}, {}, {}}); }

void SessionRecorder::BeginKey(const std::string& key, unsigned command) {
  Begin({KeyLine(key, command), false, {}, {}, {}});
}

void SessionRecorder::BeginPopup(CPoint client) { Begin({{}, true, client, {}, {}}); }

void SessionRecorder::PopupChosen(unsigned command) {
  if (groups_.empty() || !groups_.back().popup || !groups_.back().event.empty() || command == 0) return;
  groups_.back().event = PopupLine(groups_.back().client, command);
}

void SessionRecorder::BeginClick(CPoint client) {
  Begin({"click " + std::to_string(client.x) + " " + std::to_string(client.y), false, {}, {}, {}});
}

void SessionRecorder::BeginDrop(const FileDrop& drop) {
  // A path that reads like a load setting is quoted: quoted words are always files.
  std::string line = "scene";
  for (const std::string& path : drop.paths)
    line += " " + (IsSceneSettingWord(path) ? session_log::Quote(path) : ScriptWord(path));
  for (const std::string& setting : drop.settings) line += " " + ScriptWord(setting);
  Begin({line, false, {}, {}, {}});
}

void SessionRecorder::BeginInspection(const InspectionEvent& event) {
  using Kind = InspectionEvent::Kind;
  switch (event.kind) {
    case Kind::Move:
      // Kept until something else happens; a group of no line of its own pairs with EndEvent.
      move_ = event.point;
      leftAt_.reset();
      groups_.push_back({});
      return;
    case Kind::Leave:
      leftAt_ = move_;
      move_.reset();
      groups_.push_back({});
      return;
    case Kind::Pin:
      if (!move_ && leftAt_ == event.point) move_ = leftAt_;
      break;
    default: break;
  }
  Begin({InspectionLine(event), false, {}, {}, {}});
}

void SessionRecorder::EndEvent() {
  if (groups_.empty()) return;
  Group group = std::move(groups_.back());
  groups_.pop_back();
  for (const ViewSettingWord& setting : ViewSettingWords())
    if (group.event == setting.word) group.event += checked_(setting.command) ? " on" : " off";
  if (group.event.empty()) return;  // a dismissed popup did nothing; a move is written apart
  if (!group.ownLine.empty() && group.answers.size() == 1) {
    group.answers.clear();
    group.event = group.ownLine;
  }
  // A resize while a modal window was open goes before the event: its handler drew after it.
  std::string lines = groups_.empty() ? SizeChange() : std::string();
  for (const std::string& answer : group.answers) lines += answer + "\n";
  Write(lines + group.event + "\n");
}

void SessionRecorder::ClientResized(int width, int height) {
  // A script's client area is 1 to 8192 pixels each way.
  const Size size{std::clamp(width, 1, ClientPicture::kMaxSide), std::clamp(height, 1, ClientPicture::kMaxSide)};
  // A pointer move before a resize is written before it: it pointed into the client area as
  // it was then.
  if (move_ && groups_.empty() && !(size == size_)) Write(SizeChange() + TakeMove());
  size_ = size;
}

void SessionRecorder::Answer(const std::string& line) {
  // Modal UI outside any event has no place in a script.
  if (!groups_.empty()) groups_.back().answers.push_back(line);
}

void SessionRecorder::FileChosen(const std::optional<std::string>& path) { Answer(FileLine(path)); }

void SessionRecorder::PrintedOnPrinter(const std::string& printer) {
  std::string name = printer;
  std::replace(name.begin(), name.end(), '\n', ' ');
  Answer("# printed on " + name + "; a script prints to a file only, so the replay cancels");
  Answer(FileLine(std::nullopt));
}

SessionRecorder::OpenDialog& SessionRecorder::DialogEntry(const CDialog& dialog) {
  for (OpenDialog& entry : dialogs_)
    if (entry.dialog == &dialog) return entry;
  dialogs_.push_back({&dialog, {}, false});
  return dialogs_.back();
}

void SessionRecorder::DialogButton(const CDialog& dialog, const DialogControls& controls, int button) {
  // Only OK and cancelling can be answered by a script; the dialogs have no other buttons.
  if (dialog.HasEnded() || (button != IDOK && button != IDCANCEL)) return;
  OpenDialog& entry = DialogEntry(dialog);
  if (button == IDOK) {
    entry.attempts.push_back(Snapshot(dialog.Template(), controls));
  } else {
    DialogAnswer cancel;
    cancel.dialogId = dialog.Template().id;
    entry.attempts.push_back(cancel);
  }
}

void SessionRecorder::DialogRefused(const CDialog& dialog) { DialogEntry(dialog).refused = true; }

void SessionRecorder::BoxAnswered(bool yes) { Answer(yes ? "reply yes" : "reply no"); }

void SessionRecorder::DialogEnded(const CDialog& dialog) {
  OpenDialog entry = DialogEntry(dialog);
  dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(),
                                [&](const OpenDialog& open) { return open.dialog == &dialog; }),
                 dialogs_.end());
  // Closed some other way, as when the application quits: a cancel.
  if (dialog.Result() != IDOK && (entry.attempts.empty() || entry.attempts.back().ok)) {
    DialogAnswer cancel;
    cancel.dialogId = dialog.Template().id;
    entry.attempts.push_back(cancel);
  }
  for (const DialogAnswer& attempt : entry.attempts) Answer(AnswerLine(attempt, entry.refused));
  // One accepted answer of a dialog with a line of its own: the event may be written as that line.
  if (!entry.refused && entry.attempts.size() == 1 && entry.attempts.front().ok && !groups_.empty())
    groups_.back().ownLine = OwnAnswerLine(entry.attempts.front());
}

std::string UtcTimeNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string RecordFile::Failure(int reason) const {
  return "cannot write the session record " + path_ + ": " + WriteFailureReason(reason);
}

bool RecordFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  // A regular file is only tried: a temporary file made beside it and removed again.
  AtomicFile probe;
  if (!probe.Open(path)) {
    error = Failure(probe.Error());
    return false;
  }
  if (probe.InPlace()) {
    fd_ = probe.CommitAndKeepOpen();
    begun_ = fd_ >= 0;
    if (!begun_) {
      error = Failure(probe.Error());
      return false;
    }
  }
  return true;
}

bool RecordFile::Write(const std::string& text, std::string& error) {
  if (failed_) return false;
  if (!begun_) {
    held_ += text;
    return true;
  }
  const char* bytes = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, bytes, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int reason = written < 0 ? errno : EIO;
      failed_ = true;
      error = Failure(reason);
      // Back to the last complete line, so that a replay of the file reads every line of it.
      if (::ftruncate(fd_, static_cast<off_t>(size_)) == 0) error += "; the record was cut back to its last complete line";
      return false;
    }
    bytes += written;
    left -= static_cast<std::size_t>(written);
  }
  size_ += text.size();
  return true;
}

bool RecordFile::Begin(std::string& error) {
  if (failed_) return false;
  if (begun_) return true;
  AtomicFile file;
  if (file.Open(path_) && file.Write(held_)) fd_ = file.CommitAndKeepOpen();
  if (fd_ < 0) {
    failed_ = true;
    error = Failure(file.Error());
    return false;
  }
  begun_ = true;
  size_ = held_.size();
  held_.clear();
  return true;
}

}  // namespace zandrel
