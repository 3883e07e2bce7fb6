// Image Processing > Export Index...: the index last computed from the scene, as a single-band
// Float32 GeoTIFF on its own grid over the window it was computed over (every source pixel whose
// centre lies in it), georeferenced as that grid, nodata -9999 where a pixel has no value (nodata,
// fill, masked, or not a finite number); what a script's `dump index FILE.tif` writes. The chooser
// asks before it replaces a file, and a name without .tif or .tiff gets .tif. Written whole or not
// at all; without an index, or when it cannot be written, a message box says so.
#include <cctype>
#include <filesystem>

#include "ops/operations.h"
#include "platform/control_characters.h"
#include "platform/file_dialog.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "scene/geotiff_writer.h"
#include "document/zandrel_doc.h"

namespace zandrel {

bool WriteSpectralIndex(const CZandrelDoc& document, const std::string& path, std::string& error) {
  if (!document.m_index || !document.m_index->source) {
    error = kNoIndexComputed;
    return false;
  }
  return document.m_index->source->WriteGeoTiff(path, error);
}

void ExportIndexCommand(CWnd& view, CZandrelDoc& document) {
  if (!document.m_index) {
    view.MessageBox(kNoIndexComputed, nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  const std::string folder = std::filesystem::current_path().string();
  const std::optional<std::string> chosen = TheWindowSystem().RunFilteredFileChooser(
      FileChooserMode::SaveAs, folder, "Export Index", {{"GeoTIFF", {"*.tif", "*.tiff"}}});
  if (!chosen) return;
  std::filesystem::path path(*chosen);
  if (path.is_relative()) path = std::filesystem::path(folder) / path;
  std::string full = path.lexically_normal().string();
  if (!IsGeoTiffName(full)) full += ".tif";
  std::string error;
  if (!WriteSpectralIndex(document, full, error))
    view.MessageBox("Cannot write \"" + EscapeControlCharacters(full) + "\":\n" + EscapeControlCharacters(error), "Error",
                    MB_OK | MB_ICONERROR);
}

}  // namespace zandrel
