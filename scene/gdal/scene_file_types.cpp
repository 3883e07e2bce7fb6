// The kinds of file Open Scene's chooser lists, from GDAL's own metadata of the drivers a scene
// may be read with (GDAL_DCAP_RASTER, GDAL_DMD_LONGNAME, GDAL_DMD_EXTENSIONS): what its
// extensions say GDAL reads, rather than a list kept by hand. A driver whose files carry no
// extension of their own (ENVI's data files, which its .hdr beside them describes; the .hdr
// itself GDAL refuses) lists every file.
#include <gdal.h>

#include <sstream>

#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/import_entries.h"

namespace zandrel::gdal {

std::vector<SceneFileType> SceneFileTypes() {
  StartGdal();
  std::vector<SceneFileType> types;
  for (const std::string& name : AllowedDrivers()) {
    GDALDriverH driver = GDALGetDriverByName(name.c_str());
    if (driver == nullptr || GDALGetMetadataItem(driver, GDAL_DCAP_RASTER, nullptr) == nullptr) continue;
    SceneFileType type;
    const char* longName = GDALGetMetadataItem(driver, GDAL_DMD_LONGNAME, nullptr);
    type.name = longName != nullptr ? longName : name;
    const char* extensions = GDALGetMetadataItem(driver, GDAL_DMD_EXTENSIONS, nullptr);
    std::istringstream words(extensions != nullptr ? extensions : "");
    for (std::string extension; words >> extension;) type.extensions.push_back(extension);
    types.push_back(std::move(type));
  }
  return types;
}

}  // namespace zandrel::gdal
