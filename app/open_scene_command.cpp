// File's Open Scene: a chooser of the files GDAL reads here, then the band dialog with the
// source's bands and the load's defaults, then the load, with its progress and its first picture.
// The chooser starts in the folder of the scene chosen before.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <variant>

#include "app/zandrel_view.h"
#include "dialogs/scene_bands_dlg.h"
#include "platform/letter_case.h"
#include "platform/window_system.h"
#include "scene/scene_description.h"
#include "scene/scene_import.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";

const std::vector<std::string> kLandsatMetadata = {"*_MTL.txt", "*_MTL.json", "*_mtl.txt", "*_mtl.json"};
const std::vector<std::string> kSentinel2Metadata = {"MTD_MSIL1C.xml", "MTD_MSIL2A.xml"};

// The kinds of file that load, as the scene import's drivers name them (GDAL's own metadata),
// then Landsat and Sentinel-2 metadata and all files; the first entry holds them all. Names are matched in either
// case, as products write them. A kind whose files take any name (ENVI's data files) lists all.
std::vector<FileFilter> SceneFilters() {
  FileFilter scenes{"Scenes", {}};
  std::vector<FileFilter> kinds;
  for (const SceneFileType& type : SceneFileTypes()) {
    FileFilter kind{type.name, {}};
    for (const std::string& extension : type.extensions)
      for (const std::string& pattern : {"*." + extension, "*." + UpperCase(extension)})
        if (std::find(kind.patterns.begin(), kind.patterns.end(), pattern) == kind.patterns.end())
          kind.patterns.push_back(pattern);
    scenes.patterns.insert(scenes.patterns.end(), kind.patterns.begin(), kind.patterns.end());
    if (kind.patterns.empty()) kind.patterns.push_back("*");
    kinds.push_back(std::move(kind));
  }
  scenes.patterns.insert(scenes.patterns.end(), kLandsatMetadata.begin(), kLandsatMetadata.end());
  scenes.patterns.insert(scenes.patterns.end(), kSentinel2Metadata.begin(), kSentinel2Metadata.end());
  std::vector<FileFilter> filters = {scenes};
  filters.insert(filters.end(), kinds.begin(), kinds.end());
  filters.push_back({"Landsat metadata", kLandsatMetadata});
  filters.push_back({"Sentinel-2 metadata", kSentinel2Metadata});
  filters.push_back({"All files", {"*"}});
  return filters;
}

}  // namespace

void CZandrelView::OnOpenScene() {
  if (sceneFolder_.empty()) sceneFolder_ = std::filesystem::current_path().string();
  const std::optional<std::string> chosen =
      TheWindowSystem().RunFilteredFileChooser(FileChooserMode::Open, sceneFolder_, "Open Scene", SceneFilters());
  if (!chosen) return;
  std::filesystem::path path(*chosen);
  if (path.is_relative()) path = std::filesystem::path(sceneFolder_) / path;
  OpenSceneFile(path.lexically_normal().string());
}

void CZandrelView::OpenSceneFile(const std::string& chosen) {
  const std::filesystem::path path(chosen);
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
