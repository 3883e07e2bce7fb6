/*
 * Sets a document's loaded flags: one for each of its seven bands, then the one for the whole set.
 */
#include "scene/demo_scene.h"

#include "scene/zandrel_doc.h"

namespace zandrel {

void FillDemoScene(CZandrelDoc& document) {
  for (int k = 0; k < kBandCount; ++k) document.m_loaded[k] = 1;
  document.m_allLoaded = 1;
}

bool WriteDemoScene(const std::string& folder, std::string& error) {
  (void)folder;
  error = "the demonstration scene is not written yet";
  return false;
}

}  // namespace zandrel
