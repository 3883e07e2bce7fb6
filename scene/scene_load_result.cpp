/*
 * Averages the fractions that a load reports for its planes into one progress value, and words a
 * load's failure as text.
 */
#include <algorithm>

#include "platform/control_characters.h"
#include "scene/scene_import.h"

namespace zandrel {

std::string SceneLoadMessage(const SceneLoadError& error) {
  return "Cannot load the scene from \"" + EscapeControlCharacters(error.file) + "\":\n" +
         EscapeControlCharacters(error.reason);
}

double SceneLoadProgress::Fraction() const {
  const int planes = planes_;
  if (planes <= 0) return 0;
  double sum = 0;
  for (int i = 0; i < planes && i < kBandCount; ++i) sum += fractions_[i];
  return std::clamp(sum / planes, 0.0, 1.0);
}

// The fractions are cleared before the count is set, so a reader that sees the new count does not
// add up an earlier load's fractions.
void SceneLoadProgress::Start(int planes) {
  for (std::atomic<double>& fraction : fractions_) fraction = 0;
  planes_ = planes;
}

void SceneLoadProgress::Report(int plane, double fraction) {
  if (plane >= 0 && plane < kBandCount) fractions_[plane] = fraction;
}

}  // namespace zandrel
