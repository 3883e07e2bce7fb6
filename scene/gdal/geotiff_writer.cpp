// The GeoTIFF is made by GDAL in a file of its memory file system, then handed whole to the
// program's writer, which puts it in place (temporary file, sync, rename).
#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/atomic_file.h"
#include "scene/gdal/gdal_handles.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/import_entries.h"

namespace zandrel::gdal {
namespace {

// A name of GDAL's memory file system that no other writer of this process uses.
std::string MemoryFileName() {
  static std::atomic<unsigned long> next{0};
  return "/vsimem/zandrel-geotiff-" + std::to_string(next++) + ".tif";
}

struct MemoryFile {
  std::string name;
  ~MemoryFile() { VSIUnlink(name.c_str()); }
};

bool MakeGeoTiff(const std::uint8_t* samples, int side, const SceneGeoreference* georeference,
                 const std::string& name, std::string& error) {
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  const StringList options = MakeStringList({"COMPRESS=DEFLATE"});
  GDALDatasetH dataset =
      driver != nullptr ? GDALCreate(driver, name.c_str(), side, side, 1, GDT_Byte, options.get()) : nullptr;
  bool made = dataset != nullptr;
  if (made && georeference != nullptr) {
    double transform[6];
    std::copy(georeference->geoTransform.begin(), georeference->geoTransform.end(), transform);
    made = GDALSetGeoTransform(dataset, transform) == CE_None &&
           (georeference->coordinateSystem.empty() ||
            GDALSetProjection(dataset, georeference->coordinateSystem.c_str()) == CE_None);
  }
  if (made)
    made = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, 0, side, side,
                        const_cast<std::uint8_t*>(samples), side, side, GDT_Byte, 0, 0) == CE_None;
  // Closing writes out the file; an error while doing so is GDAL's last one.
  if (dataset != nullptr) {
    GDALClose(dataset);
    if (CPLGetLastErrorType() >= CE_Failure) made = false;
  }
  if (!made) error = QuietGdalErrors::Reason("GDAL could not make the GeoTIFF");
  return made;
}

}  // namespace

bool WriteGeoTiffPlane(const std::uint8_t* samples, int side, const SceneGeoreference* georeference,
                       const std::string& path, std::string& error) {
  std::error_code status;
  const std::filesystem::file_status target = std::filesystem::status(path, status);
  if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target) &&
      !std::filesystem::is_directory(target)) {
    error = "a GeoTIFF cannot be written to a pipe or a device";
    return false;
  }
  StartGdal();
  const QuietGdalErrors quiet;
  const MemoryFile memory{MemoryFileName()};
  if (!MakeGeoTiff(samples, side, georeference, memory.name, error)) return false;
  vsi_l_offset length = 0;
  const GByte* bytes = VSIGetMemFileBuffer(memory.name.c_str(), &length, FALSE);
  if (bytes == nullptr) {
    error = "GDAL could not make the GeoTIFF";
    return false;
  }
  if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)))) {
    error = WriteFailureReason(errno);
    return false;
  }
  return true;
}

}  // namespace zandrel::gdal
