// One plane's part of a load: whether it is read from its blocks (block_read.h), by GDAL's
// RasterIO (band_reader.h), or moved from the last step's samples with only the exposed strips
// read (step_cache.h); the pieces of work that readers of the load take, on any thread; and, once
// the last piece is done, its stretch. ZANDREL_DEBUG_READ=1 in the environment has each load say
// on standard error how it reads each plane.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/gdal/band_reader.h"
#include "scene/gdal/block_read.h"
#include "scene/gdal/load_plan.h"
#include "scene/gdal/step_cache.h"

namespace zandrel::gdal {

// Whether ZANDREL_DEBUG_READ asks for the debug lines.
bool DebugReads();

class PlaneLoad {
 public:
  // `kept`, when given, is the last load's plane of the same number; `parts` as ExactRowParts
  // gives them for a read by GDAL; `excluded`, where given, the mask of the samples left out of
  // the percentiles (PlaneRead::ExcludeFromPercentiles), the caller's until the plane is stretched.
  PlaneLoad(const PlaneJob& job, const InspectedBand& band, const SceneStretch& stretch,
            const std::optional<StretchRange>& fixed, std::uint8_t* plane, std::optional<KeptPlane> kept, int parts,
            const std::uint8_t* excluded);
  ~PlaneLoad();
  PlaneLoad(const PlaneLoad&) = delete;
  PlaneLoad& operator=(const PlaneLoad&) = delete;

  // How the plane is read, as the debug line says it.
  const std::string& How() const { return how_; }
  // Whether GDAL reads the plane or its strips (through its block cache).
  bool ReadByGdal() const { return mode_ == Mode::kGdal || (mode_ == Mode::kShifted && blockReads_.empty()); }
  // The pieces of work, and whether a piece is a long one (a read by GDAL of a whole part).
  int Pieces() const { return static_cast<int>(pieces_.size()); }
  bool LongPiece(int piece) const;
  // Reads a piece, each once, from any thread; progress gets the plane's part done (0 to 1) and
  // stops the read when it gives false. The piece that ends last stretches the plane.
  // stopped, where given, says that the load was cancelled.
  bool ReadPiece(int piece, const std::function<bool(double)>& progress, const std::function<bool()>& stopped,
                 std::string& reason);
  // The bytes of samples the plane holds until it is stretched (and kept for the next step).
  std::int64_t SampleBytes() const;
  // Once every piece has been read: the stretch's range, as PlaneRead::Range.
  const std::optional<StretchRange>& Range() const { return range_; }
  // Once every piece has been read: the samples for the next step.
  std::optional<KeptPlane> Keep();

 private:
  struct Piece {
    int read = -1;   // the block read of blockReads_, or -1
    int unit = 0;    // its unit; or the part of a read by GDAL
    PlaneRect rect;  // for a strip read by GDAL
    int slot = -1;   // the dataset a strip read by GDAL takes, the same from one step to the next
  };
  enum class Mode { kBlocks, kGdal, kShifted };
  void Finish();
  void Stretch();
  void StretchExposed();
  bool ReadStripByGdal(const PlaneRect& rect, int slot, const std::function<bool(double)>& progress,
                       std::string& reason);
  bool ReadStripNearest(const PlaneRect& rect, int slot, std::string& reason);

  const PlaneJob& job_;
  SceneStretch stretch_;
  std::optional<StretchRange> fixed_;
  std::uint8_t* plane_;
  const std::uint8_t* excluded_;
  FileIdentity identity_;
  Mode mode_ = Mode::kGdal;
  std::string how_;
  std::unique_ptr<std::uint8_t[]> samples_;  // of PlaneSampleType, for every mode but kGdal
  std::int64_t sampleBytes_ = 0;             // their size
  std::unique_ptr<std::uint8_t[]> greys_;    // a copy of the plane for the next step, made by Finish
  std::vector<PlaneRect> exposed_;           // kShifted: the strips read
  bool greysMoved_ = false;                  // kShifted with the same fixed range: only the strips are stretched
  std::unique_ptr<PlaneRead> gdalRead_;
  std::vector<std::unique_ptr<BlockRead>> blockReads_;
  std::vector<Piece> pieces_;
  std::atomic<int> pending_{0};
  std::atomic<int> blocksDone_{0};
  int blocks_ = 0;
  std::atomic<bool> failed_{false};
  std::optional<StretchRange> range_;
};

}  // namespace zandrel::gdal
