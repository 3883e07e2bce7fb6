// The bad-input matrix: every command of the menu bar (menu 128) and of the popup (menu 137),
// found by walking the menus, runs in headless sessions with its input wrong or missing in every
// way: on black planes before any load, with each of its dialogs cancelled in turn, with refused
// values before the cancel, with OK and no band, at client sizes 1 x 1, 40 x 40, 41 x 41 and
// 5000 x 5000, followed by clicks at extreme positions. The dialogs a command opens are found by
// running it with fewer and fewer answers missing. Nothing may crash, and the document changes
// only as the result contract allows: a cancel changes nothing at all, no command but File Open
// touches a band, only an operation writes m_result and then records its own OpCode, and a
// "Display Picture" whose OpCode does not match draws nothing.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "platform/resources.h"
#include "res/resource_ids.h"
#include "document/op_code.h"
#include "tests/session_support.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

// --- The commands and what the result contract allows each of them. ---

enum class Role {
  Viewer,     // draws or does nothing; writes nothing into the document
  Display,    // "Display Picture" of op: draws m_result only while m_lastOp is op
  Operation,  // computes m_result from a band and records op (through a click for 32808, 32822)
  FileOpen,
  Exit,
};

struct Contract {
  unsigned id;
  Role role;
  OpCode op = OP_NONE;
};

constexpr Contract kContracts[] = {
    {ID_FILE_OPEN, Role::FileOpen},
    {ID_APP_EXIT, Role::Exit},
    // Answered with raw band files, which no scene load reads and no save replaces; the exports
    // write files but change nothing of the document; the recent-file list is empty here.
    {ID_FILE_OPEN_SCENE, Role::Viewer}, {ID_FILE_SAVE, Role::Viewer}, {ID_FILE_SAVE_AS, Role::Viewer},
    {ID_FILE_PRINT, Role::Viewer},
    {ID_FILE_EXPORT_RESULT, Role::Viewer}, {ID_FILE_EXPORT_BAND, Role::Viewer}, {ID_FILE_EXPORT_VIEW, Role::Viewer},
    {ID_FILE_MRU_FILE1, Role::Viewer},
    // The inspection's commands: before any scene they change nothing of the document or the view.
    {ID_EDIT_COPY, Role::Viewer}, {ID_VIEW_SPECTRAL_PROFILE, Role::Viewer}, {ID_VIEW_KEEP_ASPECT, Role::Viewer},
    {ID_VIEW_RESTRETCH, Role::Viewer}, {ID_VIEW_PIXEL_INFORMATION, Role::Viewer}, {ID_VIEW_KEEP_PICTURE, Role::Viewer},
    {ID_SHOW_PIC1, Role::Viewer}, {ID_SHOW_PIC2, Role::Viewer}, {ID_SHOW_PIC3, Role::Viewer}, {ID_SHOW_PIC4, Role::Viewer},
    {ID_SHOW_PIC5, Role::Viewer}, {ID_SHOW_PIC6, Role::Viewer}, {ID_SHOW_PIC7, Role::Viewer},
    {ID_HIST_PIC1, Role::Viewer}, {ID_HIST_PIC2, Role::Viewer}, {ID_HIST_PIC3, Role::Viewer}, {ID_HIST_PIC4, Role::Viewer},
    {ID_HIST_PIC5, Role::Viewer}, {ID_HIST_PIC6, Role::Viewer}, {ID_HIST_PIC7, Role::Viewer},
    {ID_CHOOSE_CHANNELS, Role::Viewer},
    {ID_OIF_ALL_BANDS, Role::Viewer}, {ID_OIF_WITHOUT_BAND6, Role::Viewer},
    {ID_RESET_WINDOW, Role::Viewer},
    {ID_RADIOMETRIC_HISTOGRAM, Role::Operation, OP_RADIOMETRIC}, {ID_RADIOMETRIC_DISPLAY, Role::Display, OP_RADIOMETRIC},
    {ID_INVERT_HISTOGRAM, Role::Operation, OP_INVERT}, {ID_INVERT_DISPLAY, Role::Display, OP_INVERT},
    {ID_SLICE_CALCULATIONS, Role::Operation, OP_DENSITY_SLICE}, {ID_SLICE_HISTOGRAM, Role::Viewer}, {ID_SLICE_DISPLAY, Role::Display, OP_DENSITY_SLICE},
    {ID_CONTRAST_HISTOGRAM, Role::Operation, OP_CONTRAST}, {ID_CONTRAST_DISPLAY, Role::Display, OP_CONTRAST},
    {ID_DIV_N_HISTOGRAM, Role::Operation, OP_DIV_N}, {ID_DIV_N_DISPLAY, Role::Display, OP_DIV_N},
    {ID_POW_N_HISTOGRAM, Role::Operation, OP_POW_N}, {ID_POW_N_DISPLAY, Role::Display, OP_POW_N},
    {ID_LOG_HISTOGRAM, Role::Operation, OP_LOG}, {ID_LOG_DISPLAY, Role::Display, OP_LOG},
    {ID_EXP_N_HISTOGRAM, Role::Operation, OP_EXP_N}, {ID_EXP_N_DISPLAY, Role::Display, OP_EXP_N},
    {ID_FILTER_MEAN, Role::Operation, OP_MEAN}, {ID_FILTER_MEAN_DISPLAY, Role::Display, OP_MEAN},
    {ID_FILTER_WEIGHTED_MEDIAN, Role::Operation, OP_WEIGHTED_MEDIAN}, {ID_FILTER_WEIGHTED_MEDIAN_DISPLAY, Role::Display, OP_WEIGHTED_MEDIAN},
    {ID_FILTER_MINIMUM, Role::Operation, OP_MIN}, {ID_FILTER_MINIMUM_DISPLAY, Role::Display, OP_MIN},
    {ID_FILTER_MAXIMUM, Role::Operation, OP_MAX}, {ID_FILTER_MAXIMUM_DISPLAY, Role::Display, OP_MAX},
    {ID_FILTER_MEDIAN, Role::Operation, OP_MEDIAN}, {ID_FILTER_MEDIAN_DISPLAY, Role::Display, OP_MEDIAN},
    {ID_HIST_EQ, Role::Operation, OP_HIST_EQ}, {ID_HIST_EQ_DISPLAY, Role::Display, OP_HIST_EQ},
    // A spectral index needs a scene: on band files it says so and changes nothing; so do its
    // export without an index, the mask without a scene and its overlay while it is off. The
    // colour maps draw the result without writing anything; Physical Values only turns the
    // readout's fields on.
    {ID_SPECTRAL_INDEX, Role::Operation, OP_SPECTRAL_INDEX}, {ID_EXPORT_INDEX, Role::Viewer},
    {ID_VIEW_PHYSICAL_VALUES, Role::Viewer}, {ID_VIEW_MASK, Role::Viewer}, {ID_VIEW_MASK_OVERLAY, Role::Viewer},
    {ID_VIEW_COLOUR_VIRIDIS, Role::Viewer}, {ID_VIEW_COLOUR_DIVERGING, Role::Viewer},
};

