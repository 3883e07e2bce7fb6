// The one symbol that zandrel-gdal.so exports (everything else in it is hidden): its table.
#include "scene/gdal/import_entries.h"

extern "C" __attribute__((visibility("default"))) const zandrel::SceneBackend* zandrel_scene_backend() {
  return &zandrel::gdal::Backend();
}
