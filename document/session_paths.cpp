/*
 * Turns a source's file paths into names relative to a session's folder when saving, and checks
 * such names again when they are resolved. SourceForSession finds the folder with SessionFolder,
 * names each file with NameInFolder, then passes the name through ResolveSessionFile, so one rule
 * decides both what is written and what resolves. The prefix tests need the canonical folder that
 * SessionFolder gives for an existing directory. No state is kept between calls.
 */
#include "document/session_paths.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/control_characters.h"

namespace zandrel {
namespace {

namespace fs = std::filesystem;

// The canonical path of an existing file, every link followed; nothing when it cannot be had.
std::optional<std::string> RealPath(const std::string& path) {
  // With a null buffer realpath allocates the result, which is why it is freed below. On failure
  // errno still tells the cause, and ResolveSessionFile reads it.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string real = resolved;
  std::free(resolved);
  return real;
}

// The character after the prefix must be a slash: for folder /data/s, the path /data/s2/b1 matches
// seven characters but then has '2', so it is outside. The folder itself does not count as within.
// The root is taken apart because its own slash already is the separator.
bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return path.starts_with('/');
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Kernel file systems, the same as the scene rule's: their "regular" files are views of the
// process or the machine (/proc/self/environ), not data on a disk.
bool OnKernelFileSystem(const std::string& path) {
  struct statfs info {};
  // A file system that cannot be queried counts as a kernel one, so the file is refused.
  if (::statfs(path.c_str(), &info) != 0) return true;
  constexpr std::array<long, 14> kKernelFileSystems = {
      PROC_SUPER_MAGIC,   SYSFS_MAGIC,         DEBUGFS_MAGIC, TRACEFS_MAGIC,      SECURITYFS_MAGIC,
      CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,  DEVPTS_SUPER_MAGIC, PSTOREFS_MAGIC,
      EFIVARFS_MAGIC,     SELINUX_MAGIC,       0x62656570 /* configfs */, 0x65735543 /* fusectl */};
  return std::find(kKernelFileSystems.begin(), kKernelFileSystems.end(), static_cast<long>(info.f_type)) !=
         kKernelFileSystems.end();
}

std::string Quoted(const std::string& name) { return "\"" + EscapeControlCharacters(name) + "\""; }

// The name that a session in folder gives the file at path: relative to the folder, as the path
// is written when it lies there, else as its canonical path does; nothing when it lies elsewhere.
std::optional<std::string> NameInFolder(const std::string& path, const std::string& folder) {
  std::error_code error;
  // The written path is tried first, so a link inside the folder keeps its own name. A path that
  // reaches the folder through a link elsewhere fails here and matches by its canonical form
  // below: with /link leading to /data/s, /link/b1 becomes b1.
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (!error && IsWithin(absolute.string(), folder)) return absolute.lexically_relative(folder).string();
  const std::optional<std::string> real = RealPath(path);
  if (real && IsWithin(*real, folder)) return fs::path(*real).lexically_relative(folder).string();
  return std::nullopt;
}

}  // namespace

std::string SessionFolder(const std::string& sessionPath) {
  // An existing session that is itself a link takes its target's folder, not the link's.
  if (const std::optional<std::string> real = RealPath(sessionPath)) return fs::path(*real).parent_path().string();
  std::string parent = fs::path(sessionPath).parent_path().string();
  if (parent.empty()) parent = ".";
  // For a new session only the parent can be resolved; if that is missing too, the absolute path
  // with its dots removed stands in.
  if (const std::optional<std::string> real = RealPath(parent)) return *real;
  std::error_code error;
  const fs::path absolute = fs::absolute(parent, error).lexically_normal();
  return error ? parent : absolute.string();
}

std::optional<std::string> ResolveSessionFile(const std::string& named, const std::string& folder, std::string& reason) {
  // A zero byte would cut the name short at c_str(), so that the file checked would differ from
  // the name given.
  if (named.empty() || named.find('\0') != std::string::npos) {
    reason = std::strerror(ENOENT);
    return std::nullopt;
  }
  const fs::path joined = (named.front() == '/' ? fs::path(named) : fs::path(folder) / named).lexically_normal();
  const std::optional<std::string> real = RealPath(joined.string());
  if (!real) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  // Tested on the canonical path, so neither ".." nor a link inside the folder can lead out of it.
  if (!IsWithin(*real, folder)) {
    reason = "it lies outside the session's folder " + Quoted(folder);
    return std::nullopt;
  }
  struct stat status {};
  if (::stat(real->c_str(), &status) != 0) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  if (S_ISDIR(status.st_mode)) {
    reason = std::strerror(EISDIR);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = "it is not a regular file";
    return std::nullopt;
  }
  if (OnKernelFileSystem(*real)) {
    reason = "it is a view of the system (/proc, /sys), not a file on a disk";
    return std::nullopt;
  }
  return joined.string();
}

std::optional<LoadedSource> SourceForSession(const LoadedSource& source, const std::string& sessionPath,
                                             std::string& why) {
  LoadedSource named = source;
  std::vector<std::string>& files = named.kind == LoadedSource::Kind::Scene ? named.scene.files : named.bandFiles;
  const std::string folder = SessionFolder(sessionPath);
  for (std::string& file : files) {
    const std::optional<std::string> name = NameInFolder(file, folder);
    std::string reason;
    if (!name) {
      why = "The session would name " + Quoted(file) + ", which lies outside the folder " + Quoted(folder) +
            "; a session opens only files in its own folder or below, so it was not saved.\n"
            "Save the session in the folder of its files or in a folder above it.";
      return std::nullopt;
    }
    // Only success matters here; the resolved path is dropped, since the session stores the
    // relative name.
    if (!ResolveSessionFile(*name, folder, reason)) {
      why = "The session would name " + Quoted(file) + ", which it could not open again (" + reason +
            "), so it was not saved.";
      return std::nullopt;
    }
    file = *name;
  }
  return named;
}

}  // namespace zandrel
