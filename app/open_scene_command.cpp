// File's Open Scene: a chooser of the files GDAL reads here, then the band dialog with the
// source's bands and the load's defaults, then the load, with its progress and its first picture.
// The chooser starts in the folder of the scene chosen before.
#include <filesystem>
#include <variant>

#include "app/zandrel_view.h"
#include "dialogs/scene_bands_dlg.h"
#include "platform/window_system.h"
#include "scene/scene_description.h"
#include "scene/scene_import.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";

// GeoTIFF (and COG), JPEG 2000, VRT, ENVI, ERDAS Imagine, Landsat and Sentinel-2 metadata, and all
// files; the first entry holds them all. Names are matched in either case, as products write them.
const std::vector<FileFilter> kSceneFilters = {
    {"Scenes", {"*.tif", "*.tiff", "*.TIF", "*.TIFF", "*.jp2", "*.JP2", "*.vrt", "*.hdr", "*.img", "*_MTL.txt",
                "*_MTL.json", "*_mtl.txt", "*_mtl.json", "MTD_MSIL1C.xml", "MTD_MSIL2A.xml"}},
    {"GeoTIFF", {"*.tif", "*.tiff", "*.TIF", "*.TIFF"}},
    {"JPEG 2000", {"*.jp2", "*.JP2"}},
    {"VRT", {"*.vrt"}},
    {"ENVI", {"*.hdr", "*.dat", "*.bsq", "*.bil", "*.bip"}},
    {"ERDAS Imagine", {"*.img"}},
    {"Landsat metadata", {"*_MTL.txt", "*_MTL.json", "*_mtl.txt", "*_mtl.json"}},
    {"Sentinel-2 metadata", {"MTD_MSIL1C.xml", "MTD_MSIL2A.xml"}},
    {"All files", {"*"}},
};

}  // namespace

void CZandrelView::OnOpenScene() {
  if (sceneFolder_.empty()) sceneFolder_ = std::filesystem::current_path().string();
  const std::optional<std::string> chosen =
      TheWindowSystem().RunFilteredFileChooser(FileChooserMode::Open, sceneFolder_, "Open Scene", kSceneFilters);
  if (!chosen) return;
  std::filesystem::path path(*chosen);
  if (path.is_relative()) path = std::filesystem::path(sceneFolder_) / path;
  const std::vector<std::string> files = {path.lexically_normal().string()};
  sceneFolder_ = path.parent_path().string();
  std::variant<SceneDescription, SceneLoadError> described = DescribeScene(files);
  if (const SceneLoadError* error = std::get_if<SceneLoadError>(&described)) {
    MessageBox(SceneLoadMessage(*error), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  CSceneBandsDlg dialog(std::get<SceneDescription>(described));
  if (dialog.DoModal() != IDOK) return;
  LoadScene(dialog.Request(files));
}

}  // namespace zandrel
