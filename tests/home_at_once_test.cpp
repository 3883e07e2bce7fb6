// Home and a zoom back out show planes kept from before, without reading: on a full-size Landsat 8
// scene (7,600 x 7,800, seven bands), after two zooms the scene's files are taken away, and a
// zoom out to the window of the first zoom and then Home still show their planes, bit for bit
// those of the load before, with no read (no wait cursor, no message that a file is missing).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kernels/plane.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/support/piped_session.h"

namespace zandrel::testing {
namespace {

std::string Dumps(const std::string& prefix) {
  std::string script;
  for (int k = 1; k <= kBandCount; ++k) script += "dump band " + std::to_string(k) + " " + prefix + std::to_string(k) + ".raw\n";
  return script;
}

// Sends the lines and a state line; gives what the session printed before the state line.
std::vector<std::string> Exchange(PipedSession& session, const std::string& lines) {
  session.Send(lines + "state\n");
  std::vector<std::string> printed;
  for (std::string line = session.Receive(); !line.starts_with("state "); line = session.Receive()) {
    if (line.empty()) {
      ADD_FAILURE() << "the session stopped after: " << lines;
      break;
    }
    printed.push_back(line);
  }
  return printed;
}

std::string ViewWindow(const std::vector<std::string>& printed) {
  for (const std::string& line : printed)
    if (line.starts_with("view window=")) return line.substr(12);
  return {};
}

TEST(HomeAtOnce, AfterTwoZoomsOnTheFullSceneNoFileIsRead) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "scene");
  LandsatProduct product;
  product.bandSuffixes = {"2", "3", "4", "5", "6", "7", "10"};
  // The drivers register once here: registering from the writers' threads at once is not safe.
  GDALAllRegister();
  {
    std::vector<std::jthread> writers;
    for (std::size_t i = 0; i < product.bandSuffixes.size(); ++i)
      writers.emplace_back([&, i] {
        RasterLayout layout;
        layout.width = 7600, layout.height = 7800, layout.type = GDT_UInt16;
        layout.value = [i](int, int x, int y) {
          return x < 300 ? 0.0 : static_cast<double>(8000 + (x * 7 + y * 3 + static_cast<int>(i) * 911) % 9000);
        };
        WriteRaster(folder / ("scene/" + LandsatBandFile(product, product.bandSuffixes[i])), layout);
      });
  }
  const std::string metadata = WriteLandsatMetadata((folder.Path() / "scene").string(), product);
  PipedSession session(folder, {"--scene", metadata, "--script", "-"});
  Exchange(session, Dumps("load"));
  const std::vector<std::string> first = Exchange(session, "zoom in 500 400\n");
  const std::vector<std::string> second = Exchange(session, "zoom in 300 600\n");
  ASSERT_FALSE(ViewWindow(first).empty());
  ASSERT_FALSE(ViewWindow(second).empty());
  // The files go: a read from now on would say it cannot open them.
  std::filesystem::rename(folder.Path() / "scene", folder.Path() / "gone");
  const std::vector<std::string> back = Exchange(session, "zoom out 300 600\n");
  EXPECT_EQ(back, (std::vector<std::string>{"view window=" + ViewWindow(first)})) << "back to the first zoom's window, unread";
  const std::vector<std::string> home = Exchange(session, "home\n" + Dumps("home"));
  ASSERT_EQ(home.size(), 1u) << home.front();
  EXPECT_TRUE(home[0].starts_with("view window=")) << home[0];
  for (int k = 1; k <= kBandCount; ++k) {
    const std::vector<std::uint8_t> loaded = ReadFile(folder / ("load" + std::to_string(k) + ".raw"));
    ASSERT_EQ(loaded.size(), kPlaneSamples);
    EXPECT_TRUE(ReadFile(folder / ("home" + std::to_string(k) + ".raw")) == loaded) << "plane " << k;
  }
  // A window never read needs the files: the session says it cannot read them, and stays.
  const std::vector<std::string> away = Exchange(session, "zoom in 100 100\n");
  bool said = false;
  for (const std::string& line : away) said = said || line.find("Cannot load the scene") != std::string::npos;
  EXPECT_TRUE(said) << "the test must see a read fail once the files are gone";
}

}  // namespace
}  // namespace zandrel::testing
