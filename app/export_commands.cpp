// File's exports: the result plane or a band as a single-band Byte GeoTIFF that carries the
// scene's georeferencing (what a script's `dump ... .tif` writes), and the view's picture as PNG
// (what `screenshot ... .png` writes). Each asks for the file in a save-as chooser of its type,
// which asks before it replaces a file; a name without the type's extension gets it. Every file is
// written whole or not at all; one that cannot be written is said in a message box.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/zandrel_view.h"
#include "dialogs/choose_channel_dlg.h"
#include "platform/atomic_file.h"
#include "platform/control_characters.h"
#include "platform/file_dialog.h"
#include "platform/image_files.h"
#include "platform/letter_case.h"
#include "platform/window_system.h"
#include "scene/geotiff_writer.h"
#include "document/plane_export.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";

const std::vector<FileFilter> kGeoTiff = {{"GeoTIFF", {"*.tif", "*.tiff"}}};
const std::vector<FileFilter> kPng = {{"PNG image", {"*.png"}}};

// The chosen file with the extension its type needs; nothing when the chooser is cancelled.
std::optional<std::string> ChooseTarget(const std::string& title, const std::vector<FileFilter>& filters,
                                        const std::string& extension, bool (*hasType)(const std::string&)) {
  const std::string folder = std::filesystem::current_path().string();
  std::optional<std::string> chosen =
      TheWindowSystem().RunFilteredFileChooser(FileChooserMode::SaveAs, folder, title, filters);
  if (!chosen) return std::nullopt;
  std::filesystem::path path(*chosen);
  if (path.is_relative()) path = std::filesystem::path(folder) / path;
  std::string full = path.lexically_normal().string();
  if (!hasType(full)) full += extension;
  return full;
}

// The extension in any case, as the writer reads it (platform/image_files.h).
bool IsPngName(const std::string& path) { return HasExtension(path, ".png"); }

void SayCannotWrite(CWnd& view, const std::string& path, const std::string& reason) {
  view.MessageBox("Cannot write \"" + EscapeControlCharacters(path) + "\":\n" + EscapeControlCharacters(reason),
                  kErrorCaption, MB_OK | MB_ICONERROR);
}

void ExportPlaneAs(CWnd& view, const CZandrelDoc& document, const std::uint8_t* plane, const std::string& title) {
  const std::optional<std::string> path = ChooseTarget(title, kGeoTiff, ".tif", IsGeoTiffName);
  if (!path) return;
  std::string error;
  if (!ExportPlane(document, plane, *path, error)) SayCannotWrite(view, *path, error);
}

}  // namespace

void CZandrelView::OnExportResult() {
  ExportPlaneAs(*this, *GetDocument(), GetDocument()->m_result.data(), "Export Result");
}

void CZandrelView::OnExportBand() {
  // Which band, asked as every operation asks it; the choice is no operation's, so the band that
  // the last operation read stays the selected one.
  choose_channel_dlg dialog;
  if (dialog.DoModal() != IDOK || dialog.m_channel < 0 || dialog.m_channel >= kBandCount) return;
  const int band = dialog.m_channel + 1;
  ExportPlaneAs(*this, *GetDocument(), GetDocument()->m_band[band - 1].data(), "Export Band " + std::to_string(band));
}

void CZandrelView::OnExportView() {
  const std::optional<std::string> path = ChooseTarget("Export View", kPng, ".png", IsPngName);
  if (!path) return;
  if (!WritePicture(Picture(), *path)) SayCannotWrite(*this, *path, WriteFailureReason(errno));
}

}  // namespace zandrel
