/*
 * Finds control bytes and writes them as visible escapes; both functions share one test, so text
 * without such bytes comes back unchanged.
 */
#include "platform/control_characters.h"

#include <algorithm>

namespace zandrel {
namespace {

constexpr unsigned char kDelete = 0x7F;

// Takes an unsigned char: as a negative signed char, a UTF-8 byte such as 0xC3 would count as
// below 0x20.
bool IsControl(unsigned char c) { return c < 0x20 || c == kDelete; }

}  // namespace

bool HasControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); });
}

std::string EscapeControlCharacters(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsControl(byte)) {
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\r') {
      escaped += "\\r";
    } else {
      escaped += "\\x";
      // High half first: 0x1B ends in 1B.
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    }
  }
  return escaped;
}

}  // namespace zandrel