const Contract* FindContract(unsigned id) {
  for (const Contract& contract : kContracts)
    if (contract.id == id) return &contract;
  return nullptr;
}

// The commands that arm a pick: their clicks may change the wait flags and the picks.
bool Arms(unsigned id) { return id == ID_RADIOMETRIC_HISTOGRAM || id == ID_CONTRAST_HISTOGRAM; }

struct MenuCommand {
  unsigned id = 0;
  std::string barPath;    // in the menu bar, or empty
  std::string popupPath;  // below the popup's "Menu 0", or empty
};

void PrintTo(const MenuCommand& command, std::ostream* out) {
  *out << command.id << " \"" << (command.barPath.empty() ? command.popupPath : command.barPath) << '"';
}

void Walk(const MenuItem& node, std::vector<std::string>& trail, bool popup, std::map<unsigned, MenuCommand>& out) {
  for (const MenuItem& child : node.children) {
    if (child.separator) continue;
    trail.push_back(MenuDisplayText(child.text));
    if (child.IsPopup()) {
      Walk(child, trail, popup, out);
    } else if (child.command != 0) {
      std::string path;
      for (const std::string& segment : trail) path += (path.empty() ? "" : " > ") + segment;
      MenuCommand& command = out[child.command];
      command.id = child.command;
      (popup ? command.popupPath : command.barPath) = path;
    }
    trail.pop_back();
  }
}

std::vector<MenuCommand> MenuCommands() {
  std::map<unsigned, MenuCommand> found;
  std::vector<std::string> trail;
  Walk(LoadMenu(IDR_MAINFRAME), trail, false, found);
  Walk(LoadMenu(IDR_POPUP).children.front(), trail, true, found);
  std::vector<MenuCommand> commands;
  for (const auto& [id, command] : found) commands.push_back(command);
  return commands;
}

