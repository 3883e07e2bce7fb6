// The handler of plain paths (scene_file_system.h). It stands in for GDAL's own, which it keeps
// for what the rule lets through unchanged: writes outside a scene's scope, folder lists and the
// looks (stat) at names the rule allows.
#include "scene/gdal/scene_file_system.h"

#include <cpl_conv.h>
#include <cpl_vsi_virtual.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/control_characters.h"
#include "scene/gdal/descriptor_handle.h"
#include "scene/gdal/imagine_entries.h"
#include "scene/gdal/regular_file.h"

namespace zandrel::gdal {
namespace {

// The innermost scope of this thread. Scopes form a stack through outer_, and a thread that opened
// none, such as a GDAL worker, sees null here even while another thread loads.
thread_local SceneFileScope* t_scope = nullptr;

// Atomic because handlers are called from several threads at once, with or without a scope.
std::atomic<long> g_opened{0};
std::atomic<long> g_refused{0};
std::atomic<long> g_reads{0};

// GDAL's data files (coordinate systems, tables) are read from its own folder; canonical, or empty.
std::string& GdalDataFolder() {
  // Written once by InstallSceneFileSystem and read without a lock afterwards, so it must not
  // change once files are being opened.
  static std::string folder;
  return folder;
}

// Locates the folder by one file known to lie in it. The result is made canonical because MayOpen
// compares it with canonical paths; an empty result means that no data folder is exempt from the
// rule.
std::string FindGdalDataFolder() {
  const char* found = CPLFindFile("gdal", "gdalvrt.xsd");
  if (found == nullptr) return {};
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(std::filesystem::path(found).parent_path(), error);
  return error ? std::string() : real.string();
}

// Resolves links and dots to the path the rule is judged by. Only something that exists can be
// resolved, so a missing file or a dangling link gives nothing. The buffer comes from realpath and
// is released here.
std::optional<std::string> Canonical(const char* name) {
  if (name == nullptr || *name == '\0') return std::nullopt;
  char* resolved = ::realpath(name, nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string real = resolved;
  std::free(resolved);
  return real;
}

// Names can come from inside a scene's files, so control characters are escaped before they reach
// a message; null is shown as empty.
std::string Shown(const char* name) { return EscapeControlCharacters(name != nullptr ? name : ""); }

// Judges the mode as fopen reads it: "rb" only reads, while "r+b", "wb" and "ab" write. A null
// mode counts as reading.
bool Writes(const char* access) {
  return access != nullptr && (std::strchr(access, 'w') != nullptr || std::strchr(access, 'a') != nullptr ||
                               std::strchr(access, '+') != nullptr);
}

// Reads go through OpenRegularFile in and out of a scope; the scope only adds the limit on place.
// What passes unchanged is handed to system_, and what changes files is handed on only when the
// thread has no scope.
class SceneFileSystem final : public VSIFilesystemHandler {
 public:
  // Takes GDAL's own handler, which GDAL no longer owns once this one is in its place.
  explicit SceneFileSystem(VSIFilesystemHandler* system) : system_(system) {}

  VSIVirtualHandle* Open(const char* name, const char* access, bool setError, CSLConstList options) override {
    SceneFileScope* scope = SceneFileScope::Current();
    if (Writes(access)) {
      if (scope == nullptr) return system_->Open(name, access, setError, options);
      return Refused(scope, "it would write the file \"" + Shown(name) + "\", which a scene's load may not", setError);
    }
    std::string reason;
    OpenFailure failure = OpenFailure::Missing;
    const PlaceCheck allowed = [scope](const std::string& real, std::string& why) {
      return scope == nullptr || scope->MayOpen(real, why);
    };
    // The two failures are treated differently. A file that breaks the rule is recorded on the
    // scope and fails the load, while one that is merely missing is an ordinary failed open, since
    // drivers probe for side files that often do not exist.
    std::optional<OpenedFile> opened = OpenRegularFile(name != nullptr ? name : "", allowed, reason, &failure);
    if (!opened) {
      if (failure == OpenFailure::Refused)
        return Refused(scope, "it names the file \"" + Shown(name) + "\", which a scene may not read: " + reason, setError);
      // Saved first because reporting the error may overwrite errno, which the caller can then
      // still read as the open left it.
      const int error = errno;
      if (setError) VSIError(VSIE_FileError, "%s: %s", name != nullptr ? name : "", reason.c_str());
      errno = error;
      return nullptr;
    }
    // An Imagine file that a load's file names (the overviews' .rrd) is walked as the load's own is.
    if (scope != nullptr) {
      std::string header(16, '\0');
      // Reading at a fixed offset leaves the descriptor's position alone, so the handle still
      // starts at the first byte. A failed read leaves an empty header and a short file a shorter
      // one.
      const ssize_t got = ::pread(opened->descriptor.Get(), header.data(), header.size(), 0);
      header.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      const std::string problem = IsImagineHeader(header) ? ImagineEntriesProblem(opened->descriptor.Get()) : "";
      if (!problem.empty())
        return Refused(scope, "it names the Imagine file \"" + Shown(name) + "\", which GDAL cannot read within a scene's bounds: " + problem, setError);
    }
    ++g_opened;
    // The handle takes over the descriptor, and the caller owns the handle.
    return new DescriptorHandle(std::move(opened->descriptor));
  }

  int Stat(const char* name, VSIStatBufL* status, int flags) override {
    if (SceneFileScope* scope = SceneFileScope::Current()) {
      // A name outside the rule that leads somewhere is refused as an open of it would be.
      const std::optional<std::string> real = Canonical(name);
      struct stat led {};
      std::string why;
      // Two cases are refused. A resolved path fails when it may be neither looked at nor opened;
      // MayOpen is asked again because MayLookAt keeps no reason. A name that realpath cannot
      // resolve but stat can, such as a /proc/self/fd entry for a pipe, fails with a reason of its
      // own, and the comma makes that branch true. A name that leads nowhere falls through to the
      // system's plain answer.
      if (real ? !scope->MayLookAt(*real) && !scope->MayOpen(*real, why)
               : name != nullptr && ::stat(name, &led) == 0 &&
                     (why = S_ISREG(led.st_mode) ? "it has no place on a disk" : "it is not a regular file", true)) {
        ++g_refused;
        scope->Refuse("it names the file \"" + Shown(name) + "\", which a scene may not read: " + why);
        // To the driver the file looks missing; the recorded refusal is what tells the load
        // otherwise.
        errno = ENOENT;
        return -1;
      }
    }
    return system_->Stat(name, status, flags);
  }

  char** ReadDirEx(const char* folder, int most) override {
    if (!MayList(folder)) return nullptr;
    return system_->ReadDirEx(folder, most);
  }
  // Goes through ReadDirEx so that the folder check applies here too; 0 sets no limit on the
  // number of entries.
  char** ReadDir(const char* folder) override { return ReadDirEx(folder, 0); }
  char** SiblingFiles(const char* name) override {
    return SceneFileScope::Current() != nullptr ? nullptr : system_->SiblingFiles(name);
  }
  VSIDIR* OpenDir(const char* folder, int depth, const char* const* options) override {
    if (!MayList(folder)) return nullptr;
    return system_->OpenDir(folder, depth, options);
  }

  // What changes files: none of it in a scene's scope.
  int Unlink(const char* name) override { return Unscoped() ? system_->Unlink(name) : Denied(); }
  int* UnlinkBatch(CSLConstList names) override { return Unscoped() ? system_->UnlinkBatch(names) : nullptr; }
  int Mkdir(const char* name, long mode) override { return Unscoped() ? system_->Mkdir(name, mode) : Denied(); }
  int Rmdir(const char* name) override { return Unscoped() ? system_->Rmdir(name) : Denied(); }
  int RmdirRecursive(const char* name) override { return Unscoped() ? system_->RmdirRecursive(name) : Denied(); }
  int Rename(const char* from, const char* to) override { return Unscoped() ? system_->Rename(from, to) : Denied(); }
  bool Sync(const char* source, const char* target, const char* const* options, GDALProgressFunc progress,
            void* progressData, char*** outputs) override {
    // The test comes first, so within a scope the system's handler is not called at all; the same
    // order is used in the other methods written this way.
    return Unscoped() && system_->Sync(source, target, options, progress, progressData, outputs);
  }
  char** GetFileMetadata(const char* name, const char* domain, CSLConstList options) override {
    return Unscoped() ? system_->GetFileMetadata(name, domain, options) : nullptr;
  }
  bool SetFileMetadata(const char* name, CSLConstList metadata, const char* domain, CSLConstList options) override {
    return Unscoped() && system_->SetFileMetadata(name, metadata, domain, options);
  }

  // These questions about the file system open and change no file, so they are passed on even
  // within a scope.
  int IsCaseSensitive(const char* name) override { return system_->IsCaseSensitive(name); }
  GIntBig GetDiskFreeSpace(const char* folder) override { return system_->GetDiskFreeSpace(folder); }
  int SupportsSparseFiles(const char* path) override { return system_->SupportsSparseFiles(path); }
  bool IsLocal(const char* path) override { return system_->IsLocal(path); }
  bool SupportsSequentialWrite(const char* path, bool temporary) override {
    return Unscoped() && system_->SupportsSequentialWrite(path, temporary);
  }
  bool SupportsRandomWrite(const char* path, bool temporary) override {
    return Unscoped() && system_->SupportsRandomWrite(path, temporary);
  }

 private:
  static bool Unscoped() { return SceneFileScope::Current() == nullptr; }

  // The answer for a change attempted in a scope. It sets errno but records no refusal, so by
  // itself it does not fail the load.
  static int Denied() {
    errno = EACCES;
    return -1;
  }

  // A folder that cannot be resolved is not listed within a scope, because there is no canonical
  // path to judge.
  static bool MayList(const char* folder) {
    const SceneFileScope* scope = SceneFileScope::Current();
    if (scope == nullptr) return true;
    const std::optional<std::string> real = Canonical(folder);
    return real && scope->MayLookAt(*real);
  }

  // The common end of a refused open. It is counted even without a scope, when there is nowhere to
  // record the reason. errno is set last, since the calls before it could change it.
  static VSIVirtualHandle* Refused(SceneFileScope* scope, const std::string& reason, bool setError) {
    ++g_refused;
    if (scope != nullptr) scope->Refuse(reason);
    if (setError) VSIError(VSIE_FileError, "%s", reason.c_str());
    errno = EACCES;
    return nullptr;
  }

  std::unique_ptr<VSIFilesystemHandler> system_;
};

// GDAL's standard input and output: a scene reads neither.
class RefusingFileSystem final : public VSIFilesystemHandler {
 public:
  // Takes GDAL's handler that it stands in for, as SceneFileSystem does.
  explicit RefusingFileSystem(VSIFilesystemHandler* replaced) : replaced_(replaced) {}

  // Refuses on every thread, with or without a scope; only the recording of the reason needs one.
  VSIVirtualHandle* Open(const char* name, const char*, bool setError, CSLConstList) override {
    ++g_refused;
    const std::string reason = "it names \"" + Shown(name) + "\": a scene reads no standard input or output";
    if (SceneFileScope* scope = SceneFileScope::Current()) scope->Refuse(reason);
    if (setError) VSIError(VSIE_FileError, "%s", reason.c_str());
    errno = EACCES;
    return nullptr;
  }
  int Stat(const char*, VSIStatBufL*, int) override {
    errno = ENOENT;
    return -1;
  }

 private:
  // Held only for ownership: no call is passed on to it.
  std::unique_ptr<VSIFilesystemHandler> replaced_;
};

}  // namespace

// Must run once, before scenes are opened. A second run would fetch the scene handler as GDAL's
// own and wrap it in another.
void InstallSceneFileSystem() {
  GdalDataFolder() = FindGdalDataFolder();
  // The handlers stay for the life of the process, as GDAL's own do.
  VSIFileManager::InstallHandler("", new SceneFileSystem(VSIFileManager::GetHandler("")));
  // The prefixes come as a copy that the caller frees, so handlers can be replaced while the loop
  // walks the list.
  char** prefixes = VSIFileManager::GetPrefixes();
  for (char** prefix = prefixes; prefix != nullptr && *prefix != nullptr; ++prefix) {
    const std::string_view name = *prefix;
    // Matching by the start also covers longer prefixes such as /vsistdout_redirect/.
    if (name.starts_with("/vsistdin") || name.starts_with("/vsistdout"))
      VSIFileManager::InstallHandler(std::string(name),
                                     new RefusingFileSystem(VSIFileManager::GetHandler(std::string(name).c_str())));
  }
  CSLDestroy(prefixes);
}

// The chosen file is copied, so the scope does not depend on the caller's object. outer_ takes the
// previous scope before t_scope is pointed at this one.
SceneFileScope::SceneFileScope(const ChosenFile& chosen, std::function<bool()> stopped)
    : chosen_(chosen), stopped_(std::move(stopped)), outer_(t_scope) {
  if (!stopped_ && outer_ != nullptr) stopped_ = outer_->stopped_;
  t_scope = this;
}

// Scopes must end on the thread that made them, in reverse order, or t_scope would be left
// pointing at a scope already gone. A refusal the outer scope already holds is kept, as it came
// first.
SceneFileScope::~SceneFileScope() {
  t_scope = outer_;
  if (outer_ != nullptr && outer_->refusal_.empty()) outer_->refusal_ = refusal_;
}

SceneFileScope* SceneFileScope::Current() { return t_scope; }

// Compares paths as text, so real must be canonical. With a chosen file in /data/scene,
// /data/scene/bands/b4.tif may be opened and /data/other/b4.tif may not, even if a link inside the
// folder leads there. The reason is written only on refusal.
bool SceneFileScope::MayOpen(const std::string& real, std::string& reason) const {
  if (real == chosen_.real || IsWithinFolder(real, chosen_.folder)) return true;
  const std::string& data = GdalDataFolder();
  if (!data.empty() && IsWithinFolder(real, data)) return true;
  reason = "it lies outside the folder of \"" + EscapeControlCharacters(chosen_.path) + "\"";
  return false;
}

// Adds the chosen file's folder itself, which has to be listed but is not a file to open.
bool SceneFileScope::MayLookAt(const std::string& real) const {
  std::string reason;
  return real == chosen_.folder || MayOpen(real, reason);
}

// Keeps the first reason, since later refusals may only follow from it.
void SceneFileScope::Refuse(const std::string& reason) {
  if (refusal_.empty()) refusal_ = reason;
}

// A thread without a scope is never told to stop.
bool SceneReadStopped() {
  const SceneFileScope* scope = SceneFileScope::Current();
  return scope != nullptr && scope->Stopped();
}

// The three counters are read one after another, so while other threads work they need not belong
// to the same moment.
SceneFileCounts SceneFileCountsSoFar() { return {g_opened.load(), g_refused.load(), g_reads.load()}; }

void CountSceneRead() { ++g_reads; }

}  // namespace zandrel::gdal
