// File Open on arbitrary files: the fuzz input becomes a file (as it is, or repeated to any
// length up to past one plane), and the seven choices of LoadBands are answered with it, with the
// sandbox's fixtures (empty, short, long, a folder, a fifo, a device, a file whose read fails, a
// missing file) or with cancel, through the headless backend. A model of the loader gives the
// expected planes, flags, file name and messages: a readable file fills a prefix of its band
// (compared in full), the rest keeps what it held (looked at where a write past the file would
// show); a cancelled or unreadable choice stops the chain and clears only its flag; "You Have
// not Loaded All 7 Files" follows unless all seven were read. A choice that starts as a raster
// does (a TIFF, a JPEG 2000, a PNG, a JPEG, an ERDAS Imagine or ENVI header) and is not exactly a
// plane long is a scene: a question offers Open Scene (answered No here), and the chain stops
// there with that band's flag and the file name as they were, saying nothing more. The planes are not filled afresh
// for each input, and an input reads at most one plane's worth: moving megabytes is what
// bounds the speed of this target.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/zandrel_app.h"
#include "fuzz/fuzz_support.h"
#include "kernels/histogram.h"
#include "platform/headless/headless_session.h"
#include "document/zandrel_doc.h"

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
  bool input = false;                   // the fuzz file
  const std::uint8_t* bytes = nullptr;  // what a readable file holds (its prefix that matters)
  std::size_t size = 0;
};

// Whether a file of these first bytes and this size is a scene that File Open offers to open
// with Open Scene: it starts with a raster format's signature, and is not one plane long (which
// is a raw band whatever its bytes).
bool StartsAsARaster(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size == kPlaneSamples) return false;
  const std::string_view start(reinterpret_cast<const char*>(bytes), std::min<std::size_t>(size, 16));
  using namespace std::string_view_literals;
  for (const std::string_view signature :
       {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv, "\0\0\0\x0CjP  \r\n\x87\n"sv, "\xFF\x4F\xFF\x51"sv,
        "\x89PNG\r\n\x1A\n"sv, "\xFF\xD8\xFF"sv, "EHFA_HEADER_TAG"sv, "ENVI"sv})
    if (start.starts_with(signature)) return true;
  return false;
}

constexpr unsigned kFirstFixtureCode = 4;

// Reading the files into the planes, and checking them, takes most of a run: an input may read
// one whole plane and a few short files, which every behaviour of the loader needs; a larger
// one is left out of the corpus.
constexpr std::size_t kMaxBytesRead = kPlaneSamples + 64 * 1024;

std::uint8_t InitialSample(int band) { return static_cast<std::uint8_t>(0x11 * (band + 1)); }
constexpr std::uint8_t kResultSample = 0x5A;

// The file is the input as it is, or, for one input in kStretchOneIn, repeated to a length
// that is mostly near the start of a plane or at its end, where what the loader does changes,
// and otherwise any length up to past one plane.
constexpr int kStretchOneIn = 4;
constexpr std::size_t kEdgeBytes = 4096;

std::size_t StretchedLength(FuzzedDataProvider& input) {
  const int kind = input.ConsumeIntegralInRange(0, 3);
  const std::size_t offset = input.ConsumeIntegralInRange<std::size_t>(0, kEdgeBytes);
  switch (kind) {
    case 0: return offset;
    case 1: return kPlaneSamples - offset;
    case 2: return kPlaneSamples + offset;
    default: return input.ConsumeIntegralInRange<std::size_t>(0, kPlaneSamples + kEdgeBytes);
  }
}

// The bytes repeated to length: one copy, then the filled part copied after itself, so that the
// work is a few memcpy calls rather than a loop over millions of bytes. The buffer is kept from
// run to run.
const std::uint8_t* Repeated(const std::vector<std::uint8_t>& bytes, std::size_t length) {
  static std::vector<std::uint8_t> repeated;
  if (repeated.size() < length) repeated.resize(length);
  std::size_t filled = std::min(bytes.size(), length);
  if (filled > 0) std::memcpy(repeated.data(), bytes.data(), filled);
  while (filled < length) {
    const std::size_t count = std::min(filled, length - filled);
    std::memcpy(repeated.data() + filled, repeated.data(), count);
    filled += count;
  }
  return repeated.data();
}

