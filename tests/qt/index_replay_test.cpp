// The index, the mask, the colour maps and the physical values over a Landsat 8 product, played
// headless (`--script`) and in the real window (`--replay`), whose dialogs take the answers
// typed in: the same printed lines and picture; recorded in the window, they are written in the
// script's own words, and the record plays as the session did.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/physical_products.h"
#include "tests/qt/window_test_support.h"

namespace zandrel::testing {
namespace {

const std::string kEvents =
    "index NDVI\nmove 500 400\ncommand \"View > Colour Map > Diverging\"\nmask default on\n"
    "index \"(B5 - B4) / (B5 + B4)\" scale=-0.5,0.5\nphysical on\nmove 400 300\ncopy\nphysical off\n"
    "command \"View > Mask Overlay\"\nmask cloud,oif off\n";
const std::string kEnding = "state\nscreenshot shot.ppm\n";

std::string WriteProduct(const TempFolder& folder) {
  Level1Product product = Landsat8Level1();
  product.width = product.height = 300;
  product.dn = [](std::size_t band, int x, int y) {
    if ((x + 3 * y + static_cast<int>(band)) % 89 == 0) return 0.0;
    return 7000.0 + 1500.0 * static_cast<double>(band % 4) + 20.0 * x + 11.0 * y +
           2500.0 * std::sin(x / 17.0 + static_cast<double>(band));
  };
  product.quality = [](int x, int y) -> std::uint16_t { return (x / 30 + y / 20) % 4 == 0 ? 22280 : 21824; };
  return WriteLevel1Product(folder.Path().string(), product);
}

TEST(IndexReplay, WindowAndHeadlessAgreeAndTheRecordIsInTheScriptsWords) {
  TempFolder folder;
  IsolateEnvironment(folder);
  const std::string metadata = WriteProduct(folder);
  const std::vector<std::string> scene = {"--scene", metadata};
  const SessionRun headless = RunSession(folder, kEvents + kEnding, scene);
  ASSERT_EQ(headless.exitStatus, 0) << headless.err;
  const std::vector<std::uint8_t> shot = ReadFile(folder / "shot.ppm");
  ASSERT_FALSE(shot.empty());
  std::vector<std::string> args = scene;
  args.insert(args.end(), {"--record", "out.txt"});
  const SessionRun window = RunReplay(folder, kEvents + kEnding, args);
  ASSERT_EQ(window.exitStatus, 0) << window.err;
  EXPECT_EQ(window.OutLines(), headless.OutLines());
  EXPECT_TRUE(ReadFile(folder / "shot.ppm") == shot) << "the window's picture differs";
  const std::string out = ReadText(folder.Path() / "out.txt");
  const std::size_t body = out.find(": replay it with the same\n");
  ASSERT_NE(body, std::string::npos) << out;
  EXPECT_EQ(out.substr(body + std::string(": replay it with the same\n").size()), kEvents) << out;
  const SessionRun recorded = RunSession(folder, out + kEnding, scene);
  ASSERT_EQ(recorded.exitStatus, 0) << recorded.err;
  EXPECT_EQ(recorded.OutLines(), headless.OutLines());
  EXPECT_TRUE(ReadFile(folder / "shot.ppm") == shot);
}

}  // namespace
}  // namespace zandrel::testing
