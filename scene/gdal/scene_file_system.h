// The scene import's own access to files: GDAL's handler of plain paths is replaced by one that
// holds every open to the scene rule, whoever asks (a driver's side file, the spill file of an
// ERDAS Imagine raster, a VRT's source opened while reading), and reads through descriptors
// checked as regular_file.h says. GDAL's standard input (/vsistdin/) and standard output are
// refused outright.
//
// What a thread may open depends on the scope it works in:
//   - in a SceneFileScope (every open and read of a scene's files): the chosen file itself, the
//     files in its folder or below (wherever their links lead), and GDAL's own data files, each a
//     regular file on a disk; nothing is written, removed or renamed. An open the rule refuses is
//     kept as the scope's refusal, so that the load fails with it even where the driver would go on
//     without the file. Looking at a name outside (stat, a folder's list) finds nothing;
//   - elsewhere (GDAL's own worker threads, which reopen the file they decode; programs that link
//     the import and use GDAL themselves): regular files on a disk only, for reading; writes go
//     to the system's handler as before.
#pragma once
#include <functional>
#include <string>

#include "scene/gdal/chosen_file.h"

namespace zandrel::gdal {

// Puts the handlers in place; once, by StartGdal().
void InstallSceneFileSystem();

class SceneFileScope {
 public:
  // Opens on this thread are held to the rule of `chosen` until the scope ends; `stopped`, when
  // given, is asked at every read (a cancelled load answers true, and the read fails). A scope
  // within another takes the outer one's `stopped` when it has none of its own, and hands its
  // refusal out when it ends.
  explicit SceneFileScope(const ChosenFile& chosen, std::function<bool()> stopped = {});
  ~SceneFileScope();
  SceneFileScope(const SceneFileScope&) = delete;
  SceneFileScope& operator=(const SceneFileScope&) = delete;

  // The reason of the first open that the rule refused while the scope lasted; empty if none.
  const std::string& Refusal() const { return refusal_; }

  // For the handler: the scope of the calling thread, if any.
  static SceneFileScope* Current();
  // Whether the canonical path may be opened (false with the reason), or looked at.
  bool MayOpen(const std::string& real, std::string& reason) const;
  bool MayLookAt(const std::string& real) const;
  bool Stopped() const { return stopped_ && stopped_(); }
  void Refuse(const std::string& reason);

 private:
  ChosenFile chosen_;
  std::function<bool()> stopped_;
  std::string refusal_;
  SceneFileScope* outer_;
};

// Whether the calling thread's load asks its reads to stop.
bool SceneReadStopped();

// How many files the handler has opened for reading, and refused, since the program started:
// for the tests' account of what a load did.
struct SceneFileCounts {
  long opened = 0;
  long refused = 0;
  long reads = 0;
};
SceneFileCounts SceneFileCountsSoFar();
void CountSceneRead();

}  // namespace zandrel::gdal
