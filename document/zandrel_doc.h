// The one document: the seven band planes, the result plane and the codes and flags that
// commands share. The planes are allocated once with the document and never copied, resized
// or freed before exit.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "kernels/histogram.h"
#include "platform/window.h"
#include "kernels/plane.h"
#include "document/loaded_source.h"
#include "document/op_code.h"
#include "scene/scene_georeference.h"
#include "scene/scene_probe.h"
#include "scene/scene_request.h"
#include "scene/spectral_index_source.h"
#include "kernels/quality_flags.h"
#include "document/session_file.h"

namespace zandrel {

class CZandrelDoc : public CDocument {
 public:
  CZandrelDoc();

  bool OnNewDocument() override;
  // A file opened as the document must be a regular file: anything else (a pipe, a device) is
  // refused, with a message, without waiting for it.
  bool OnOpenDocument(const std::string& path) override;
  // Storing writes the session file that loads the planes' source again, its files named
  // relative to the session's folder; loading reads nothing.
  void Serialize(bool storing, std::FILE* file) override;
  bool OnSaveDocument(const std::string& path) override;
  // A save replaces no file but a session file (or an empty one), and writes no session that
  // would not open again: one whose files lie outside its folder.
  bool CanSaveAs(const std::string& path, std::string& why) const override;

  // File Open: reads the seven band files one after another.
  void LoadBands();
  // The same reads, of seven files named beforehand instead of chosen one by one (a recent-file
  // entry, a saved session): what File Open would do had the user chosen them.
  void LoadBandFiles(const std::vector<std::string>& paths);
  // What the view shows of a scene, which a save writes after the scene's line (session_file.h).
  void SetViewState(std::function<SessionView()> state) { viewState_ = std::move(state); }
  // How a File Open that was given a scene's raster opens it with Open Scene, where the user says so.
  void SetSceneOffer(std::function<void(const std::string& path)> open);
  // Counts m_result; minCount is always 0.
  void ResultHistogram(Histogram256& counts, std::int32_t& minCount, std::int32_t& maxCount) const;

  // The bands are counted once after they are loaded: whatever writes band planes (File Open,
  // the demo scene, an import) calls BandsChanged() once it is done, and the commands take the
  // counts from BandCounts instead of counting.
  void BandsChanged();
  // The counts of band k (1..7): counted at the first call after BandsChanged, then kept, so a
  // load costs nothing for the bands no command reads.
  const Histogram256& BandCounts(int k) const;
  // The counts of m_result that density slicing's Calculations derived from its table, which its
  // Histogram command plots later.
  void SetSliceCounts(const Histogram256& counts);
  const Histogram256& SliceCounts() const;

 private:
  // The eight planes in one allocation, made with the document: bands 1..7, then the result.
  // Taken zeroed from calloc, which hands out fresh pages of the system as they are: a session
  // touches only the planes it uses, instead of clearing 32 MiB at start.
  struct FreePlanes {
    void operator()(BandPlane* planes) const;
  };
  std::unique_ptr<BandPlane[], FreePlanes> planes_;
  mutable std::array<Histogram256, kBandCount> bandCounts_;
  mutable std::array<bool, kBandCount> bandCounted_{};
  Histogram256 sliceCounts_;
  std::function<void(const std::string& path)> sceneOffer_;
  std::function<SessionView()> viewState_;

  // The session file being saved, while OnSaveDocument runs: Serialize names the files from it.
  std::string savingTo_;

  // The chain of File Open, over the files that choose gives band by band (nothing: cancel).
  void LoadBandChain(const std::function<std::optional<std::string>(int band)>& choose);

 public:
  std::uint16_t m_lastOp = OP_NONE;
  std::uint8_t m_waitRadMin = 0;
  BandPlane* const m_band;  // band k is m_band[k - 1]
  BandPlane& m_result;
  std::uint16_t m_selBand = 0;
  std::uint8_t m_loaded[kBandCount] = {};
  std::uint8_t m_allLoaded = 0;
  std::string m_fileName;
  std::FILE* m_file = nullptr;
  std::uint8_t m_waitMin = 0;
  std::uint8_t m_waitMax = 0;
  // Where the planes lie on Earth while they hold a georeferenced scene; File Open drops it.
  std::optional<SceneGeoreference> m_sceneGeoreference;
  // What the planes were loaded from, for a save or a recent-file entry to load them again.
  LoadedSource m_source;
  // While the planes hold a scene: what the view's inspection reads of it (File Open drops it).
  struct SceneState {
    SceneRequest request;  // the load of the window the planes hold
    std::array<long long, 2> extent{};
    SceneWindow window;
    std::array<std::optional<StretchRange>, kBandCount> stretches{};
    std::shared_ptr<SceneProbe> probe;
    std::string qualityBand;  // the product's quality band; empty for none
    // While the scene is masked: 1 where a plane sample is masked.
    std::shared_ptr<const std::vector<std::uint8_t>> mask;
  };
  std::optional<SceneState> m_scene;
  // View > Mask: the flags whose pixels are left out, whether the scene is masked now (a new scene
  // starts unmasked), and whether the OIF leaves masked samples out too.
  struct MaskSettings {
    std::uint8_t flags = kDefaultMaskFlags;
    bool on = false;
    bool oif = false;
  };
  MaskSettings m_mask;
  // The spectral index last computed from the scene, while the result plane may hold it.
  struct IndexState {
    std::string expression;  // as asked: a name or an expression
    std::string formula;     // as computed, over the scene's bands
    IndexScale scale;
    std::vector<std::uint8_t> noValue;  // 1 where a sample of the result has no value
    std::shared_ptr<SpectralIndexSource> source;
  };
  std::optional<IndexState> m_index;
  // View > Physical Values: the readout's printed line and Edit > Copy give them too.
  bool m_physicalReadout = false;
  // The plane mask in force: the scene's mask while it is masked; null otherwise.
  const std::uint8_t* ActiveMask() const;

 protected:
  bool OnDocumentCommand(unsigned id, CommandAction action) override;
};

}  // namespace zandrel
