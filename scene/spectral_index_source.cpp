/*
 * Looks up a named index and converts a grey scale between its LOW,HIGH text and two numbers. The
 * two directions are tied together: IndexScaleText tests each candidate text by parsing it back
 * with ParseIndexScale.
 */
#include "scene/spectral_index_source.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/letter_case.h"

namespace zandrel {
namespace {

bool Number(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const char* last = text.data() + text.size();
  const auto [end, status] = std::from_chars(text.data(), last, value);
  // The whole trimmed text has to be one number, so the scale "1,2,3" fails: its second half "2,3"
  // stops at the comma. from_chars also reads inf and nan, which isfinite refuses.
  return !text.empty() && status == std::errc() && end == last && std::isfinite(value);
}

}  // namespace

const NamedIndex* FindNamedIndex(std::string_view name) {
  for (const NamedIndex& index : NamedIndices())
    if (EqualIgnoringCase(index.name, name)) return &index;
  return nullptr;
}

bool ParseIndexScale(std::string_view text, IndexScale& scale, std::string& error) {
  const std::size_t comma = text.find(',');
  IndexScale parsed;
  if (comma == std::string_view::npos || !Number(text.substr(0, comma), parsed.low) ||
      !Number(text.substr(comma + 1), parsed.high)) {
    error = "the scale must be LOW,HIGH: two numbers";
    return false;
  }
  if (!(parsed.low < parsed.high)) {
    error = "the scale's LOW must be below its HIGH";
    return false;
  }
  scale = parsed;
  return true;
}

std::string IndexScaleText(const IndexScale& scale) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g,%.17g", scale.low, scale.high);
  // The shortest text that reads back as the same numbers.
  for (int digits = 1; digits <= 17; ++digits) {
    char shorter[64];
    std::snprintf(shorter, sizeof shorter, "%.*g,%.*g", digits, scale.low, digits, scale.high);
    IndexScale back;
    std::string error;
    // For 0.25 and 1, one digit gives "0.2,1", which reads back as another scale; two digits give
    // "0.25,1" and end the search.
    if (ParseIndexScale(shorter, back, error) && back == scale) return shorter;
  }
  return text;
}

}  // namespace zandrel
