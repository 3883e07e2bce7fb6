// The scene import on crafted files: the input becomes a Landsat metadata text, a VRT and a
// raster file (parts split at "\n%%\n", in that order), written into a scene folder of the
// sandbox, and one of them goes through the whole import, as a `scene` event would take it. The
// metadata is a JSON file (`_MTL.json`) when its text after the first byte starts with '{'. Beside
// the scene folder, and at a fixed path any input can name, lies a secret raster, which no load
// may read: a plane equal to it is a finding. Whatever the input, the load ends (libFuzzer's
// timeout), stays within the load's bound of 1 GiB (run with -rss_limit_mb=1024) and either loads
// or says why; a loaded scene's readout reads a few of its samples.
//
// The target's own memory: AddressSanitizer keeps the stack of every allocation and of every
// quarantined free in its stack depot, which never shrinks; GDAL, PROJ and SQLite are built without
// frame pointers, so that past their first frame the fast unwinder reads stack garbage and nearly
// every stack is new (the depot grew by 230 stacks, 15 KB, an input, the same input again and
// again, while the live heap stayed at 33 MB). Allocations keep two frames here (a finding's input
// replays with ASAN_OPTIONS=malloc_context_size=30 for whole stacks), the quarantine is 16 MB
// instead of 256, and the allocator gives its free pages back after every input, so that the RSS
// limit measures the load and not the target's past.
#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scene/geotiff_writer.h"
#include "scene/scene_import.h"

namespace {

using namespace zandrel;
using fuzzing::Expect;
namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "\n%%\n";
// A load reads in time linear in its window, and a crafted header of a few bytes may give the
// largest window a load takes (65,536 samples across, as sparse blocks that decode to nothing):
// seconds of work in a release build, minutes under the sanitizers. The user cancels such a load;
// the target does too, after this long, so that what it checks is that every load can be
// cancelled and ends, not how long a window of 4 billion samples takes.
constexpr std::chrono::seconds kLongestLoad{5};

// Cancels the load's progress once kLongestLoad has passed, unless the load ends first.
class LoadWatch {
 public:
  explicit LoadWatch(SceneLoadProgress& progress)
      : thread_([this, &progress] {
          std::unique_lock lock(mutex_);
          if (!ended_.wait_for(lock, kLongestLoad, [this] { return done_; })) progress.Cancel();
        }) {}
  ~LoadWatch() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};
// A fixed place that seeds and inputs can name by its absolute path.
constexpr const char* kFixedSecretFolder = "/tmp/zandrel-fuzz-secret";

// A plane no crafted file could hold by chance: a pattern over the whole plane.
std::vector<std::uint8_t> SecretPlane() {
  std::vector<std::uint8_t> plane(kPlaneSamples);
  for (int y = 0; y < kPlaneSide; ++y)
    for (int x = 0; x < kPlaneSide; ++x)
      plane[static_cast<std::size_t>(y) * kPlaneSide + x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
  return plane;
}

void WriteSecret(const std::string& folder, const std::vector<std::uint8_t>& plane) {
  fs::create_directories(folder);
  const std::string path = folder + "/secret.tif";
  if (fs::exists(path)) return;
  const SceneGeoreference georeference{"", {500000, 30, 0, 4000000, 0, -30}};
  std::string error;
  Expect(WriteGeoTiffPlane(plane.data(), kPlaneSide, &georeference, path, error), "the secret raster is written");
}

struct Fixture {
  std::string scene;  // the folder the crafted files go into
  std::vector<std::uint8_t> secret;
};

const Fixture& TheFixture() {
  static const Fixture fixture = [] {
    fuzzing::QuietOutput();
    Fixture made;
    const std::string root = fuzzing::Sandbox::Get().Folder();
    made.scene = root + "/scene";
    fs::create_directories(made.scene);
    made.secret = SecretPlane();
    WriteSecret(root + "/secret", made.secret);
    WriteSecret(kFixedSecretFolder, made.secret);
    return made;
  }();
  return fixture;
}

std::vector<std::string_view> Parts(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const std::size_t at = input.find(kSeparator);
    parts.push_back(input.substr(0, at));
    if (at == std::string_view::npos) break;
    input.remove_prefix(at + kSeparator.size());
  }
  parts.resize(3);
  return parts;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The readout of a loaded scene: its corners and centre, each band's sample read from the files.
void ProbeScene(const LoadedScene& scene) {
  if (!scene.probe) return;
  for (const auto& [column, row] : {std::pair{0, 0}, std::pair{kPlaneSide / 2, kPlaneSide / 2},
                                    std::pair{kPlaneSide - 1, kPlaneSide - 1}}) {
    const ProbedPlace place = scene.probe->Probe(column, row);
    for (const ProbedValue& value : place.values) Expect(!(value.valid && value.unreadable), "a value is valid or not");
  }
}

}  // namespace

extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=2"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixture& fixture = TheFixture();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> parts = Parts(input);
  const bool json = parts[0].size() > 1 && parts[0][1] == '{';
  const std::string metadata = fixture.scene + (json ? "/LC08_FUZZ_MTL.json" : "/LC08_FUZZ_MTL.txt");
  const std::string vrt = fixture.scene + "/scene.vrt";
  const std::string raster = fixture.scene + "/band.tif";
  WriteFile(metadata, json ? parts[0].substr(1) : parts[0]);
  WriteFile(vrt, parts[1]);
  WriteFile(raster, parts[2]);

  // The first byte chooses what is loaded: the metadata with its sensor's defaults, the VRT, or
  // the raster, each of the latter two for plane 1. Metadata that starts as XML is a Sentinel-2
  // product's instead.
  SceneRequest request;
  const unsigned choice = size > 0 ? data[0] % 3 : 0;
  if (choice == 0 && parts[0].starts_with("<")) {
    const std::string product = fixture.scene + "/MTD_MSIL1C.xml";
    WriteFile(product, parts[0]);
    request.files = {product};
  } else if (choice == 0) {
    request.files = {metadata};
  } else {
    request.files = {choice == 1 ? vrt : raster};
    request.bands = {"1", "0", "0", "0", "0", "0", "0"};
  }
  // The allocator's free pages go back to the system once the load is over.
  struct Purge {
    ~Purge() {
#if defined(__has_feature) && __has_feature(address_sanitizer)
      __sanitizer_purge_allocator();
#endif
    }
  } purge;
  SceneLoadProgress progress;
  SceneLoadResult result = [&] {
    const LoadWatch watch(progress);
    return LoadScene(request, &progress);
  }();
  if (!result) {
    Expect(!result.Error().reason.empty(), "a refused load says why");
    return 0;
  }
  const LoadedScene& scene = result.Scene();
  Expect(std::any_of(scene.loaded.begin(), scene.loaded.end(), [](std::uint8_t flag) { return flag == 1; }),
         "a load reads at least one plane");
  for (int k = 0; k < kBandCount; ++k)
    if (scene.loaded[k] == 1)
      Expect(std::memcmp(scene.planes[k].data(), fixture.secret.data(), kPlaneSamples) != 0,
             "no crafted file reads the secret raster outside the scene's folder");
  ProbeScene(scene);
  return 0;
}
