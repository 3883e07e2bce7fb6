// The planes of the views a scene has shown, kept so that going back to one (Home, a zoom out to
// a window read before) shows it at once, without reading: each view's seven planes exactly as
// its read gave them, with its window and the stretch they were made with, and the probe that
// reads its source. The home view is kept as long as the scene is; the others, the most recent
// first, up to kMostKeptViews in all.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "kernels/plane.h"
#include "scene/scene_import.h"
#include "scene/scene_request.h"

namespace zandrel {

class CZandrelDoc;

// Home and seven others: some 224 MB of planes at most.
inline constexpr std::size_t kMostKeptViews = 8;

struct KeptView {
  SceneWindow window;
  std::array<std::optional<StretchRange>, kBandCount> stretches{};
  std::shared_ptr<const BandPlane[]> planes;  // seven
  std::array<std::uint8_t, kBandCount> loaded{};
  std::optional<SceneGeoreference> georeference;
  std::shared_ptr<SceneProbe> probe;
};

class KeptViews {
 public:
  // Keeps the view the document shows now, if it is not kept already; home says whether it is the
  // scene's home view. A document holding another scene than the kept views' starts them afresh.
  void KeepShown(const CZandrelDoc& document, bool home);
  // Keeps a read's planes (taking them) as the view of its window.
  void Keep(LoadedScene& scene, bool home);
  // The view of the window with these stretches, if kept.
  const KeptView* Find(const SceneWindow& window, const std::array<std::optional<StretchRange>, kBandCount>& stretches) const;
  // A kept window of this size and stretch whose corner lies within `slack` pixels of window's.
  std::optional<SceneWindow> Near(const SceneWindow& window,
                                  const std::array<std::optional<StretchRange>, kBandCount>& stretches,
                                  long long slack) const;
  // The home view, if kept with these stretches.
  const KeptView* Home(const std::array<std::optional<StretchRange>, kBandCount>& stretches) const;
  // Whether the document holds the kept views' scene (a probe of theirs reads it).
  bool Knows(const CZandrelDoc& document) const;
  void Clear();

 private:
  void Add(KeptView view, bool home);

  std::optional<KeptView> home_;
  std::vector<KeptView> others_;  // the most recent last
  // The probes of every read of the scene since it was loaded: a document whose probe is none of
  // them holds another scene.
  std::vector<std::weak_ptr<SceneProbe>> probes_;
};

// The document shows a kept view: its planes and what the inspection reads of them.
void PutKeptViewInDocument(const KeptView& view, const SceneRequest& request, CZandrelDoc& document);

}  // namespace zandrel