// The fuzz file, rewritten in place: the same descriptor for the whole run, its pages kept.
void WriteInputFile(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  static const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Expect(fd >= 0, "the fuzz file opens");
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
    Expect(written > 0, "the fuzz file is written");
    done += static_cast<std::size_t>(written);
  }
  Expect(::ftruncate(fd, static_cast<off_t>(size)) == 0, "the fuzz file takes its length");
}

// Before a run, in place of filling four million samples afresh: the part of a band that the
// loader must write differs from its file at one sample of every page and at its last sample,
// so that a sample the loader did not write shows; the sample just past it and the band's last
// sample hold the band's own value, to be found there after the run.
constexpr std::size_t kPageBytes = 4096;

void PrepareBand(std::uint8_t* plane, const std::uint8_t* source, std::size_t filled, std::uint8_t initial) {
  for (std::size_t i = 0; i < filled; i += kPageBytes) plane[i] = static_cast<std::uint8_t>(~source[i]);
  if (filled > 0) plane[filled - 1] = static_cast<std::uint8_t>(~source[filled - 1]);
  if (filled < kPlaneSamples) plane[filled] = plane[kPlaneSamples - 1] = initial;
}

// The part of a plane past what the loader read, or a plane it did not come to: fread writes
// nothing past the bytes it read, so that only the edges where a fault would show are looked at.
bool Untouched(const std::uint8_t* samples, std::size_t count, std::uint8_t value) {
  return count == 0 || (samples[0] == value && samples[count - 1] == value);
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
  const bool stretch = input.ConsumeIntegralInRange(0, kStretchOneIn - 1) == 0;
  const std::size_t length = StretchedLength(input);
  const std::vector<std::uint8_t> raw = input.ConsumeRemainingBytes<std::uint8_t>();
  const std::string inputPath = sandbox.Folder() + "/input.raw";

  static const std::vector<std::uint8_t> fixtureBytes = [] {
    std::vector<std::uint8_t> bytes(kPlaneSamples);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = fuzzing::FixtureByte(i);
    return bytes;
  }();
  // Four bits per choice: 0..3 the fuzz file, 4..13 the fixtures, 14 and 15 cancel. The codes
  // that mutations reach most often (all bits clear, all set) are the cheap ones, so that the
  // plane-sized fixtures, whose reading and checking take most of a run, come up at their share.
  std::vector<Choice> choices;
  const auto& fixtures = fuzzing::Sandbox::Fixtures();
  bool chainGoesOn = true;
  bool inputRead = false;  // whether the chain comes to the fuzz file at all
  for (int k = 0; k < kBandCount; ++k) {
    const unsigned code = (choiceBits >> (4 * k)) & 0xF;
    Choice choice;
    if (code < kFirstFixtureCode) {
      choice.path = inputPath;
      choice.readable = true;
      choice.input = true;
      inputRead = inputRead || chainGoesOn;
    } else if (code - kFirstFixtureCode < fixtures.size()) {
      const fuzzing::Fixture& fixture = fixtures[code - kFirstFixtureCode];
      choice.path = sandbox.FixturePath(fixture);
      choice.readable = fixture.kind == FixtureKind::File;
      choice.bytes = fixtureBytes.data();
      choice.size = fixture.size;
    }  // else cancel
    chainGoesOn = chainGoesOn && choice.path && choice.readable;
    choices.push_back(choice);
  }
  // The fuzz file's length is known before it is made: an input over the budget costs nothing.
  const std::size_t inputSize = stretch && !raw.empty() ? length : raw.size();
  std::size_t bytesRead = 0;
  for (Choice& choice : choices) {
    if (choice.input) choice.size = inputSize;
    if (!choice.path || !choice.readable) break;
    bytesRead += std::min(choice.size, kPlaneSamples);
  }
  if (bytesRead > kMaxBytesRead) return -1;
  // The fuzz file is made only when it is read.
  const std::uint8_t* content = raw.data();
  if (inputRead) {
    if (inputSize != raw.size()) content = Repeated(raw, length);
    WriteInputFile(inputPath, content, inputSize);
  }
  for (Choice& choice : choices)
    if (choice.input) choice.bytes = content;

  // One application for the whole run: every field the loader may touch is set afresh below, and
  // the planes are prepared for each input.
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

  // The model: the chain runs until the first choice that is not read.
  std::uint8_t expectedLoaded[kBandCount];
  for (int k = 0; k < kBandCount; ++k) expectedLoaded[k] = (loadedBefore >> k) & 1;
  std::vector<std::size_t> filled(kBandCount, 0);
  std::vector<const std::uint8_t*> source(kBandCount, nullptr);
  std::string expectedName;
  int readFailures = 0;
  bool offeredScene = false;
  for (int k = 0; k < kBandCount; ++k) {
    const Choice& choice = choices[k];
    if (choice.path && choice.readable && StartsAsARaster(choice.bytes, choice.size)) {
      offeredScene = true;
      break;
    }
    if (choice.path) expectedName = std::filesystem::path(*choice.path).filename().string();
    expectedLoaded[k] = choice.path && choice.readable ? 1 : 0;
    if (choice.path && !choice.readable) ++readFailures;
    if (expectedLoaded[k] == 0) break;
    filled[k] = std::min(choice.size, kPlaneSamples);
    source[k] = choice.bytes;
  }
  const bool allLoaded = std::all_of(std::begin(expectedLoaded), std::end(expectedLoaded), [](auto f) { return f == 1; });
  // The scene's question stands for the not-all-loaded message.
  const bool notAllLoadedSaid = !allLoaded && !offeredScene;
  for (int k = 0; k < kBandCount; ++k)
    PrepareBand(document.m_band[k].data(), source[k], filled[k], InitialSample(k));

  app.MainFrame()->OnCmdMsg(ID_FILE_OPEN, CommandAction::Run);
  // The choices that the chain did not come to.
  while (!session.Answers().Empty()) session.Answers().Take("the end of the run");


  for (int k = 0; k < kBandCount; ++k) {
    Expect(document.m_loaded[k] == expectedLoaded[k], "m_loaded follows the choices");
    const std::uint8_t* plane = document.m_band[k].data();
    if (filled[k] > 0) Expect(std::memcmp(plane, source[k], filled[k]) == 0, "a band holds its file's bytes");
    Expect(Untouched(plane + filled[k], kPlaneSamples - filled[k], InitialSample(k)),
           "the rest of a band keeps what it held");
  }
  Expect(document.m_allLoaded == (allLoaded ? 1 : 0), "m_allLoaded is 1 exactly when all seven were read");
  Expect(document.m_fileName == expectedName, "m_fileName is the last chosen file's name");
  Expect(session.notAllLoaded == (notAllLoadedSaid ? 1 : 0),
         "one not-all-loaded message unless all seven were read or a scene was offered");
  Expect(session.others == readFailures + (offeredScene ? 1 : 0),
         "every unreadable choice is reported once, and a scene offered once");
  Expect(document.m_file == nullptr, "no band file is left open");
  Expect(document.m_lastOp == OP_MEAN && document.m_selBand == 3 && document.m_waitMin == 1 &&
             document.m_waitRadMin == 0 && document.m_waitMax == 0,
         "loading leaves the codes and wait flags alone");
  Expect(Untouched(document.m_result.data(), kPlaneSamples, kResultSample), "loading leaves m_result alone");
  // A load that wrote any plane recounts the bands: the counts the document keeps follow its
  // planes. (The harness itself prepares the planes without a recount, so a run that reads nothing
  // is not checked.) A count of a whole plane under the sanitizers costs several runs: one band,
  // in one input of 256, keeps the run fast.
  if (std::any_of(filled.begin(), filled.end(), [](std::size_t n) { return n > 0; }) &&
      std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size)) % 256 == 0) {
    const int counted = static_cast<int>((bytesRead + loadedBefore) % kBandCount);
    Histogram256 counts;
    CountPlane(document.m_band[counted].data(), counts);
    Expect(counts.counts == document.BandCounts(counted + 1).counts &&
               counts.maxCount == document.BandCounts(counted + 1).maxCount,
           "the band counts are those of the planes as loaded");
  }
  return 0;
}
