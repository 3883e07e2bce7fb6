// The keys of the accelerator table ("Ctrl+O", "Shift+Delete", "F6", ...) as Qt keys.
#pragma once
#include <QKeySequence>
#include <optional>
#include <string>

namespace zandrel {

struct QtKeyChord {
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers;

  QKeySequence Sequence() const { return QKeySequence(QKeyCombination(modifiers, key)); }
};

// Modifiers Ctrl, Shift and Alt joined with '+', then a letter, a digit, F1..F24, Backspace,
// Delete or Insert; nothing for any other text.
std::optional<QtKeyChord> ParseAcceleratorKey(const std::string& text);

}  // namespace zandrel
