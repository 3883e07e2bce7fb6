/*
 * Turns the band list, window and stretch of a scene load into typed values and back into
 * `key=value` words. ApplySceneSettingWords picks a parser by each word's prefix, and that parser
 * splits at commas, converts the parts strictly and checks their ranges. The three parsers write
 * their output only once the whole text has passed, so a bad text leaves the caller's value as it
 * was. SceneSettingWords goes the other way, using the same key constants, so its words can be
 * read back here.
 */
#include "scene/scene_request.h"
#include "platform/letter_case.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace zandrel {
namespace {

constexpr std::string_view kBandsKey = "bands=";
constexpr std::string_view kWindowKey = "window=";
constexpr std::string_view kStretchKey = "stretch=";

// Empty parts are kept: "1,,2" gives three parts and an empty text gives one empty part, so the
// callers' counts catch stray or missing commas.
std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// Succeeds only when the whole text is one number: from_chars skips no leading space and takes no
// plus sign, and the check on `end` rejects trailing characters, as in "12x". A number too large
// for the type fails as well.
template <typename Number>
bool ToNumber(std::string_view text, Number& value) {
  const char* last = text.data() + text.size();
  const auto [end, status] = std::from_chars(text.data(), last, value);
  return !text.empty() && status == std::errc() && end == last;
}

// Only the first two characters are looked at. The cast matters because isdigit is undefined for
// negative char values.
bool IsBandName(std::string_view entry) {
  return entry.size() >= 2 && LowerAscii(entry[0]) == 'b' && std::isdigit(static_cast<unsigned char>(entry[1]));
}

// The shortest text that reads back as the same double.
std::string NumberText(double value) {
  char text[32];
  const auto [end, status] = std::to_chars(text, text + sizeof text, value);
  return status == std::errc() ? std::string(text, end) : std::to_string(value);
}

}  // namespace

bool ParseSceneBands(std::string_view text, std::vector<std::string>& bands, std::string& error) {
  const std::vector<std::string_view> entries = SplitCommas(text);
  if (entries.size() != static_cast<std::size_t>(kBandCount)) {
    error = "the band list needs seven comma-separated entries, not " + std::to_string(entries.size());
    return false;
  }
  std::vector<std::string> parsed;
  bool anyBand = false;
  for (std::string_view entry : entries) {
    unsigned long number = 0;
    if (ToNumber(entry, number)) {
      // Writing the number anew drops leading zeros, so "00" becomes "0" and compares equal to
      // kNoSourceBand.
      parsed.push_back(std::to_string(number));
      anyBand = anyBand || number != 0;
    } else if (IsBandName(entry)) {
      parsed.push_back(UpperCase(entry));
      anyBand = true;
    } else {
      error = "'" + std::string(entry) + "' in the band list is neither a band number nor a band name such as B4";
      return false;
    }
  }
  if (!anyBand) {
    error = "the band list leaves every plane black: it loads nothing";
    return false;
  }
  bands = std::move(parsed);
  return true;
}

bool ParseSceneWindow(std::string_view text, SceneWindow& window, std::string& error) {
  const std::vector<std::string_view> parts = SplitCommas(text);
  SceneWindow parsed;
  if (parts.size() != 3 || !ToNumber(parts[0], parsed.x) || !ToNumber(parts[1], parsed.y) ||
      !ToNumber(parts[2], parsed.size)) {
    error = "the window must be X,Y,SIZE in whole pixels, not '" + std::string(text) + "'";
    return false;
  }
  // Only the lower bounds can be checked here, as the text says nothing of the raster's extent.
  if (parsed.x < 0 || parsed.y < 0 || parsed.size < 1) {
    error = "the window needs X and Y of 0 or more and a SIZE of 1 or more";
    return false;
  }
  window = parsed;
  return true;
}

bool ParseSceneStretch(std::string_view text, SceneStretch& stretch, std::string& error) {
  const std::vector<std::string_view> parts = SplitCommas(text);
  SceneStretch parsed;
  // Set before the values are read, so even "0.1,99.9" differs from a default SceneStretch and
  // SceneSettingWords writes it out again.
  parsed.given = true;
  // from_chars accepts "inf" and "nan" for a double, hence the finiteness checks.
  if (parts.size() != 2 || !ToNumber(parts[0], parsed.low) || !ToNumber(parts[1], parsed.high) ||
      !std::isfinite(parsed.low) || !std::isfinite(parsed.high)) {
    error = "the stretch must be LOW,HIGH in percent, not '" + std::string(text) + "'";
    return false;
  }
  if (!(parsed.low >= 0 && parsed.low < parsed.high && parsed.high <= 100)) {
    error = "the stretch needs 0 <= LOW < HIGH <= 100";
    return false;
  }
  stretch = parsed;
  return true;
}

std::vector<std::string> SceneSettingWords(const SceneRequest& request) {
  std::vector<std::string> words;
  if (!request.bands.empty()) {
    std::string list;
    for (const std::string& band : request.bands) list += (list.empty() ? "" : ",") + band;
    words.push_back(std::string(kBandsKey) + list);
  }
  if (request.window) {
    const SceneWindow& window = *request.window;
    words.push_back(std::string(kWindowKey) + std::to_string(window.x) + "," + std::to_string(window.y) + "," +
                    std::to_string(window.size));
  }
  // The comparison includes `given`, not just the two percentiles.
  if (request.stretch != SceneStretch{})
    words.push_back(std::string(kStretchKey) + NumberText(request.stretch.low) + "," + NumberText(request.stretch.high));
  return words;
}

bool IsSceneSettingWord(std::string_view word) {
  return word.starts_with(kBandsKey) || word.starts_with(kWindowKey) || word.starts_with(kStretchKey);
}

// Words are applied one by one, so those before a bad word stay in the request when this returns
// false. `error` must be empty on entry, because `once` takes any text in it as a failure.
bool ApplySceneSettingWords(const std::vector<std::string>& words, SceneRequest& request, std::string& error) {
  bool bands = false, window = false, stretch = false;
  for (const std::string& word : words) {
    const auto once = [&](bool& seen, std::string_view key) {
      // Drops the key's trailing "=", so the message reads 'bands' rather than 'bands='.
      if (seen) error = "'" + std::string(key.substr(0, key.size() - 1)) + "' is given twice";
      seen = true;
      return error.empty();
    };
    if (word.starts_with(kBandsKey)) {
      if (!once(bands, kBandsKey) || !ParseSceneBands(std::string_view(word).substr(kBandsKey.size()), request.bands, error))
        return false;
    } else if (word.starts_with(kWindowKey)) {
      SceneWindow parsed;
      if (!once(window, kWindowKey) || !ParseSceneWindow(std::string_view(word).substr(kWindowKey.size()), parsed, error))
        return false;
      request.window = parsed;
    } else if (word.starts_with(kStretchKey)) {
      if (!once(stretch, kStretchKey) ||
          !ParseSceneStretch(std::string_view(word).substr(kStretchKey.size()), request.stretch, error))
        return false;
    } else {
      error = "'" + word + "' is not a scene setting (bands=, window= or stretch=)";
      return false;
    }
  }
  return true;
}

}  // namespace zandrel