// --- Sessions with snapshots of the document and the screen. ---

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// The seven band files that the sessions load: every band different, every byte value present.
const TempFolder& BandFiles() {
  static const TempFolder folder;
  static const bool written = [] {
    for (int k = 1; k <= kBandCount; ++k) {
      std::vector<std::uint8_t> bytes(kPlaneSamples);
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * (2 * k + 1) + (i >> 11) * k);
      WriteFile(folder / ("band" + std::to_string(k) + ".raw"), bytes);
    }
    return true;
  }();
  (void)written;
  return folder;
}

std::string BandFile(int k) { return BandFiles() / ("band" + std::to_string(k) + ".raw"); }

const std::vector<std::uint8_t>& BandBytes(int k) {
  static std::map<int, std::vector<std::uint8_t>> bytes;
  std::vector<std::uint8_t>& band = bytes[k];
  if (band.empty()) band = ReadFile(BandFile(k));
  return band;
}

std::string LoadAllBands() {
  std::vector<std::string> files;
  for (int k = 1; k <= kBandCount; ++k) files.push_back(BandFile(k));
  return FileOpenScript(files);
}

struct Snapshot {
  std::map<std::string, std::string> state;
  std::optional<std::vector<std::uint8_t>> result;
  std::optional<Picture> screen;
};

// Different results; false when either snapshot has none.
bool ResultChanged(const Snapshot& before, const Snapshot& after) {
  return before.result && after.result && *before.result != *after.result;
}

std::map<std::string, std::string> ParseState(const std::string& line) {
  static const char* const kKeys[] = {"lastOp", "selBand", "waitRadMin", "waitMin", "waitMax", "pickedMin",
                                      "pickedMax", "loaded", "allLoaded", "fileName"};
  std::map<std::string, std::string> fields;
  for (const char* key : kKeys) {
    const std::string marker = std::string(" ") + key + "=";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const std::size_t start = at + marker.size();
    const std::size_t end = std::string(key) == "fileName" ? line.size() : line.find(' ', start);
    fields[key] = line.substr(start, end - start);
  }
  return fields;
}

class Session {
 public:
  Session& Line(const std::string& line) {
    text_ += line + "\n";
    return *this;
  }
  Session& Lines(const std::string& lines) {
    text_ += lines;
    return *this;
  }
  // The state line and the result plane, and the client area when screen is true; gives its index.
  std::size_t Snap(bool screen, bool result = true) {
    const std::string n = std::to_string(screens_.size());
    Line("state");
    if (result) Line("dump result r" + n + ".raw");
    if (screen) Line("screenshot s" + n + ".ppm");
    screens_.push_back(screen);
    results_.push_back(result);
    return screens_.size() - 1;
  }
  void DumpBands() {
    for (int k = 1; k <= kBandCount; ++k) Line("dump band " + std::to_string(k) + " band" + std::to_string(k) + ".raw");
  }

  // Runs the session; a failed run is reported and gives no snapshots.
  bool Run() {
    const ScopedEnvironment config("XDG_CONFIG_HOME", (folder_ / "config").c_str());
    run_ = RunSession(folder_, text_);
    EXPECT_EQ(run_.exitStatus, 0) << run_.err << "\n--- script:\n" << text_;
    if (run_.exitStatus != 0) return false;
    std::vector<std::string> states;
    for (const std::string& line : run_.OutLines())
      if (line.rfind("state ", 0) == 0) states.push_back(line);
    EXPECT_EQ(states.size(), screens_.size());
    if (states.size() != screens_.size()) return false;
    for (std::size_t i = 0; i < states.size(); ++i) {
      Snapshot snapshot;
      snapshot.state = ParseState(states[i]);
      if (results_[i]) snapshot.result = ReadFile(folder_ / ("r" + std::to_string(i) + ".raw"));
      if (screens_[i]) snapshot.screen = ReadPpm(folder_ / ("s" + std::to_string(i) + ".ppm"));
      snapshots_.push_back(std::move(snapshot));
    }
    return true;
  }

