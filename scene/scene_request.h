// What a scene load is asked for: the files, which source band fills which plane, the window
// and the stretch. Plain values and their text forms, shared by the command line, the session
// script's `scene` event and a drop on the view; the reading itself is in scene_import.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernels/plane.h"

namespace zandrel {

// A square in the pixels of the finest-resolution band chosen: top-left corner and side.
struct SceneWindow {
  long long x = 0;
  long long y = 0;
  long long size = 0;
  friend bool operator==(const SceneWindow&, const SceneWindow&) = default;
};

// The percentiles (0..100) of the valid samples that map to grey 1 and to grey 255.
struct SceneStretch {
  static constexpr double kDefaultLow = 0.1;
  static constexpr double kDefaultHigh = 99.9;
  double low = kDefaultLow;
  double high = kDefaultHigh;
  // Asked for (given on the command line, in a scene line, typed in the band dialog, or View >
  // Stretch to View) rather than taken by default: Byte bands are then stretched too, where by
  // default they are taken as they are.
  bool given = false;
  friend bool operator==(const SceneStretch&, const SceneStretch&) = default;
};

// The source values that a stretched plane maps to grey 1 and grey 255.
struct StretchRange {
  double low = 0;
  double high = 0;
  friend bool operator==(const StretchRange&, const StretchRange&) = default;
};

// The entry that leaves its plane black and not loaded.
inline constexpr const char* kNoSourceBand = "0";

struct SceneRequest {
  std::vector<std::string> files;
  // Seven entries for planes 1..7, each a 1-based source band number over the files in order,
  // a Landsat band name such as "B6_VCID_1", or kNoSourceBand; empty for the source's defaults.
  std::vector<std::string> bands;
  std::optional<SceneWindow> window;  // nothing: the largest square centred in the finest band
  SceneStretch stretch;
  // The ranges that planes 1..7 are stretched between instead of their percentiles: the view's
  // zoom and pan keep the stretch of the load they started from. No text form: a session names
  // the percentiles.
  std::array<std::optional<StretchRange>, kBandCount> fixedStretch{};
  // The most readers the load runs at once: LoadScene sets the processors this process may use
  // (kernels/processor_count.h), since the import, a module of its own, cannot see the limits
  // the program was given.
  int readers = 1;
  // The quality flags (kernels/quality_flags.h) whose pixels a mask leaves out of the
  // percentiles; nothing for no mask. No text form either: the mask is the view's.
  std::optional<std::uint8_t> maskFlags{};
};

// The text forms, as `--scene-bands`, `--scene-window`, `--scene-stretch` and the script's
// `bands=`, `window=`, `stretch=` take them. Each gives false with the reason on a bad text.
// LIST: seven comma-separated entries, numbers 0 or more or band names (B followed by a digit),
// not all 0; names are taken in upper case.
bool ParseSceneBands(std::string_view text, std::vector<std::string>& bands, std::string& error);
// X,Y,SIZE: whole numbers, X and Y 0 or more, SIZE 1 or more.
bool ParseSceneWindow(std::string_view text, SceneWindow& window, std::string& error);
// LOW,HIGH: numbers with 0 <= LOW < HIGH <= 100; the stretch parsed counts as given.
bool ParseSceneStretch(std::string_view text, SceneStretch& stretch, std::string& error);

// The load settings as words `bands=LIST`, `window=X,Y,SIZE`, `stretch=LOW,HIGH`: only those
// that differ from the defaults (a stretch that was given is written even at the default
// percentiles, since it stretches Byte bands).
std::vector<std::string> SceneSettingWords(const SceneRequest& request);
// Whether a word is one of those settings (it starts with `bands=`, `window=` or `stretch=`).
bool IsSceneSettingWord(std::string_view word);
// Applies setting words to a request; false with the reason on an unknown, repeated or bad one.
bool ApplySceneSettingWords(const std::vector<std::string>& words, SceneRequest& request, std::string& error);

}  // namespace zandrel
