// Session scripts from arbitrary bytes: every input is parsed whole, and read again as a stream
// in small pieces, which must give the same lines; one that parses runs on a fresh
// application in the headless backend, as `zandrel --script` runs it, with every file it names
// led into the sandbox. A line "#demo" starts from the demonstration scene, as --demo does.
// The run must end with a status of 0, 1 or 2 and leave the document's codes and flags in
// their ranges. Every inspection event read is written back as the recorder writes it, which must
// read as the same event. Each input is capped in the work it may ask for: a command passes over whole
// 4 MiB planes, so a few of them per input keep the run fast. The input is also read as a saved
// session of the sandbox's folder would be: what it loads must lie in that folder.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/zandrel_app.h"
#include "app/zandrel_view.h"
#include "fuzz/fuzz_support.h"
#include "platform/headless/headless_session.h"
#include "res/resource_ids.h"
#include "document/demo_scene.h"
#include "document/session_file.h"
#include "session/session_runner.h"
#include "session/session_script.h"
#include "session/session_script_reader.h"

namespace {

using namespace zandrel;
using fuzzing::Expect;

constexpr std::size_t kMaxInput = 1 << 14;
constexpr int kMaxHeavyEvents = 8;  // events that may pass over whole planes or write a dump
constexpr int kOifWeight = 4;       // the Optimum Index Factor reads all seven planes many times
constexpr int kMaxSide = 2100;      // a little more than the 2052 at which the picture shows every sample
constexpr long long kMaxArea = 1 << 20;

bool WithinBudget(const ParsedScript& script) {
  int heavy = 0;
  for (const ScriptLine& line : script.lines) {
    switch (line.kind) {
      case ScriptLine::Kind::Size:
        if (line.width > kMaxSide || line.height > kMaxSide) return false;
        if (static_cast<long long>(line.width) * line.height > kMaxArea) return false;
        break;
      case ScriptLine::Kind::Command:
      case ScriptLine::Kind::Key:
      case ScriptLine::Kind::Popup:
      case ScriptLine::Kind::Click:
      case ScriptLine::Kind::DumpResult:
      case ScriptLine::Kind::DumpBand:
      case ScriptLine::Kind::Screenshot:
      case ScriptLine::Kind::Scene:
      case ScriptLine::Kind::Setting:
      case ScriptLine::Kind::AnsweredCommand:
      case ScriptLine::Kind::DumpIndex:
        heavy += line.command == ID_OIF_ALL_BANDS || line.command == ID_OIF_WITHOUT_BAND6 ? kOifWeight : 1;
        if (heavy > kMaxHeavyEvents) return false;
        break;
      case ScriptLine::Kind::Inspect:
        // A zoom, pan or Home draws the view anew; a move or pin reads a few samples.
        if (line.inspection.kind != InspectionEvent::Kind::Move && line.inspection.kind != InspectionEvent::Kind::Pin &&
            ++heavy > kMaxHeavyEvents)
          return false;
        break;
      default: break;
    }
  }
  return true;
}

void Confine(ParsedScript& script) {
  const fuzzing::Sandbox& sandbox = fuzzing::Sandbox::Get();
  for (ScriptLine& line : script.lines) {
    if (!line.file.empty()) line.file = sandbox.OutputPath(line.file);
    for (std::string& path : line.scene.paths) path = sandbox.ChooserPath(path);
    if (line.kind != ScriptLine::Kind::Answer) continue;
    if (auto* file = std::get_if<FileAnswer>(&line.answer.value); file != nullptr && file->path)
      file->path = sandbox.ChooserPath(*file->path);
  }
}

// The demonstration scene, made once: making it takes far longer than a run.
void CopyDemoScene(CZandrelDoc& document) {
  static const std::unique_ptr<CZandrelDoc> demo = [] {
    auto made = std::make_unique<CZandrelDoc>();
    FillDemoScene(*made);
    return made;
  }();
  for (int k = 0; k < kBandCount; ++k) {
    document.m_band[k] = demo->m_band[k];
    document.m_loaded[k] = demo->m_loaded[k];
  }
  document.BandsChanged();
  document.m_allLoaded = demo->m_allLoaded;
}

bool IsFlag(std::uint8_t flag) { return flag == 0 || flag == 1; }

void CheckDocument(const CZandrelDoc& document) {
  Expect(document.m_lastOp <= OP_HIST_EQ, "m_lastOp holds an OpCode");
  Expect(document.m_selBand <= kBandCount, "m_selBand is 0..7");
  Expect(IsFlag(document.m_waitRadMin) && IsFlag(document.m_waitMin) && IsFlag(document.m_waitMax),
         "the wait flags are 0 or 1");
  Expect(!(document.m_waitMin == 1 && document.m_waitMax == 1), "contrast never waits for both picks");
  for (std::uint8_t flag : document.m_loaded) Expect(IsFlag(flag), "the load flags are 0 or 1");
  Expect(IsFlag(document.m_allLoaded), "m_allLoaded is 0 or 1");
  Expect(document.m_file == nullptr, "no band file is left open");
}

// The lines of a text split at line feeds by hand, a leading byte-order mark left out.
std::vector<std::string_view> SplitLines(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The script read as a stream, handed over in pieces of a few bytes and with a line limit of
// a few dozen bytes (both picked from the input's size), against the whole text parsed at
// once: the same lines up to the first error, and "too long" exactly at the first line over
// the limit.
void CheckStreamedReading(std::string_view text, const ParsedScript& whole) {
  const std::size_t chunk = 1 + text.size() % 7;
  const std::size_t limit = 8 + text.size() % 57;
  const std::vector<std::string_view> lines = SplitLines(text);
  MemoryScript source(text, chunk);
  ScriptLineReader reader(source, limit);
  std::size_t event = 0;
  std::string line;
  for (std::size_t number = 1;; ++number) {
    const ScriptLineReader::Result result = reader.Next(line);
    if (result == ScriptLineReader::Result::End) {
      Expect(number > lines.size(), "the stream ends after its last line");
      Expect(!whole.error && event == whole.lines.size(), "the stream gives every event of the text");
      return;
    }
    Expect(number <= lines.size() && reader.LineNumber() == static_cast<int>(number), "lines are numbered in order");
    if (result == ScriptLineReader::Result::TooLong) {
      Expect(lines[number - 1].size() > limit, "only a line over the limit is too long");
      return;
    }
    Expect(result == ScriptLineReader::Result::Line, "memory never fails to read");
    Expect(line == lines[number - 1] && line.size() <= limit, "the stream gives the text's lines within the limit");
    const ParsedLine parsed = ParseScriptLine(line, reader.LineNumber());
    if (parsed.error) {
      Expect(whole.error && whole.error->line == parsed.error->line && whole.error->message == parsed.error->message,
             "the stream stops at the text's first error");
      return;
    }
    if (!parsed.event) continue;
    Expect(!whole.error || whole.error->line > parsed.event->line, "the stream's events come before the error");
    Expect(event < whole.lines.size() && whole.lines[event].line == parsed.event->line &&
               whole.lines[event].kind == parsed.event->kind,
           "the stream gives the text's events");
    ++event;
  }
}

// An inspection event's line as the recorder writes it reads back as the same event.
void CheckWrittenInspection(const ParsedScript& script) {
  for (const ScriptLine& line : script.lines) {
    if (line.kind != ScriptLine::Kind::Inspect) continue;
    const ParsedLine again = ParseScriptLine(InspectionLine(line.inspection), line.line);
    Expect(again.event && !again.error && again.event->kind == ScriptLine::Kind::Inspect,
           "an inspection event's written line reads back");
    const InspectionEvent& read = again.event->inspection;
    Expect(read.kind == line.inspection.kind && read.point == line.inspection.point && read.dx == line.inspection.dx &&
               read.dy == line.inspection.dy,
           "an inspection event's written line reads back as the same event");
  }
}

// The input read as a saved session in the sandbox's folder: refused with a reason, or a source
// whose every file lies in that folder.
void CheckSavedSessionReading(std::string_view text) {
  const std::string& folder = fuzzing::Sandbox::Get().Folder();
  std::string error;
  const std::optional<SessionFileContents> contents = ReadSessionFileText(text, folder, error);
  if (!contents) {
    Expect(!error.empty(), "a refused session says why");
    return;
  }
  Expect(IsSessionFileText(text), "only a text with the mark reads as a session");
  const LoadedSource* source = &contents->source;
  const std::vector<std::string>& files =
      source->kind == LoadedSource::Kind::Scene ? source->scene.files : source->bandFiles;
  for (const std::string& file : files)
    Expect(file.starts_with(folder + "/"), "a session's files lie in its folder");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietOutput();
  fuzzing::Sandbox::Get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckSavedSessionReading(text);
  ParsedScript script = ParseSessionScript(text);
  CheckStreamedReading(text, script);
  if (script.error) {
    Expect(script.error->line >= 1, "a parse error names a line");
    Expect(!script.error->message.empty(), "a parse error says what is wrong");
    return 0;
  }
  CheckWrittenInspection(script);
  if (!WithinBudget(script)) return -1;
  Confine(script);

  CZandrelApp app;
  HeadlessSession session(app);
  InstallWindowSystem(&session);
  Expect(app.InitInstance(), "the application starts");
  auto& document = *static_cast<CZandrelDoc*>(app.Document());
  const auto& view = *static_cast<const CZandrelView*>(app.View());
  if (text.find("#demo") != std::string_view::npos) CopyDemoScene(document);
  const int status = RunSessionScript(script, "fuzz", session, document, view);
  Expect(status == 0 || status == 1 || status == 2, "a session ends with status 0, 1 or 2");
  CheckDocument(document);
  app.ExitInstance();
  InstallWindowSystem(nullptr);
  fuzzing::Sandbox::Get().RestoreFixtures();
  return 0;
}