  const Snapshot& At(std::size_t i) const { return snapshots_.at(i); }
  const SessionRun& Output() const { return run_; }
  const std::string& Script() const { return text_; }
  std::vector<std::uint8_t> File(const std::string& name) const { return ReadFile(folder_ / name); }
  std::vector<std::uint8_t> Band(int k) const { return File("band" + std::to_string(k) + ".raw"); }
  int CountLines(const std::string& prefix) const {
    int count = 0;
    for (const std::string& line : run_.OutLines()) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

 private:
  TempFolder folder_;
  std::string text_;
  std::vector<bool> screens_;
  std::vector<bool> results_;
  std::vector<Snapshot> snapshots_;
  SessionRun run_;
};

// --- The modal UI a command opens, and the answers that serve it. ---

struct Step {
  // The print dialog takes a file as a chooser does, but writes a page into it.
  enum class Kind { Dialog, File, Print } kind = Kind::Dialog;
  int dialog = 0;
};

// The modal UI that a session found waiting without an answer: "... dialog N opened, but no
// answer is queued for it", or a file chooser or the print dialog.
std::optional<Step> WaitingUi(const std::string& err) {
  const std::size_t end = err.find(" opened, but no answer is queued");
  if (end == std::string::npos) return std::nullopt;
  const std::size_t start = err.rfind(": ", end);
  const std::string what = err.substr(start == std::string::npos ? 0 : start + 2, end - (start + 2));
  if (what.rfind("dialog ", 0) == 0) return Step{Step::Kind::Dialog, std::stoi(what.substr(7))};
  if (what.find("print dialog") != std::string::npos) return Step{Step::Kind::Print, 0};
  if (what.find("chooser") != std::string::npos) return Step{Step::Kind::File, 0};
  return std::nullopt;
}

constexpr int kChosenBand = 2;

// An answer that the UI accepts; index counts the file choices, so File Open reads band k at its k-th.
std::string GoodAnswer(const Step& step, int index) {
  if (step.kind == Step::Kind::File) return "file " + Quoted(BandFile(index % kBandCount + 1));
  // A page of its own in the session's folder, never over a band file.
  if (step.kind == Step::Kind::Print) return "file printed.pdf";
  switch (step.dialog) {
    case 132: return "band " + std::to_string(kChosenBand);
    case 133: return "slice 256 10";
    case 134: return "slices 1";
    case 136: return "n 2";
    case 138: return "channels 3 2 1";
    default: return "dialog " + std::to_string(step.dialog) + " ok";
  }
}

std::string CancelAnswer(const Step& step) {
  if (step.kind != Step::Kind::Dialog) return "file cancel";
  switch (step.dialog) {
    case 132: return "band cancel";
    case 133: return "slice cancel";
    case 134: return "slices cancel";
    case 136: return "n cancel";
    case 138: return "channels cancel";
    default: return "dialog " + std::to_string(step.dialog) + " cancel";
  }
}

// Values the dialog must refuse, each with one message, keeping itself open.
std::vector<std::string> RefusedAnswers(const Step& step) {
  if (step.kind != Step::Kind::Dialog) return {};
  switch (step.dialog) {
    case 133: return {"slice 257 0", "slice 0 -1", "slice x 1", "slice 1 \"\""};
    case 134: return {"slices 0", "slices 256", "slices abc", "slices \"\"", "slices 99999999999"};
    case 136: return {"n abc", "n \"\"", "n 1e999", "n nan", "n 0x10"};
    default: return {};
  }
}

struct Chain {
  std::vector<Step> steps;
  std::string Good(std::size_t count) const {
    std::string lines;
    int files = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Step& step = steps[i];
      lines += GoodAnswer(step, step.kind == Step::Kind::File ? files++ : 0) + "\n";
    }
    return lines;
  }
  std::string All() const { return Good(steps.size()); }
  bool ChoosesBand() const {
    for (const Step& step : steps)
      if (step.kind == Step::Kind::Dialog && step.dialog == 132) return true;
    return false;
  }
};

// Runs the command with one answer more each time until it needs no more.
Chain Discover(const std::string& invoke) {
  static std::map<std::string, Chain> known;
  if (const auto found = known.find(invoke); found != known.end()) return found->second;
  Chain& chain = known[invoke];
  for (int attempt = 0; attempt < 12; ++attempt) {
    TempFolder folder;
    const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
    const SessionRun run = RunSession(folder, "size 48 48\n" + chain.All() + invoke + "\n");
    EXPECT_EQ(run.out.find("refused dialog"), std::string::npos) << "a good answer was refused:\n" << run.out;
    if (run.exitStatus == 0) return chain;
    const std::optional<Step> step = WaitingUi(run.err);
    EXPECT_TRUE(step.has_value()) << invoke << " failed: " << run.err;
    if (!step) return chain;
    chain.steps.push_back(*step);
  }
  ADD_FAILURE() << invoke << " keeps opening modal UI";
  return chain;
}

