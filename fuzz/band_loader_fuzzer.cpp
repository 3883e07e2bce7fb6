// File Open on arbitrary files: the fuzz input becomes a file (as it is, or repeated to any
// length up to past one plane), and the seven choices of LoadBands are answered with it, with the
// sandbox's fixtures (empty, short, long, a folder, a fifo, a device, a file whose read fails, a
// missing file) or with cancel, through the headless backend. A model of the loader gives the
// expected planes, flags, file name and messages: a readable file fills a prefix of its band,
// the rest keeps what it held; a cancelled or unreadable choice stops the chain and clears only
// its flag; "You Have not Loaded All 7 Files" follows unless all seven were read.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/zandrel_app.h"
#include "fuzz/fuzz_support.h"
#include "platform/headless/headless_session.h"
#include "scene/zandrel_doc.h"

namespace {

using namespace zandrel;
using fuzzing::Expect;
using fuzzing::FixtureKind;

constexpr const char* kNotAllLoaded = "You Have not Loaded All 7 Files\n               try again";

// Counts the message boxes of the loader.
class CountingSession : public HeadlessSession {
 public:
  using HeadlessSession::HeadlessSession;
  int ShowMessageBox(const MessageBoxRequest& request) override {
    if (request.text == kNotAllLoaded) {
      ++notAllLoaded;
      Expect(!request.owned && request.caption == kSystemDefaultCaption && (request.style & MB_ICONMASK) == 0,
             "the not-all-loaded box is ownerless, with the default caption and no icon");
    } else {
      ++others;
    }
    return IDOK;
  }
  int notAllLoaded = 0;
  int others = 0;
};

// One choice of the file chooser.
struct Choice {
  std::optional<std::string> path;  // nothing: cancel
  bool readable = false;
  const std::vector<std::uint8_t>* bytes = nullptr;  // what a readable file holds (its prefix that matters)
  std::size_t size = 0;
};

std::uint8_t InitialSample(int band) { return static_cast<std::uint8_t>(0x11 * (band + 1)); }
constexpr std::uint8_t kResultSample = 0x5A;

// True when all count samples hold value: the first does, and each equals the next.
bool AllEqual(const std::uint8_t* samples, std::size_t count, std::uint8_t value) {
  return count == 0 || (samples[0] == value && std::memcmp(samples, samples + 1, count - 1) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietOutput();
  fuzzing::Sandbox::Get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::Sandbox& sandbox = fuzzing::Sandbox::Get();
  FuzzedDataProvider input(data, size);
  const unsigned choiceBits = input.ConsumeIntegral<std::uint32_t>();
  const std::uint8_t loadedBefore = input.ConsumeIntegral<std::uint8_t>();
  const bool stretch = input.ConsumeBool();
  const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, kPlaneSamples + 4096);
  std::vector<std::uint8_t> content = input.ConsumeRemainingBytes<std::uint8_t>();
  if (stretch && !content.empty()) {
    std::vector<std::uint8_t> repeated(length);
    for (std::size_t i = 0; i < length; ++i) repeated[i] = content[i % content.size()];
    content.swap(repeated);
  }
  const std::string inputPath = sandbox.Folder() + "/input.raw";
  std::ofstream(inputPath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));

  static const std::vector<std::uint8_t> fixtureBytes = [] {
    std::vector<std::uint8_t> bytes(kPlaneSamples);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = fuzzing::FixtureByte(i);
    return bytes;
  }();
  // Four bits per choice: 0..9 the fixtures, 10 and 11 cancel, the others the fuzz file.
  std::vector<Choice> choices;
  const auto& fixtures = fuzzing::Sandbox::Fixtures();
  for (int k = 0; k < kBandCount; ++k) {
    const unsigned code = (choiceBits >> (4 * k)) & 0xF;
    Choice choice;
    if (code < fixtures.size()) {
      const fuzzing::Fixture& fixture = fixtures[code];
      choice.path = sandbox.FixturePath(fixture);
      choice.readable = fixture.kind == FixtureKind::File;
      choice.bytes = &fixtureBytes;
      choice.size = fixture.size;
    } else if (code == 10 || code == 11) {
      // cancel
    } else {
      choice.path = inputPath;
      choice.readable = true;
      choice.bytes = &content;
      choice.size = content.size();
    }
    choices.push_back(choice);
  }

