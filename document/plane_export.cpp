/*
 * Chooses the writer by the file's name: a GeoTIFF name takes the document's georeference along,
 * or a null pointer when there is none, and other names go to WritePlane.
 */
#include "document/plane_export.h"

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/image_files.h"
#include "scene/geotiff_writer.h"
#include "document/zandrel_doc.h"

namespace zandrel {

bool ExportPlane(const CZandrelDoc& document, const std::uint8_t* plane, const std::string& path, std::string& error) {
  if (!IsGeoTiffName(path)) {
    if (WritePlane(plane, kPlaneSide, path)) return true;
    // errno is read straight after the failed write, before another call can change it.
    error = WriteFailureReason(errno);
    return false;
  }
  const SceneGeoreference* georeference =
      document.m_sceneGeoreference ? &*document.m_sceneGeoreference : nullptr;
  return WriteGeoTiffPlane(plane, kPlaneSide, georeference, path, error);
}

}  // namespace zandrel
