// In a program that links the import in (the tests, the benchmarks, the fuzz targets), its table
// is the one the scene calls use: no module is looked for.
#include "scene/gdal/import_entries.h"

namespace zandrel::gdal {
namespace {

[[maybe_unused]] const bool g_linked = (UseLinkedSceneBackend(Backend()), true);

}  // namespace
}  // namespace zandrel::gdal
