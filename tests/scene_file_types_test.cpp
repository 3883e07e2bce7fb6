// Open Scene's kinds of file come from GDAL's metadata of the drivers a scene is read with: every
// extension they name is one whose files load, as GDAL writes them here; ENVI's header, which
// GDAL refuses, is not among them, and ENVI's data files (which take any name) are listed as all.
#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <set>
#include <string>

#include "scene/scene_import.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// A small raster in the driver's format with the extension, copied by GDAL from a GeoTIFF.
bool WriteAs(const TempFolder& folder, const std::string& driverName, const std::string& extension) {
  const std::string source = folder / "source.tif";
  if (!std::filesystem::exists(source)) {
    RasterLayout layout;
    layout.width = 32, layout.height = 32;
    layout.value = [](int, int x, int y) { return static_cast<double>((x + y) % 200); };
    WriteRaster(source, layout);
  }
  GDALDriverH driver = GDALGetDriverByName(driverName.c_str());
  if (driver == nullptr) return false;
  // The scene import's rule that no folder is read on open (which it sets in this process)
  // keeps the raw drivers from opening what they have just written; the copy is made without it.
  const std::string kept = CPLGetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "");
  CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", nullptr);
  GDALDatasetH input = GDALOpen(source.c_str(), GA_ReadOnly);
  const std::string target = folder / ("copy." + extension);
  GDALDatasetH copy = GDALCreateCopy(driver, target.c_str(), input, FALSE, nullptr, nullptr, nullptr);
  const bool written = copy != nullptr;
  if (!written) ADD_FAILURE() << driverName << " ." << extension << ": " << CPLGetLastErrorMsg();
  if (copy != nullptr) GDALClose(copy);
  GDALClose(input);
  CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", kept.empty() ? nullptr : kept.c_str());
  return written;
}

TEST(SceneFileTypes, EveryExtensionListedLoadsAndTheEnviHeaderIsNone) {
  GDALAllRegister();
  TempFolder folder;
  const std::vector<SceneFileType> types = SceneFileTypes();
  std::set<std::string> names;
  int loaded = 0;
  bool enviListsAll = false;
  for (const SceneFileType& type : types) {
    names.insert(type.name);
    if (type.name.find("ENVI") != std::string::npos) enviListsAll = type.extensions.empty();
    for (const std::string& extension : type.extensions) {
      SCOPED_TRACE(type.name + ": ." + extension);
      EXPECT_NE(extension, "hdr") << "GDAL refuses the header itself";
      // The driver of the type by its long name, as GDAL names it.
      std::string driverName;
      for (int i = 0; i < GDALGetDriverCount(); ++i) {
        const char* longName = GDALGetMetadataItem(GDALGetDriver(i), GDAL_DMD_LONGNAME, nullptr);
        if (longName != nullptr && type.name == longName) driverName = GDALGetDriverShortName(GDALGetDriver(i));
      }
      ASSERT_FALSE(driverName.empty());
      if (!WriteAs(folder, driverName, extension)) continue;  // a driver that reads but cannot write
      EXPECT_TRUE(OpensAsSceneRaster(folder / ("copy." + extension)));
      ++loaded;
    }
  }
  EXPECT_GE(loaded, 6) << "GeoTIFF, VRT, ESRI .hdr, Imagine, JPEG 2000, PNG, JPEG";
  EXPECT_TRUE(names.contains("GeoTIFF"));
  EXPECT_TRUE(enviListsAll) << "ENVI's data files take any name";
  // An ENVI data file loads; its header does not.
  ASSERT_TRUE(WriteAs(folder, "ENVI", "dat"));
  EXPECT_TRUE(OpensAsSceneRaster(folder / "copy.dat"));
  EXPECT_FALSE(OpensAsSceneRaster(folder / "copy.hdr"));
}

}  // namespace
}  // namespace zandrel::testing
