/*
 * Writes one plane to a file whose format follows from the path: GeoTIFF names go to the GeoTIFF
 * writer, the others to WritePlane.
 */
#include "session/plane_dump.h"

#include "platform/image_files.h"
#include "scene/geotiff_writer.h"
#include "scene/zandrel_doc.h"

namespace zandrel {

bool DumpPlane(const CZandrelDoc& document, const std::uint8_t* plane, const std::string& path) {
  if (!IsGeoTiffName(path)) return WritePlane(plane, kPlaneSide, path);
  const SceneGeoreference* georeference =
      document.m_sceneGeoreference ? &*document.m_sceneGeoreference : nullptr;
  // The writer's message is dropped; the caller learns only success or failure.
  std::string error;
  return WriteGeoTiffPlane(plane, kPlaneSide, georeference, path, error);
}

}  // namespace zandrel
