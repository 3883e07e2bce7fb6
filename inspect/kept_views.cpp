/*
 * Holds planes already read and puts one view back into the document in place of a new read. Views
 * come in through KeepShown, which copies the document's planes, or Keep, which takes over a
 * read's; both end in Add, which limits their number. Lookups compare window and stretches
 * together. Pointers from Find and Home point into the store, so a later Add or Clear can leave
 * them dangling.
 */
#include "inspect/kept_views.h"

#include <algorithm>
#include <cstdlib>

#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

std::shared_ptr<const BandPlane[]> CopyOfPlanes(const BandPlane* planes) {
  std::shared_ptr<BandPlane[]> copy(new BandPlane[kBandCount]);
  std::copy(planes, planes + kBandCount, copy.get());
  return copy;
}

}  // namespace

bool KeptViews::Knows(const CZandrelDoc& document) const {
  if (!document.m_scene || !document.m_scene->probe) return false;
  // Probes are matched by identity; an expired one locks to null, which cannot equal the
  // document's, found non-null above.
  for (const std::weak_ptr<SceneProbe>& probe : probes_)
    if (probe.lock() == document.m_scene->probe) return true;
  return false;
}

void KeptViews::Clear() {
  home_.reset();
  others_.clear();
  probes_.clear();
}

void KeptViews::Add(KeptView view, bool home) {
  probes_.push_back(view.probe);
  // Probes of views no longer kept are let go: their files close.
  std::erase_if(probes_, [](const std::weak_ptr<SceneProbe>& probe) { return probe.expired(); });
  if (home) {
    home_ = std::move(view);
    return;
  }
  // An equal view goes first, so that the new one stands at the end as the most recent.
  std::erase_if(others_, [&](const KeptView& kept) { return kept.window == view.window && kept.stretches == view.stretches; });
  others_.push_back(std::move(view));
  // Home has its own place, so seven others fit and an eighth pushes out the front one. Find does
  // not reorder them: age counts from adding.
  const std::size_t room = kMostKeptViews - 1;
  if (others_.size() > room) others_.erase(others_.begin(), others_.end() - static_cast<std::ptrdiff_t>(room));
}

void KeptViews::KeepShown(const CZandrelDoc& document, bool home) {
  if (!document.m_scene) return;
  // This goes before Find: a view of another scene could have the same window and stretches and be
  // taken for this one.
  if (!Knows(document)) Clear();
  const CZandrelDoc::SceneState& scene = *document.m_scene;
  if (Find(scene.window, scene.stretches) != nullptr) return;
  KeptView view;
  view.window = scene.window;
  view.stretches = scene.stretches;
  view.planes = CopyOfPlanes(document.m_band);
  std::copy(std::begin(document.m_loaded), std::end(document.m_loaded), view.loaded.begin());
  view.georeference = document.m_sceneGeoreference;
  view.probe = scene.probe;
  Add(std::move(view), home);
}

void KeptViews::Keep(LoadedScene& scene, bool home) {
  KeptView view;
  view.window = scene.window;
  view.stretches = scene.stretches;
  // The planes move without a copy, so the caller's scene has none afterwards.
  view.planes = std::shared_ptr<const BandPlane[]>(std::move(scene.planes));
  view.loaded = scene.loaded;
  view.georeference = scene.georeference;
  view.probe = scene.probe;
  Add(std::move(view), home);
}

const KeptView* KeptViews::Find(const SceneWindow& window,
                                const std::array<std::optional<StretchRange>, kBandCount>& stretches) const {
  if (home_ && home_->window == window && home_->stretches == stretches) return &*home_;
  for (const KeptView& view : others_)
    if (view.window == window && view.stretches == stretches) return &view;
  return nullptr;
}

std::optional<SceneWindow> KeptViews::Near(const SceneWindow& window,
                                           const std::array<std::optional<StretchRange>, kBandCount>& stretches,
                                           long long slack) const {
  // Each axis is tested alone: with a slack of 2, a corner at x 102 matches one at 100, and 103
  // does not.
  const auto near = [&](const KeptView& view) {
    return view.window.size == window.size && view.stretches == stretches && std::llabs(view.window.x - window.x) <= slack &&
           std::llabs(view.window.y - window.y) <= slack;
  };
  if (home_ && near(*home_)) return home_->window;
  for (auto view = others_.rbegin(); view != others_.rend(); ++view)
    if (near(*view)) return view->window;
  return std::nullopt;
}

const KeptView* KeptViews::Home(const std::array<std::optional<StretchRange>, kBandCount>& stretches) const {
  return home_ && home_->stretches == stretches ? &*home_ : nullptr;
}

void PutKeptViewInDocument(const KeptView& view, const SceneRequest& request, CZandrelDoc& document) {
  std::copy(view.planes.get(), view.planes.get() + kBandCount, document.m_band);
  document.m_allLoaded = 1;
  for (int k = 0; k < kBandCount; ++k) {
    document.m_loaded[k] = view.loaded[k];
    if (view.loaded[k] == 0) document.m_allLoaded = 0;
  }
  document.m_sceneGeoreference = view.georeference;
  document.BandsChanged();
  // The document must already hold a scene: its state is copied, changed and put back, so that
  // fields not set here carry over.
  CZandrelDoc::SceneState state = *document.m_scene;
  state.request = request;
  state.request.window = view.window;
  state.window = view.window;
  state.stretches = view.stretches;
  state.probe = view.probe;
  document.m_scene = std::move(state);
}

}  // namespace zandrel
