/*
 * Writes one plane through GDAL to a temporary file next to the target, syncs it and renames it,
 * so that a write that fails partway does not touch the target name. Creating, georeferencing,
 * writing the samples, closing, syncing and renaming depend on that order, and a failed step skips
 * the later ones, except that an open dataset is still closed.
 */
#include "scene/geotiff_writer.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "scene/gdal_setup.h"

namespace zandrel {
namespace {

std::string LastGdalError(const std::string& fallback) {
  const char* message = CPLGetLastErrorMsg();
  return message != nullptr && *message != '\0' ? message : fallback;
}

// The file's contents reach the disk before it takes its final name.
bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  // close() may change errno, which the caller turns into its message, so the value from fsync is
  // kept across it.
  const int reason = errno;
  ::close(fd);
  errno = reason;
  return synced;
}

}  // namespace

bool IsGeoTiffName(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.ends_with(".tif") || lower.ends_with(".tiff");
}

bool WriteGeoTiffPlane(const std::uint8_t* samples, int side, const SceneGeoreference* georeference,
                       const std::string& path, std::string& error) {
  StartGdal();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  // Clears errors of earlier GDAL calls, since the check after GDALClose would take an old one for
  // a failure of this write.
  CPLErrorReset();
  // The same folder keeps the rename within one file system, and the process id keeps two
  // processes apart: process 4211 writes "out.tif" as "out.tif.partial-4211".
  const std::string partial = path + ".partial-" + std::to_string(::getpid());
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  char** options = CSLSetNameValue(nullptr, "COMPRESS", "DEFLATE");
  GDALDatasetH dataset = driver != nullptr ? GDALCreate(driver, partial.c_str(), side, side, 1, GDT_Byte, options)
                                           : nullptr;
  CSLDestroy(options);
  bool written = dataset != nullptr;
  if (written && georeference != nullptr) {
    double transform[6];
    std::copy(georeference->geoTransform.begin(), georeference->geoTransform.end(), transform);
    written = GDALSetGeoTransform(dataset, transform) == CE_None &&
              (georeference->coordinateSystem.empty() ||
               GDALSetProjection(dataset, georeference->coordinateSystem.c_str()) == CE_None);
  }
  // GDALRasterIO takes a non-const buffer for both directions, but GF_Write only reads it. The
  // zero spacings mean packed samples, side bytes to a row.
  if (written)
    written = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, 0, side, side,
                           const_cast<std::uint8_t*>(samples), side, side, GDT_Byte, 0, 0) == CE_None;
  // Closing writes out the file; an error while doing so is GDAL's last one.
  if (dataset != nullptr) {
    GDALClose(dataset);
    if (CPLGetLastErrorType() >= CE_Failure) written = false;
  }
  if (written && !SyncFile(partial)) {
    error = std::strerror(errno);
    written = false;
  } else if (written) {
    std::error_code status;
    std::filesystem::rename(partial, path, status);
    if (status) {
      error = status.message();
      written = false;
    }
  } else if (error.empty()) {
    error = LastGdalError("GDAL could not write the GeoTIFF");
  }
  if (!written) {
    // Its own error code, so that a failed removal does not replace the reason already in error.
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
  }
  CPLPopErrorHandler();
  return written;
}

}  // namespace zandrel