// --- What the contract allows between two snapshots. ---

std::string Describe(const Snapshot& snapshot) {
  std::string text;
  for (const auto& [key, value] : snapshot.state) text += key + "=" + value + " ";
  return text;
}

void ExpectUnchanged(const Snapshot& before, const Snapshot& after, const std::string& where) {
  EXPECT_EQ(before.state, after.state) << where << "\n before: " << Describe(before) << "\n after:  " << Describe(after);
  EXPECT_FALSE(ResultChanged(before, after)) << where << ": m_result changed";
  if (before.screen && after.screen) {
    EXPECT_TRUE(before.screen->pixels == after.screen->pixels) << where << ": the client area changed";
  }
}

// A run with good answers (band kChosenBand where a band is chosen) and the clicks after it.
void ExpectAllowed(const Contract& contract, const Snapshot& before, const Snapshot& after, bool bandChosen,
                   const std::string& where) {
  const auto field = [](const Snapshot& s, const char* key) { return s.state.at(key); };
  const std::string trace = where + "\n before: " + Describe(before) + "\n after:  " + Describe(after);
  switch (contract.role) {
    case Role::Viewer:
    case Role::Display:
    case Role::Exit: ExpectUnchanged(before, after, where); return;
    case Role::FileOpen:
      for (const char* key : {"lastOp", "selBand", "waitRadMin", "waitMin", "waitMax", "pickedMin", "pickedMax"})
        EXPECT_EQ(field(before, key), field(after, key)) << trace;
      EXPECT_EQ(field(after, "loaded"), "1111111") << trace;
      EXPECT_EQ(field(after, "allLoaded"), "1") << trace;
      EXPECT_FALSE(ResultChanged(before, after)) << where << ": File Open changed m_result";
      return;
    case Role::Operation: break;
  }
  for (const char* key : {"loaded", "allLoaded", "fileName"}) EXPECT_EQ(field(before, key), field(after, key)) << trace;
  const std::string op = std::to_string(contract.op);
  EXPECT_TRUE(field(after, "lastOp") == field(before, "lastOp") || field(after, "lastOp") == op) << trace;
  if (ResultChanged(before, after)) {
    EXPECT_EQ(field(after, "lastOp"), op) << where << ": m_result was written without recording the OpCode";
  }
  if (field(after, "lastOp") == op && field(before, "lastOp") != op && bandChosen) {
    EXPECT_EQ(field(after, "selBand"), std::to_string(kChosenBand)) << trace;
  }
  if (!bandChosen) {
    EXPECT_EQ(field(before, "selBand"), field(after, "selBand")) << trace;
  }
  if (!Arms(contract.id)) {
    for (const char* key : {"waitRadMin", "waitMin", "waitMax", "pickedMin", "pickedMax"})
      EXPECT_EQ(field(before, key), field(after, key)) << trace;
  }
}

// Clicks at the edges of the client area and far beyond it, in both directions.
std::string ExtremeClicks(int width, int height, bool farFirst) {
  const std::vector<std::pair<long long, long long>> near = {{0, 0}, {width - 1, height - 1}, {20, height / 2},
                                                             {width - 20, 0}, {-1, -1}, {width, height}};
  const std::vector<std::pair<long long, long long>> far = {{INT_MAX, 0}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}};
  std::string lines;
  for (const auto& list : farFirst ? std::vector{far, near} : std::vector{near, far})
    for (const auto& [x, y] : list) lines += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return lines;
}

std::string Invoke(const MenuCommand& command) {
  return command.barPath.empty() ? "popup 5 5 " + Quoted(command.popupPath) : "command " + Quoted(command.barPath);
}

// --- The matrix, one test per command. ---

class BadInputMatrix : public ::testing::TestWithParam<MenuCommand> {};
// The commands that open a dialog: every operation asks for its band, Choose Channels for its
// channels.
class BadInputMatrixDialogs : public ::testing::TestWithParam<MenuCommand> {};

bool OpensDialogs(const Contract& contract) {
  return contract.role == Role::Operation || contract.id == ID_CHOOSE_CHANNELS;
}

