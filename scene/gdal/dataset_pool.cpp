#include "scene/gdal/dataset_pool.h"

#include <algorithm>
#include <set>
#include <thread>

namespace zandrel::gdal {
namespace {

// A load takes at most as many datasets of a file at once as it has readers; more are not kept.
const std::size_t kMostKeptPerFile = std::max(1u, std::thread::hardware_concurrency());

}  // namespace

FileIdentity IdentityOf(const SourceBand& source) {
  return IdentityOfPath(source.named.empty() ? source.chosen.real : source.named);
}

DatasetPool& DatasetPool::Shared() {
  // Never destroyed: GDAL may be gone when static objects are, and the system closes the files.
  static DatasetPool* const pool = new DatasetPool;
  return *pool;
}

std::string DatasetPool::KeyOf(const SourceBand& source) {
  return source.chosen.real + '\n' + source.chosen.folder + '\n' + source.named;
}

Dataset DatasetPool::Take(const SourceBand& source, std::string& reason, int slot) {
  const FileIdentity identity = IdentityOf(source);
  {
    const std::lock_guard lock(mutex_);
    auto found = kept_.find(KeyOf(source));
    if (found != kept_.end()) {
      if (found->second.identity != identity || identity.size < 0) {
        kept_.erase(found);
      } else if (auto slotted = found->second.slotted.find(slot); slot >= 0 && slotted != found->second.slotted.end()) {
        Dataset dataset = std::move(slotted->second);
        found->second.slotted.erase(slotted);
        return dataset;
      } else if (!found->second.free.empty()) {
        Dataset dataset = std::move(found->second.free.back());
        found->second.free.pop_back();
        return dataset;
      }
    }
  }
  Dataset dataset = OpenSceneRaster(source.chosen, source.named, reason);
  if (dataset && identity.size >= 0) {
    const std::lock_guard lock(mutex_);
    Kept& kept = kept_[KeyOf(source)];
    if (kept.identity != identity) {
      kept.free.clear();
      kept.slotted.clear();
      kept.identity = identity;
    }
  }
  return dataset;
}

void DatasetPool::Give(const SourceBand& source, Dataset dataset, int slot) {
  const std::lock_guard lock(mutex_);
  auto found = kept_.find(KeyOf(source));
  // A file that changed meanwhile, or one whose identity could not be had, keeps nothing.
  if (found == kept_.end() || found->second.free.size() + found->second.slotted.size() >= kMostKeptPerFile) return;
  if (slot >= 0 && found->second.slotted.count(slot) == 0)
    found->second.slotted.emplace(slot, std::move(dataset));
  else
    found->second.free.push_back(std::move(dataset));
}

void DatasetPool::KeepOnly(const std::vector<SourceBand>& sources) {
  std::set<std::string> keys;
  for (const SourceBand& source : sources) keys.insert(KeyOf(source));
  std::vector<Dataset> closing;  // closed outside the lock
  {
    const std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end();) {
      if (keys.count(it->first) != 0) {
        ++it;
        continue;
      }
      for (Dataset& dataset : it->second.free) closing.push_back(std::move(dataset));
      for (auto& [slot, dataset] : it->second.slotted) closing.push_back(std::move(dataset));
      it = kept_.erase(it);
    }
  }
}

}  // namespace zandrel::gdal
