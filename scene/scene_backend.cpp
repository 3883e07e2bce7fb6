// The scene import's table: the linked one, or the module's, opened by its full path (never
// through the library search path) on the first scene call, and kept open to the end. The
// public scene calls forward to it; without a table they say why, as a scene error.
#include "scene/scene_backend.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "kernels/processor_count.h"

namespace zandrel {
namespace {

#ifndef ZANDREL_SCENE_MODULE_DIR
#define ZANDREL_SCENE_MODULE_DIR "../lib/zandrel"
#endif

std::atomic<const SceneBackend*> g_linked{nullptr};

std::string ModuleReason(const std::string& what) {
  return std::string("the scene import (") + kSceneModuleName + ") " + what;
}

struct LoadedModule {
  const SceneBackend* table = nullptr;
  std::string reason;
};

LoadedModule LoadModule() {
  LoadedModule loaded;
  std::string path;
  for (const std::string& candidate : SceneModuleCandidates()) {
    std::error_code status;
    if (std::filesystem::is_regular_file(candidate, status)) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) {
    loaded.reason = ModuleReason("is not installed");
    return loaded;
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = dlerror();
    loaded.reason = ModuleReason("cannot be loaded: ") + (error != nullptr ? error : path);
    return loaded;
  }
  using Entry = const SceneBackend* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, kSceneBackendSymbol));
  const SceneBackend* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->build == nullptr || std::strcmp(table->build, kSceneBackendBuild) != 0 ||
      table->size < sizeof(SceneBackend)) {
    loaded.reason = ModuleReason("is of another build than the program: " + path);
    return loaded;  // the module stays mapped; nothing of it is called
  }
  loaded.table = table;
  return loaded;
}

}  // namespace

std::vector<std::string> SceneModuleCandidates() {
  std::error_code status;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", status);
  if (status) return {};
  const std::filesystem::path folder = executable.parent_path();
  return {(folder / kSceneModuleName).string(),
          (folder / ZANDREL_SCENE_MODULE_DIR / kSceneModuleName).lexically_normal().string()};
}

void UseLinkedSceneBackend(const SceneBackend& table) { g_linked = &table; }

const SceneBackend* SceneBackendTable(std::string& reason) {
  if (const SceneBackend* linked = g_linked.load()) return linked;
  static std::once_flag once;
  static LoadedModule module;
  std::call_once(once, [] { module = LoadModule(); });
  if (module.table == nullptr) reason = module.reason;
  return module.table;
}

SceneLoadResult LoadScene(const SceneRequest& request, SceneLoadProgress* progress) {
  std::string reason;
  const SceneBackend* backend = SceneBackendTable(reason);
  if (backend == nullptr) return SceneLoadError{request.files.empty() ? "" : request.files.front(), reason};
  SceneRequest counted = request;
  counted.readers = UsableProcessors();
  return backend->loadScene(counted, progress);
}

// Without the import a file cannot be judged: it is taken as a scene, whose load then says that
// the import is missing, rather than opened as something else without a word.
bool OpensAsSceneRaster(const std::string& path) {
  std::string reason;
  const SceneBackend* backend = SceneBackendTable(reason);
  return backend == nullptr || backend->opensAsSceneRaster(path);
}

std::variant<SceneDescription, SceneLoadError> DescribeScene(const std::vector<std::string>& files) {
  std::string reason;
  const SceneBackend* backend = SceneBackendTable(reason);
  if (backend == nullptr) return SceneLoadError{files.empty() ? "" : files.front(), reason};
  return backend->describeScene(files);
}

// Without the import there is nothing it reads to list.
std::vector<SceneFileType> SceneFileTypes() {
  std::string reason;
  const SceneBackend* backend = SceneBackendTable(reason);
  return backend != nullptr ? backend->sceneFileTypes() : std::vector<SceneFileType>{};
}

bool WriteGeoTiffPlane(const std::uint8_t* samples, int side, const SceneGeoreference* georeference,
                       const std::string& path, std::string& error) {
  const SceneBackend* backend = SceneBackendTable(error);
  return backend != nullptr && backend->writeGeoTiffPlane(samples, side, georeference, path, error);
}

std::variant<IndexResult, SceneLoadError> ComputeSpectralIndex(const IndexRequest& request, SceneLoadProgress* progress) {
  std::string reason;
  const SceneBackend* backend = SceneBackendTable(reason);
  if (backend == nullptr) return SceneLoadError{request.scene.files.empty() ? "" : request.scene.files.front(), reason};
  IndexRequest counted = request;
  counted.scene.readers = UsableProcessors();
  return backend->computeSpectralIndex(counted, progress);
}

}  // namespace zandrel