std::vector<MenuCommand> DialogCommands() {
  std::vector<MenuCommand> commands;
  for (const MenuCommand& command : MenuCommands())
    if (const Contract* contract = FindContract(command.id); contract != nullptr && OpensDialogs(*contract))
      commands.push_back(command);
  return commands;
}

TEST(BadInputMatrixMenus, EveryMenuCommandHasAContract) {
  const std::vector<MenuCommand> commands = MenuCommands();
  EXPECT_GT(commands.size(), 40u);
  for (const MenuCommand& command : commands)
    EXPECT_NE(FindContract(command.id), nullptr) << "no contract for command " << command.id << " " << command.barPath;
}

// Black planes: the good run at the start-up size, then through the popup at (-1, -1) and at an
// extreme point.
TEST_P(BadInputMatrix, BlackPlanesBeforeAnyLoad) {
  const MenuCommand& command = GetParam();
  const Contract* contract = FindContract(command.id);
  ASSERT_NE(contract, nullptr);
  const Chain chain = Discover(Invoke(command));
  Session session;
  const std::size_t before = session.Snap(contract->role == Role::Display);
  session.Lines(chain.All()).Line(Invoke(command)).Lines(ExtremeClicks(1004, 804, false));
  const std::size_t after = session.Snap(contract->role == Role::Display);
  std::vector<std::pair<std::size_t, std::size_t>> popupRuns;
  if (!command.popupPath.empty()) {
    session.Line("size 48 40");
    const bool display = contract->role == Role::Display;
    const char* const points[] = {"-1 -1", "2147483647 -2147483648"};
    for (const char* point : points) {
      const std::size_t first = session.Snap(display, false);
      session.Lines(chain.All()).Line(std::string("popup ") + point + " " + Quoted(command.popupPath));
      session.Lines(ExtremeClicks(48, 40, true));
      const bool last = point == points[1];
      popupRuns.emplace_back(first, session.Snap(display, last));
    }
  }
  if (contract->role == Role::FileOpen) session.DumpBands();
  if (!session.Run()) return;
  ExpectAllowed(*contract, session.At(before), session.At(after), chain.ChoosesBand(), "black planes");
  for (const auto& [first, second] : popupRuns)
    ExpectAllowed(*contract, session.At(first), session.At(second), chain.ChoosesBand(), "black planes, popup");
  if (!popupRuns.empty()) {
    Snapshot end = session.At(popupRuns.back().second);
    end.screen.reset();  // taken at another client size
    ExpectAllowed(*contract, session.At(after), end, chain.ChoosesBand(), "black planes, menu bar and popup");
  }
  if (contract->role == Role::FileOpen) {
    for (int k = 1; k <= kBandCount; ++k) EXPECT_TRUE(session.Band(k) == BandBytes(k)) << "band " << k;
  }
}

// Each dialog cancelled in turn after good answers to those before it, and refused values before a
// cancel: nothing changes, not even the client area. Then OK with no band selected, and clicks.
// File Open has its own cancel rules (FileOpenCancelledAtEachChoice).
TEST_P(BadInputMatrixDialogs, CancelledAndRefusedDialogsChangeNothing) {
  const MenuCommand& command = GetParam();
  const Contract* contract = FindContract(command.id);
  const Chain chain = Discover(Invoke(command));
  ASSERT_FALSE(chain.steps.empty()) << command.barPath << " opened no dialog";
  Session session;
  session.Lines(LoadAllBands()).Line("size 40 40").Line("command 32773");
  const std::size_t start = session.Snap(true);
  std::vector<std::size_t> cancels;
  int refusals = 0;
  for (std::size_t k = 0; k < chain.steps.size(); ++k) {
    session.Lines(chain.Good(k)).Line(CancelAnswer(chain.steps[k])).Line(Invoke(command));
    cancels.push_back(session.Snap(true));
    const std::vector<std::string> refused = RefusedAnswers(chain.steps[k]);
    if (refused.empty()) continue;
    session.Lines(chain.Good(k));
    for (const std::string& answer : refused) session.Line(answer);
    session.Line(CancelAnswer(chain.steps[k])).Line(Invoke(command));
    refusals += static_cast<int>(refused.size());
    cancels.push_back(session.Snap(true));
  }
  std::optional<std::pair<std::size_t, std::size_t>> noBand;
  for (std::size_t k = 0; k < chain.steps.size(); ++k) {
    if (chain.steps[k].kind != Step::Kind::Dialog || chain.steps[k].dialog != 132) continue;
    session.Line("size 300 200");
    const std::size_t first = session.Snap(false);
    session.Lines(chain.Good(k)).Line("band none").Line(Invoke(command)).Lines(ExtremeClicks(300, 200, false));
    noBand.emplace(first, session.Snap(false));
    break;
  }
  if (!session.Run()) return;
  for (std::size_t i : cancels) ExpectUnchanged(session.At(start), session.At(i), "cancelled, snapshot " + std::to_string(i));
  EXPECT_EQ(session.CountLines("refused dialog "), refusals) << session.Output().out;
  if (noBand) {
    const Snapshot& before = session.At(noBand->first);
    const Snapshot& after = session.At(noBand->second);
    ExpectAllowed(*contract, before, after, false, "OK with no band");
    if (contract->role == Role::Operation && !Arms(command.id)) {
      EXPECT_EQ(before.state, after.state) << "OK with no band changed the document";
      EXPECT_FALSE(ResultChanged(before, after)) << "OK with no band changed m_result";
    }
  }
}

