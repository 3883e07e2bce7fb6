// A load checks each of its files once (scene/gdal/load_checks.h): what it kept stands only while
// the file is the one it checked, and every copy of a kept file reads it as a file of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/load_checks.h"
#include "scene/gdal/regular_file.h"
#include "scene/gdal/safe_open.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/support/crafted_tiff.h"

namespace zandrel::testing {
namespace {

using gdal::CheckedFiles;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(LoadChecks, KeptOnlyWhileALoadRuns) {
  EXPECT_EQ(CheckedFiles::Current(), nullptr);
  {
    const CheckedFiles::LoadScope load;
    const std::shared_ptr<CheckedFiles> record = CheckedFiles::Current();
    ASSERT_NE(record, nullptr);
    {
      const CheckedFiles::LoadScope overlapping;
      EXPECT_EQ(CheckedFiles::Current(), record) << "loads that overlap share the record";
    }
    EXPECT_EQ(CheckedFiles::Current(), record) << "the first load still runs";
  }
  EXPECT_EQ(CheckedFiles::Current(), nullptr);
  const CheckedFiles::LoadScope next;
  ASSERT_NE(CheckedFiles::Current(), nullptr);
  EXPECT_FALSE(CheckedFiles::Current()->CanonicalOf("/nothing/checked")) << "a new load starts with nothing";
}

// A file rewritten in the middle of a load is checked again when it is opened next: the rewritten
// one's blocks are far beyond the bound.
TEST(LoadChecks, AFileChangedDuringTheLoadIsCheckedAgain) {
  TempFolder folder;
  RasterLayout layout;
  layout.width = layout.height = 64;
  const std::string file = folder / "band.tif";
  WriteRaster(file, layout);
  gdal::StartGdal();
  const CheckedFiles::LoadScope load;
  std::string reason;
  const std::optional<gdal::ChosenFile> chosen = gdal::CheckChosenFile(file, reason);
  ASSERT_TRUE(chosen) << reason;
  ASSERT_TRUE(gdal::OpenSceneRaster(*chosen, "", reason)) << reason;
  ASSERT_TRUE(gdal::OpenSceneRaster(*chosen, "", reason)) << "the same file, unchanged: " << reason;
  WriteBytes(file, CraftedTiffBytes({65536, 65536, 65536, 8}));
  EXPECT_FALSE(gdal::OpenSceneRaster(*chosen, "", reason));
  EXPECT_NE(reason.find("blocks of 65536 x 65536"), std::string::npos) << reason;
}

// Each copy of a file the load keeps reads it whole, wherever an earlier read of another copy ended.
TEST(LoadChecks, EveryCopyReadsTheWholeFile) {
  TempFolder folder;
  const std::string file = folder / "metadata.txt";
  const std::string text = "GROUP = LANDSAT_METADATA_FILE\n" + std::string(5000, 'x') + "\nEND\n";
  WriteBytes(file, text);
  const CheckedFiles::LoadScope load;
  for (int read = 1; read <= 3; ++read) {
    std::string got, reason;
    ASSERT_TRUE(gdal::ReadRegularFile(file, 1 << 20, "too large", got, reason)) << reason;
    EXPECT_EQ(got, text) << "read " << read;
  }
}

}  // namespace
}  // namespace zandrel::testing