  // One application for the whole run: every field the loader may touch is set afresh below, and
  // the planes hold their initial samples between inputs.
  static CZandrelApp app;
  static CountingSession session(app);
  static const bool started = [] {
    InstallWindowSystem(&session);
    if (!app.InitInstance()) return false;
    auto& document = *static_cast<CZandrelDoc*>(app.Document());
    for (int k = 0; k < kBandCount; ++k) std::memset(document.m_band[k].data(), InitialSample(k), kPlaneSamples);
    document.BandsChanged();
    std::memset(document.m_result.data(), kResultSample, kPlaneSamples);
    return true;
  }();
  Expect(started, "the application starts");
  session.notAllLoaded = 0;
  session.others = 0;
  auto& document = *static_cast<CZandrelDoc*>(app.Document());
  document.m_fileName.clear();
  document.m_allLoaded = 0;
  document.m_waitRadMin = 0;
  document.m_waitMax = 0;
  for (int k = 0; k < kBandCount; ++k) document.m_loaded[k] = (loadedBefore >> k) & 1;
  document.m_lastOp = OP_MEAN;
  document.m_selBand = 3;
  document.m_waitMin = 1;
  for (const Choice& choice : choices)
    session.Answers().Push({0, "file", FileAnswer{choice.path}});

  app.MainFrame()->OnCmdMsg(ID_FILE_OPEN, CommandAction::Run);
  // The choices that the chain did not come to.
  while (!session.Answers().Empty()) session.Answers().Take("the end of the run");

  // The model: the chain runs until the first choice that is not read.
  std::uint8_t expectedLoaded[kBandCount];
  for (int k = 0; k < kBandCount; ++k) expectedLoaded[k] = (loadedBefore >> k) & 1;
  std::vector<std::size_t> filled(kBandCount, 0);
  std::vector<const std::vector<std::uint8_t>*> source(kBandCount, nullptr);
  std::string expectedName;
  int readFailures = 0;
  for (int k = 0; k < kBandCount; ++k) {
    const Choice& choice = choices[k];
    if (choice.path) expectedName = std::filesystem::path(*choice.path).filename().string();
    expectedLoaded[k] = choice.path && choice.readable ? 1 : 0;
    if (choice.path && !choice.readable) ++readFailures;
    if (expectedLoaded[k] == 0) break;
    filled[k] = std::min(choice.size, kPlaneSamples);
    source[k] = choice.bytes;
  }
  const bool allLoaded = std::all_of(std::begin(expectedLoaded), std::end(expectedLoaded), [](auto f) { return f == 1; });

  for (int k = 0; k < kBandCount; ++k) {
    Expect(document.m_loaded[k] == expectedLoaded[k], "m_loaded follows the choices");
    const std::uint8_t* plane = document.m_band[k].data();
    if (filled[k] > 0) Expect(std::memcmp(plane, source[k]->data(), filled[k]) == 0, "a band holds its file's bytes");
    Expect(AllEqual(plane + filled[k], kPlaneSamples - filled[k], InitialSample(k)),
           "the rest of a band keeps what it held");
  }
  Expect(document.m_allLoaded == (allLoaded ? 1 : 0), "m_allLoaded is 1 exactly when all seven were read");
  Expect(document.m_fileName == expectedName, "m_fileName is the last chosen file's name");
  Expect(session.notAllLoaded == (allLoaded ? 0 : 1), "one not-all-loaded message unless all seven were read");
  Expect(session.others == readFailures, "every unreadable choice is reported once");
  Expect(document.m_file == nullptr, "no band file is left open");
  Expect(document.m_lastOp == OP_MEAN && document.m_selBand == 3 && document.m_waitMin == 1 &&
             document.m_waitRadMin == 0 && document.m_waitMax == 0,
         "loading leaves the codes and wait flags alone");
  Expect(AllEqual(document.m_result.data(), kPlaneSamples, kResultSample), "loading leaves m_result alone");
  for (int k = 0; k < kBandCount; ++k) {
    Histogram256 counted;
    CountPlane(document.m_band[k].data(), counted);
    Expect(counted.counts == document.BandCounts(k + 1).counts && counted.maxCount == document.BandCounts(k + 1).maxCount,
           "the band counts are those of the planes as loaded");
  }
  // The planes as the next input expects them.
  for (int k = 0; k < kBandCount; ++k) std::memset(document.m_band[k].data(), InitialSample(k), filled[k]);
  document.BandsChanged();
  return 0;
}