// The few commands that also run in a client area of 5000 x 5000: a grey picture, a histogram
// plot, a colour composite and the two picked operations, whose clicks clear and plot.
bool RunsLarge(unsigned id) { return id == ID_SHOW_PIC1 || id == ID_HIST_PIC1 || id == ID_CHOOSE_CHANNELS || id == ID_RADIOMETRIC_HISTOGRAM || id == ID_CONTRAST_HISTOGRAM; }

// Loaded planes at client sizes 1 x 1, 40 x 40 and 41 x 41 (a plot width of one pixel), for a
// few commands also 5000 x 5000, each run followed by clicks; no band may change.
TEST_P(BadInputMatrix, ClientSizesAndExtremeClicks) {
  const MenuCommand& command = GetParam();
  const Contract* contract = FindContract(command.id);
  ASSERT_NE(contract, nullptr);
  const Chain chain = Discover(Invoke(command));
  std::vector<std::pair<int, int>> sizes = {{1, 1}, {40, 40}, {41, 41}};
  if (RunsLarge(command.id)) sizes.emplace_back(5000, 5000);
  Session session;
  session.Lines(LoadAllBands());
  std::vector<std::size_t> snapshots = {session.Snap(false)};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto [width, height] = sizes[i];
    session.Line("size " + std::to_string(width) + " " + std::to_string(height));
    session.Lines(chain.All()).Line(Invoke(command)).Lines(ExtremeClicks(width, height, width == 5000));
    snapshots.push_back(session.Snap(false, i + 1 == sizes.size()));
  }
  session.DumpBands();
  if (!session.Run()) return;
  for (std::size_t i = 1; i < snapshots.size(); ++i)
    ExpectAllowed(*contract, session.At(snapshots[i - 1]), session.At(snapshots[i]), chain.ChoosesBand(),
                  "at " + std::to_string(sizes[i - 1].first) + " x " + std::to_string(sizes[i - 1].second));
  ExpectAllowed(*contract, session.At(snapshots.front()), session.At(snapshots.back()), chain.ChoosesBand(),
                "over all sizes");
  for (int k = 1; k <= kBandCount; ++k) EXPECT_TRUE(session.Band(k) == BandBytes(k)) << "band " << k << " changed";
}

std::string CommandName(const ::testing::TestParamInfo<MenuCommand>& info) {
  return "Command" + std::to_string(info.param.id);
}

INSTANTIATE_TEST_SUITE_P(Menus, BadInputMatrix, ::testing::ValuesIn(MenuCommands()), CommandName);
INSTANTIATE_TEST_SUITE_P(Menus, BadInputMatrixDialogs, ::testing::ValuesIn(DialogCommands()), CommandName);

