// Datasets of a load's band files kept open from one load to the next, so that a zoom or pan
// step opens nothing again and finds the blocks GDAL has cached for them. A dataset serves one
// thread at a time: a reader takes one, reads, and gives it back. A file that has changed since
// its datasets were opened (another file, size or time of change) has them closed and opened
// anew; a load keeps only its own files' datasets.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "scene/gdal/band_choice.h"
#include "scene/gdal/load_checks.h"

namespace zandrel::gdal {

// The identity of the file a source band is read from; size -1 when it cannot be had.
FileIdentity IdentityOf(const SourceBand& source);

class DatasetPool {
 public:
  static DatasetPool& Shared();

  // A dataset of the source's file: a kept one, or one opened under the rule; nothing with the reason.
  // A reader that reads the same part of the file from one load to the next names it by `slot`
  // (0 or more), and gets back the dataset it gave back with that slot, whose cached blocks it
  // finds again.
  Dataset Take(const SourceBand& source, std::string& reason, int slot = -1);
  // Gives back a dataset taken for the source.
  void Give(const SourceBand& source, Dataset dataset, int slot = -1);
  // Closes the datasets of every file but the sources' ones.
  void KeepOnly(const std::vector<SourceBand>& sources);

 private:
  struct Kept {
    FileIdentity identity;
    std::vector<Dataset> free;
    std::map<int, Dataset> slotted;
  };
  static std::string KeyOf(const SourceBand& source);
  std::mutex mutex_;
  std::map<std::string, Kept> kept_;
};

// A dataset taken from the pool for the time of a read, given back when it ends.
class PooledDataset {
 public:
  PooledDataset(const SourceBand& source, std::string& reason, int slot = -1)
      : source_(source), slot_(slot), dataset_(DatasetPool::Shared().Take(source, reason, slot)) {}
  ~PooledDataset() {
    if (dataset_) DatasetPool::Shared().Give(source_, std::move(dataset_), slot_);
  }
  PooledDataset(const PooledDataset&) = delete;
  PooledDataset& operator=(const PooledDataset&) = delete;
  void* get() const { return dataset_.get(); }
  explicit operator bool() const { return static_cast<bool>(dataset_); }

 private:
  const SourceBand& source_;
  int slot_;
  Dataset dataset_;
};

}  // namespace zandrel::gdal
