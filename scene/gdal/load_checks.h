// What one load has checked of its files under the scene rule (safe_open.h), kept while the load
// runs so that each file is checked once a load, however many stages and readers open it (the
// first pass, the plane's choice of how it is read, every reader, the readout's probe):
//   - the canonical path each name led to, and that it named a regular file on a disk;
//   - the descriptor each file was first opened by: a later open of the file takes a copy of it,
//     the very file that was checked (a file renamed over it meanwhile is not read), without
//     walking its path again (at most kMostKeptFiles files; a mosaic's further tiles are opened
//     and checked each time, as before);
//   - what the raster check learnt of it (its VRT's sources, the cost of reading it, the side
//     files beside it) and the names in each folder the check looked through.
// The raster check holds only while the file's identity (device, inode, size, time of change) is
// the one checked: a file written to meanwhile is checked again. Outside a load (the readout's
// reads, programs that call the checks themselves) nothing is kept and every open checks afresh.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scene/gdal/raster_cost.h"

namespace zandrel::gdal {

// What tells one state of a file from another.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = -1, changedNs = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at path, or of an open descriptor; size -1 when it cannot be had.
FileIdentity IdentityOfPath(const std::string& path);
FileIdentity IdentityOfDescriptor(int fd);

// What the raster check of a file learnt: how many sources it reaches (none for a file that is no
// VRT), how many times over each band is covered (once where not listed), its cost, the side files
// GDAL may open beside it, and how deep in a VRT's sources it was checked (a file checked at
// depth d holds for depths up to d: what lies below it is as deep as it was then).
struct RasterCheck {
  std::int64_t sourcesReached = 0;
  std::map<int, double> cover;
  RasterCost cost;
  std::vector<std::string> sideFiles;
  int depth = 0;
  double Cover(int band) const {
    const auto found = cover.find(band);
    return found == cover.end() ? 1.0 : found->second;
  }
};

class CheckedFiles {
 public:
  // Files whose descriptors a load keeps open; far below the descriptors a process may have.
  static constexpr std::size_t kMostKeptFiles = 64;

  // A load runs while one of these lives: the scene opens of the whole process share one record
  // until the last ends (loads that overlap share it too: what it holds is true for both).
  class LoadScope {
   public:
    LoadScope();
    ~LoadScope();
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
  };

  // The record of the load running now; nothing outside a load.
  static std::shared_ptr<CheckedFiles> Current();

  ~CheckedFiles();

  // The canonical path that a checked name led to.
  std::optional<std::string> CanonicalOf(const std::string& path) const;
  void KeepCanonical(const std::string& path, const std::string& real);

  // A new descriptor of the file opened at real earlier in the load (its own copy, closed by the
  // caller); -1 when none is kept.
  int CopyOfOpened(const std::string& real);
  // Keeps a copy of fd, just opened and checked for real.
  void KeepOpened(const std::string& real, int fd);

  // What the raster check of real found under key (the chosen file's rule), while the file is in
  // the state it was checked in.
  std::optional<RasterCheck> RasterCheckOf(const std::string& key, const std::string& real);
  void KeepRasterCheck(const std::string& key, const std::string& real, const RasterCheck& check);

  // The names in a folder, as the load first listed them.
  std::optional<std::vector<std::string>> NamesIn(const std::string& folder) const;
  void KeepNamesIn(const std::string& folder, const std::vector<std::string>& names);

 private:
  struct Checked {
    RasterCheck check;
    FileIdentity identity;
  };
  FileIdentity IdentityNow(const std::string& real) const;

  mutable std::mutex mutex_;
  std::map<std::string, std::string> canonical_;
  std::map<std::string, int> opened_;  // the kept descriptors
  std::map<std::string, Checked> checked_;
  std::map<std::string, std::vector<std::string>> names_;
};

}  // namespace zandrel::gdal
