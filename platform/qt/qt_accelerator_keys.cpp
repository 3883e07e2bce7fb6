/*
 * Turns accelerator text into a Qt key with its modifiers. The text is split at each '+'; the
 * parts before the last must be modifiers and the last must name a key. Matching is
 * case-sensitive, and one unknown part rejects the whole text.
 */
#include "platform/qt/qt_accelerator_keys.h"

#include <charconv>
#include <vector>

namespace zandrel {
namespace {

std::vector<std::string> SplitAtPlus(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('+', start);
    // Empty parts are kept: "Ctrl+" gives "Ctrl" and "", which KeyNamed then refuses.
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::optional<Qt::Key> KeyNamed(const std::string& name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return Qt::Key(Qt::Key_A + (name[0] - 'A'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return Qt::Key(Qt::Key_0 + (name[0] - '0'));
  // A lone "F" has already been taken as the letter above.
  if (name.size() >= 2 && name[0] == 'F') {
    int number = 0;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(name.data() + 1, last, number);
    // The digits must run to the end of the name, so "F5x" fails; "F12" gives Key_F1 + 11.
    if (error == std::errc() && end == last && number >= 1 && number <= 24) return Qt::Key(Qt::Key_F1 + (number - 1));
    return std::nullopt;
  }
  if (name == "Backspace") return Qt::Key_Backspace;
  if (name == "Delete") return Qt::Key_Delete;
  if (name == "Insert") return Qt::Key_Insert;
  return std::nullopt;
}

}  // namespace

std::optional<QtKeyChord> ParseAcceleratorKey(const std::string& text) {
  const std::vector<std::string> parts = SplitAtPlus(text);
  QtKeyChord chord;
  // Modifiers may come in any order, and a repeated one changes nothing.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] == "Ctrl") {
      chord.modifiers |= Qt::ControlModifier;
    } else if (parts[i] == "Shift") {
      chord.modifiers |= Qt::ShiftModifier;
    } else if (parts[i] == "Alt") {
      chord.modifiers |= Qt::AltModifier;
    } else {
      return std::nullopt;
    }
  }
  // There is a last part even for empty text, since SplitAtPlus returns at least one.
  const std::optional<Qt::Key> key = KeyNamed(parts.back());
  if (!key) return std::nullopt;
  chord.key = *key;
  return chord;
}

}  // namespace zandrel
