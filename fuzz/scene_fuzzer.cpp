// The scene import on crafted files: the input becomes a Landsat metadata text, a VRT and a
// raster file (parts split at "\n%%\n", in that order), written into a scene folder of the
// sandbox, and one of them goes through the whole import, as a `scene` event would take it. Beside
// the scene folder, and at a fixed path any input can name, lies a secret raster, which no load
// may read: a plane equal to it is a finding. Whatever the input, the load ends (libFuzzer's
// timeout), stays within memory (its RSS limit) and either loads or says why.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scene/geotiff_writer.h"
#include "scene/scene_import.h"

namespace {

using namespace zandrel;
using fuzzing::Expect;
namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "\n%%\n";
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixture& fixture = TheFixture();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> parts = Parts(input);
  const std::string metadata = fixture.scene + "/LC08_FUZZ_MTL.txt";
  const std::string vrt = fixture.scene + "/scene.vrt";
  const std::string raster = fixture.scene + "/band.tif";
  WriteFile(metadata, parts[0]);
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
  SceneLoadResult result = LoadScene(request);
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
  return 0;
}