// After each operation of the menus, every other operation's "Display Picture" draws nothing and
// changes nothing.
TEST(BadInputMatrixMenus, DisplayPictureOfAnotherOperationDrawsNothing) {
  const std::vector<MenuCommand> commands = MenuCommands();
  std::vector<const MenuCommand*> displays;
  for (const MenuCommand& command : commands)
    if (const Contract* contract = FindContract(command.id); contract && contract->role == Role::Display)
      displays.push_back(&command);
  ASSERT_FALSE(displays.empty());
  for (const MenuCommand& operation : commands) {
    const Contract* contract = FindContract(operation.id);
    if (contract == nullptr || contract->role != Role::Operation) continue;
    SCOPED_TRACE("after command " + std::to_string(operation.id));
    const Chain chain = Discover(Invoke(operation));
    Session session;
    session.Lines(LoadAllBands()).Line("size 300 64").Lines(chain.All()).Line(Invoke(operation));
    session.Line("click 100 0").Line("click 200 0").Line("command 32773");
    std::vector<std::pair<std::size_t, const MenuCommand*>> shown;
    for (const MenuCommand* display : displays) {
      const std::size_t before = session.Snap(true, false);
      session.Line(Invoke(*display));
      shown.emplace_back(before, display);
    }
    const std::size_t last = session.Snap(true, false);
    if (!session.Run()) continue;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Snapshot& before = session.At(shown[i].first);
      const Snapshot& after = session.At(i + 1 < shown.size() ? shown[i + 1].first : last);
      const Contract* display = FindContract(shown[i].second->id);
      if (before.state.at("lastOp") == std::to_string(display->op)) continue;
      ExpectUnchanged(before, after, "command " + std::to_string(display->id) + " with lastOp=" + before.state.at("lastOp"));
    }
  }
}

// File Open cancelled at each of its seven choices after a complete load: the bands read before
// the cancel hold the new files, the others keep the earlier ones; the cancelled choice clears its
// flag only; the message follows every incomplete load. A folder as the last choice does not fault
// and keeps band 7.
TEST(BadInputMatrixMenus, FileOpenCancelledAtEachChoice) {
  Session session;
  session.Lines(LoadAllBands());
  const std::size_t loaded = session.Snap(false);
  // The new load reads the files in reverse order, so that every band changes.
  const auto reversed = [](int k) { return "file " + Quoted(BandFile(kBandCount + 1 - k)) + "\n"; };
  std::vector<std::size_t> cancelled;
  for (int k = kBandCount; k >= 1; --k) {
    for (int i = 1; i < k; ++i) session.Lines(reversed(i));
    session.Line("file cancel").Line("key Ctrl+O");
    cancelled.push_back(session.Snap(false));
    session.Line("dump band " + std::to_string(k) + " kept" + std::to_string(k) + ".raw");
  }
  for (int i = 1; i < kBandCount; ++i) session.Lines(reversed(i));
  session.Line("file " + Quoted(BandFiles().Path().string())).Line("command " + Quoted("File > Open..."));
  const std::size_t folder = session.Snap(false);
  session.DumpBands();
  if (!session.Run()) return;

  EXPECT_EQ(session.At(loaded).state.at("loaded"), "1111111");
  std::string flags = "1111111";
  for (std::size_t i = 0; i < cancelled.size(); ++i) {
    const int k = kBandCount - static_cast<int>(i);
    flags[k - 1] = '0';
    const Snapshot& snapshot = session.At(cancelled[i]);
    EXPECT_EQ(snapshot.state.at("loaded"), flags) << "cancel at choice " << k;
    EXPECT_EQ(snapshot.state.at("allLoaded"), "0");
    for (const char* key : {"lastOp", "selBand", "waitRadMin", "waitMin", "waitMax"})
      EXPECT_EQ(snapshot.state.at(key), session.At(loaded).state.at(key)) << key;
    EXPECT_FALSE(ResultChanged(snapshot, session.At(loaded)));
  }
  // Band k was last read at the complete load (k = 7) or in reverse order by the runs that went past it.
  for (int k = 1; k <= kBandCount; ++k) {
    const int expected = k == kBandCount ? kBandCount : kBandCount + 1 - k;
    EXPECT_TRUE(session.Band(k) == BandBytes(expected)) << "band " << k;
  }
  for (int k = 1; k <= kBandCount; ++k) {
    const std::vector<std::uint8_t> kept = session.File("kept" + std::to_string(k) + ".raw");
    EXPECT_TRUE(kept == BandBytes(k == kBandCount ? kBandCount : kBandCount + 1 - k)) << "band " << k;
  }
  EXPECT_GE(session.CountLines("message \"You Have not Loaded All 7 Files"), kBandCount) << session.Output().out;
  EXPECT_FALSE(ResultChanged(session.At(folder), session.At(loaded)));
}

}  // namespace
}  // namespace zandrel::testing
