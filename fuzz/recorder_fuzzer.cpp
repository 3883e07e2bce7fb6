// The recorder's round trip: a session of events, answers and resizes made from the input is
// told to the session recorder as the window tells it; the recorded text, read back by the
// session-script reader, must give the same events and answers in the order a script plays
// them: each event after the answers given while it ran, a resize once the next event starts.
// The inspection's input is among the events: the pointer's moves are kept to the last one, which
// goes before the next event (after its resize) or before a resize that comes first; a leave drops
// it, unless a pin at its point follows; a view setting reads back as the state the frame shows
// once its handler has returned. Texts (file paths, dialog entries, printer names, start-up
// arguments) are arbitrary bytes without NUL; commands, keys and coordinates are any the window
// can report.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/c_insert_n.h"
#include "dialogs/choose_channel_dlg.h"
#include "dialogs/color_channels.h"
#include "dialogs/slice_num_dlg.h"
#include "dialogs/slice_size_val_dlg.h"
#include "fuzz/fuzz_support.h"
#include "platform/client_picture.h"
#include "platform/resources.h"
#include "platform/value_controls.h"
#include "platform/window_system.h"
#include "res/resource_ids.h"
#include "session/session_recorder.h"
#include "session/session_script.h"

namespace {

using namespace zandrel;
using fuzzing::Expect;
using Kind = ScriptLine::Kind;

constexpr int kMaxSteps = 48;
constexpr std::size_t kMaxText = 64;
constexpr int kScriptStartWidth = 1004;
constexpr int kScriptStartHeight = 804;

// Dialogs refuse values through here; nothing else of the window system is asked for.
class QuietWindowSystem : public WindowSystem {
 public:
  std::optional<std::string> RunFileChooser(FileChooserMode, const std::string&) override { return std::nullopt; }
  int RunDialog(CDialog&) override { return IDCANCEL; }
  void ReportValidationFailure(CDialog&, const std::string&, int) override {}
  int ShowMessageBox(const MessageBoxRequest&) override { return IDOK; }
  void SetCursor(SystemCursor) override {}
  unsigned TrackPopupMenu(const MenuItem&, CPoint) override { return 0; }
  bool PrintPicture(const std::string&, const ClientPicture&) override { return false; }
};

void CollectCommands(const MenuItem& item, std::vector<unsigned>& commands) {
  if (item.command != 0) commands.push_back(item.command);
  for (const MenuItem& child : item.children) CollectCommands(child, commands);
}

// Every command the window can report: the menu bar's, the popup's and the accelerators'.
const std::vector<unsigned>& KnownCommands() {
  static const std::vector<unsigned> commands = [] {
    std::vector<unsigned> all;
    CollectCommands(LoadMenu(IDR_MAINFRAME), all);
    CollectCommands(LoadMenu(IDR_POPUP), all);
    for (const Accelerator& accelerator : LoadAccelerators(IDR_MAINFRAME)) all.push_back(accelerator.command);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  return commands;
}

std::string Text(FuzzedDataProvider& input) {
  std::string text = input.ConsumeRandomLengthString(kMaxText);
  std::erase(text, '\0');  // no path, entry or name the window reports holds one
  return text;
}

std::unique_ptr<CDialog> MakeDialog(int which) {
  switch (which) {
    case 0: return std::make_unique<choose_channel_dlg>();
    case 1: return std::make_unique<Slice_Size_Val_Dlg>();
    case 2: return std::make_unique<Slice_Num_Dlg>();
    case 3: return std::make_unique<C_Insert_n>();
    default: return std::make_unique<Color_Channels>();
  }
}

// What the recorded text must read back as, line by line.
struct Expected {
  enum class What { Size, Command, KeyOrCommand, PopupOrCommand, Click, File, Dialog, Inspect, Setting };
  explicit Expected(What kind, unsigned commandId = 0) : what(kind), command(commandId) {}
  What what;
  unsigned command = 0;
  CPoint point;
  int width = 0, height = 0;
  std::optional<std::string> path;
  DialogAnswer answer;
  InspectionEvent inspection;
  bool settingOn = false;
};

// A command with a word of its own reads back as that word: a view setting (Keep Aspect Ratio,
// Keep Picture, Physical Values) as the state it
// ends in, the stretch to the view and the copy as their commands; any other as it otherwise would.
Expected CommandExpected(unsigned command, Expected::What otherwise) {
  if (ViewSettingWordOf(command) != nullptr) return Expected(Expected::What::Setting, command);
  if (command == ID_VIEW_RESTRETCH || command == ID_EDIT_COPY) return Expected(Expected::What::Command, command);
  return Expected(otherwise, command);
}

// The answer a press of OK gives: every edit box's and combo box's text and each group's
// checked button.
DialogAnswer OkAnswer(const DialogTemplate& dialogTemplate, const ValueControls& controls) {
  DialogAnswer answer;
  answer.dialogId = dialogTemplate.id;
  answer.ok = true;
  for (const DialogControlTemplate& control : dialogTemplate.controls) {
    if (control.HoldsText() && control.id >= 0)
      answer.texts.emplace_back(control.id, controls.GetText(control.id));
    if (control.kind != ControlKind::AutoRadio || !control.startsGroup) continue;
    const std::vector<int> group = dialogTemplate.RadioGroup(control.id);
    const int index = controls.GetRadioIndex(control.id);
    if (index >= 0 && index < static_cast<int>(group.size())) answer.radios.push_back(group[index]);
  }
  return answer;
}

void CheckLine(const ScriptLine& line, const Expected& expected) {
  using What = Expected::What;
  switch (expected.what) {
    case What::Size:
      Expect(line.kind == Kind::Size && line.width == expected.width && line.height == expected.height,
             "a resize reads back as its size");
      break;
    case What::Command:
      Expect(line.kind == Kind::Command && line.command == expected.command, "a command reads back as itself");
      break;
    case What::KeyOrCommand:
      Expect((line.kind == Kind::Key || line.kind == Kind::Command) && line.command == expected.command,
             "a key reads back as its command");
      break;
    case What::PopupOrCommand:
      Expect((line.kind == Kind::Popup && line.point == expected.point) || line.kind == Kind::Command,
             "a popup choice reads back as a popup at its point, or a command");
      Expect(line.command == expected.command, "a popup choice reads back as its command");
      break;
    case What::Click:
      Expect(line.kind == Kind::Click && line.point == expected.point, "a click reads back at its point");
      break;
    case What::File: {
      const auto* file = line.kind == Kind::Answer ? std::get_if<FileAnswer>(&line.answer.value) : nullptr;
      Expect(file != nullptr && file->path == expected.path, "a file answer reads back as its path or cancel");
      break;
    }
    case What::Inspect: {
      using Input = InspectionEvent::Kind;
      const InspectionEvent& want = expected.inspection;
      Expect(line.kind == Kind::Inspect && line.inspection.kind == want.kind, "an inspection input reads back as itself");
      if (want.kind == Input::Pan)
        Expect(line.inspection.dx == want.dx && line.inspection.dy == want.dy, "a pan reads back by its way");
      else if (want.kind != Input::Home)
        Expect(line.inspection.point == want.point, "an inspection input reads back at its point");
      break;
    }
    case What::Setting:
      Expect(line.kind == Kind::Setting && line.command == expected.command && line.settingOn == expected.settingOn,
             "a view setting reads back as the state it ended in");
      break;
    case What::Dialog: {
      const auto* reply = line.kind == Kind::Answer ? std::get_if<DialogAnswer>(&line.answer.value) : nullptr;
      Expect(reply != nullptr && reply->dialogId == expected.answer.dialogId && reply->ok == expected.answer.ok,
             "a dialog answer reads back as its dialog and button");
      if (expected.answer.ok)
        Expect(reply->texts == expected.answer.texts && reply->radios == expected.answer.radios,
               "an OK reads back with the texts and buttons that were entered");
      break;
    }
  }
}

// The session as the window tells it, and the lines a script must hold for it.
class Session {
 public:
  explicit Session(FuzzedDataProvider& input) : input_(input) {}

  void Run(SessionRecorder& recorder) {
    for (int step = 0; step < kMaxSteps && input_.remaining_bytes() > 0; ++step) {
      switch (input_.ConsumeIntegralInRange(0, 7)) {
        case 0: Resize(recorder); break;
        case 1: {
          const unsigned command = Command();
          Event(recorder, CommandExpected(command, Expected::What::Command), [&] { recorder.BeginMenuCommand(command); });
          break;
        }
        case 2: Key(recorder); break;
        case 3: Popup(recorder); break;
        case 4:
        case 5: Inspect(recorder); break;
        default: {
          Expected click(Expected::What::Click);
          click.point = {input_.ConsumeIntegral<int>(), input_.ConsumeIntegral<int>()};
          Event(recorder, click, [&] { recorder.BeginClick(click.point); });
        }
      }
    }
    recorder.Finish();
    SizeIfChanged(expected_);
    MoveIfPending(expected_);
  }

  const std::vector<Expected>& Lines() const { return expected_; }
  // The check mark of the view setting whose command the last event ran, as the frame shows it
  // when the recorder asks for it.
  bool SettingShown() const { return settingShown_; }

 private:
  unsigned Command() {
    const std::vector<unsigned>& commands = KnownCommands();
    return commands[input_.ConsumeIntegralInRange<std::size_t>(0, commands.size() - 1)];
  }

  void Resize(SessionRecorder& recorder) {
    const int width = input_.ConsumeIntegral<int>(), height = input_.ConsumeIntegral<int>();
    recorder.ClientResized(width, height);
    const CPoint size{std::clamp(width, 1, ClientPicture::kMaxSide), std::clamp(height, 1, ClientPicture::kMaxSide)};
    // A pending move pointed into the client area as it was: it goes before the new size. No
    // move is pending while an event runs: its start wrote it.
    if (move_ && size != size_) {
      SizeIfChanged(expected_);
      MoveIfPending(expected_);
    }
    size_ = size;
  }

  void MoveIfPending(std::vector<Expected>& into) {
    if (!move_) return;
    Expected move(Expected::What::Inspect);
    move.inspection = {InspectionEvent::Kind::Move, *move_, 0, 0};
    into.push_back(move);
    move_.reset();
  }

  // The inspection's input: a move or leave is told alone, the others as events.
  void Inspect(SessionRecorder& recorder) {
    using Input = InspectionEvent::Kind;
    const auto kind = static_cast<Input>(input_.ConsumeIntegralInRange(0, static_cast<int>(Input::Pin)));
    InspectionEvent event{kind, {input_.ConsumeIntegral<int>(), input_.ConsumeIntegral<int>()}, 0, 0};
    if (kind == Input::Pan) event = {kind, {}, input_.ConsumeIntegral<int>(), input_.ConsumeIntegral<int>()};
    if (kind == Input::Home || kind == Input::Leave) event.point = {};
    // The profile's Pin button, pressed where the pointer left the view.
    if (kind == Input::Pin && leftAt_ && input_.ConsumeBool()) event.point = *leftAt_;
    if (kind == Input::Move || kind == Input::Leave) {
      if (kind == Input::Move) {
        move_ = event.point;
        leftAt_.reset();
      } else {
        leftAt_ = move_;
        move_.reset();
      }
      recorder.BeginInspection(event);
      recorder.EndEvent();
      return;
    }
    if (kind == Input::Pin && !move_ && leftAt_ && *leftAt_ == event.point) move_ = leftAt_;
    Expected expected(Expected::What::Inspect);
    expected.inspection = event;
    Event(recorder, expected, [&] { recorder.BeginInspection(event); });
  }

  void SizeIfChanged(std::vector<Expected>& into) {
    if (size_ == written_) return;
    written_ = size_;
    Expected size(Expected::What::Size);
    size.width = size_.x;
    size.height = size_.y;
    into.push_back(size);
  }

  // One event: its start, the answers and resizes while it runs, its end.
  template <typename Begin>
  void Event(SessionRecorder& recorder, Expected event, Begin begin) {
    SizeIfChanged(expected_);
    MoveIfPending(expected_);
    leftAt_.reset();
    begin();
    std::vector<Expected> answers;
    const int count = input_.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < count; ++i) Answer(recorder, answers);
    // The state the handler left its view setting in (any event's: only a setting's is asked for).
    settingShown_ = input_.ConsumeBool();
    event.settingOn = settingShown_;
    events_.push_back(event);
    recorder.EndEvent();
    SizeIfChanged(expected_);
    expected_.insert(expected_.end(), answers.begin(), answers.end());
    expected_.push_back(events_.back());
    events_.pop_back();
  }

  void Key(SessionRecorder& recorder) {
    const auto accelerators = LoadAccelerators(IDR_MAINFRAME);
    const Accelerator& chosen = accelerators[input_.ConsumeIntegralInRange<std::size_t>(0, accelerators.size() - 1)];
    std::string key = chosen.key;
    unsigned command = chosen.command;
    switch (input_.ConsumeIntegralInRange(0, 2)) {
      case 0: break;
      case 1:  // another case of the same letters
        for (char& c : key) {
          const auto letter = static_cast<unsigned char>(c);
          if (input_.ConsumeBool()) c = static_cast<char>(std::islower(letter) ? std::toupper(letter) : std::tolower(letter));
        }
        break;
      default:  // a key text the table does not know, with any command
        key = Text(input_);
        command = Command();
    }
    Event(recorder, CommandExpected(command, Expected::What::KeyOrCommand), [&] { recorder.BeginKey(key, command); });
  }

  void Popup(SessionRecorder& recorder) {
    const CPoint point{input_.ConsumeIntegral<int>(), input_.ConsumeIntegral<int>()};
    const unsigned chosen = input_.ConsumeBool() ? Command() : 0;
    if (chosen == 0) {
      // Dismissed: nothing is written for it, nor for what was answered meanwhile; a resize
      // and a pointer move before it are written as it starts, as before any event.
      SizeIfChanged(expected_);
      MoveIfPending(expected_);
      leftAt_.reset();
      recorder.BeginPopup(point);
      recorder.PopupChosen(0);
      std::vector<Expected> lost;
      if (input_.ConsumeBool()) Answer(recorder, lost);
      recorder.EndEvent();
      return;
    }
    Expected popup = CommandExpected(chosen, Expected::What::PopupOrCommand);
    popup.point = point;
    Event(recorder, popup, [&] {
      recorder.BeginPopup(point);
      recorder.PopupChosen(chosen);
      if (input_.ConsumeBool()) recorder.PopupChosen(Command());  // only the first choice counts
    });
  }

  void Answer(SessionRecorder& recorder, std::vector<Expected>& answers) {
    switch (input_.ConsumeIntegralInRange(0, 4)) {
      case 0: {
        Expected file(Expected::What::File);
        file.path = Text(input_);
        if (file.path->empty()) file.path.reset();  // a chooser gives a path or nothing
        recorder.FileChosen(file.path);
        answers.push_back(file);
        break;
      }
      case 1: {
        recorder.PrintedOnPrinter(Text(input_));
        answers.push_back(Expected(Expected::What::File));  // the replay cancels
        break;
      }
      case 2: Resize(recorder); break;
      default: Dialog(recorder, answers);
    }
  }

  // A dialog opened by the event: a few presses of OK (refused or taken) or cancel.
  void Dialog(SessionRecorder& recorder, std::vector<Expected>& answers) {
    const std::unique_ptr<CDialog> dialog = MakeDialog(input_.ConsumeIntegralInRange(0, 4));
    const DialogTemplate& dialogTemplate = dialog->Template();
    ValueControls controls;
    dialog->Open(controls);
    std::vector<DialogAnswer> attempts;
    const int presses = input_.ConsumeIntegralInRange(0, 4);
    for (int press = 0; press < presses && !dialog->HasEnded(); ++press) {
      for (const DialogControlTemplate& control : dialogTemplate.controls) {
        if (control.HoldsText() && control.id >= 0 && input_.ConsumeBool())
          controls.SetText(control.id, Text(input_));
        if (control.kind == ControlKind::AutoRadio && control.startsGroup && input_.ConsumeBool())
          controls.SetRadioIndex(control.id, input_.ConsumeIntegralInRange(-2, 8));
      }
      if (input_.ConsumeBool()) {
        recorder.DialogButton(*dialog, controls, IDOK);
        attempts.push_back(OkAnswer(dialogTemplate, controls));
        dialog->PressButton(IDOK);
        if (!dialog->HasEnded()) recorder.DialogRefused(*dialog);
      } else {
        recorder.DialogButton(*dialog, controls, IDCANCEL);
        DialogAnswer cancel;
        cancel.dialogId = dialogTemplate.id;
        attempts.push_back(cancel);
        dialog->PressButton(IDCANCEL);
      }
    }
    if (!dialog->HasEnded()) dialog->Cancel();  // the window went away
    recorder.DialogEnded(*dialog);
    // Closed without a button of its own after an OK, or never pressed: a cancel.
    if (dialog->Result() != IDOK && (attempts.empty() || attempts.back().ok)) {
      DialogAnswer cancel;
      cancel.dialogId = dialogTemplate.id;
      attempts.push_back(cancel);
    }
    for (const DialogAnswer& attempt : attempts) {
      Expected answer(Expected::What::Dialog);
      answer.answer = attempt;
      answers.push_back(answer);
    }
  }

  FuzzedDataProvider& input_;
  CPoint size_{kScriptStartWidth, kScriptStartHeight};
  CPoint written_{kScriptStartWidth, kScriptStartHeight};
  std::vector<Expected> events_;
  std::vector<Expected> expected_;
  std::optional<CPoint> move_;    // the pointer's last move, not written yet
  std::optional<CPoint> leftAt_;  // where a leave dropped it
  bool settingShown_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietOutput();
  static QuietWindowSystem windowSystem;
  InstallWindowSystem(&windowSystem);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::string recorded;
  Session session(input);
  SessionRecorder recorder(
      [&](const std::string& lines) {
        Expect(!lines.empty() && lines.back() == '\n', "the recorder writes whole lines");
        recorded += lines;
        return true;
      },
      [&](unsigned command) {
        Expect(ViewSettingWordOf(command) != nullptr, "only a view setting's check mark is asked for");
        return session.SettingShown();
      });
  std::vector<std::string> arguments;
  for (int i = input.ConsumeIntegralInRange(0, 2); i > 0; --i) arguments.push_back(Text(input));
  Expect(recorder.Start("2024-05-01T09:30:00Z", arguments), "the header is written");
  session.Run(recorder);

  const ParsedScript parsed = ParseSessionScript(recorded);
  Expect(!parsed.error, "the recorded text reads back without an error");
  const std::vector<Expected>& expected = session.Lines();
  Expect(parsed.lines.size() == expected.size(), "the recorded text reads back as one line per event and answer");
  for (std::size_t i = 0; i < expected.size(); ++i) CheckLine(parsed.lines[i], expected[i]);
  return 0;
}
