// Session scripts from arbitrary bytes: every input is parsed; one that parses runs on a fresh
// application in the headless backend, as `zandrel --script` runs it, with every file it names
// led into the sandbox. A line "#demo" starts from the demonstration scene, as --demo does.
// The run must end with a status of 0, 1 or 2 and leave the document's codes and flags in
// their ranges. Each input is capped in the work it may ask for: a command passes over whole
// 4 MiB planes, so a few of them per input keep the run fast.
#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

#include "session/session_runner.h"
#include "session/session_script.h"
#include "app/zandrel_app.h"
#include "app/zandrel_view.h"
#include "fuzz/fuzz_support.h"
#include "platform/headless/headless_session.h"
#include "scene/demo_scene.h"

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
        heavy += line.command == 32789 || line.command == 32790 ? kOifWeight : 1;
        if (heavy > kMaxHeavyEvents) return false;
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietOutput();
  fuzzing::Sandbox::Get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ParsedScript script = ParseSessionScript(text);
  if (script.error) {
    Expect(script.error->line >= 1, "a parse error names a line");
    Expect(!script.error->message.empty(), "a parse error says what is wrong");
    return 0;
  }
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
