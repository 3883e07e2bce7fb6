// A dialog layout as data: positions and sizes in dialog units.
#pragma once
#include <string>
#include <vector>

namespace zandrel {

// ListBox: read-only rows of text, filled by the dialog when it opens; a tab in a row starts its
// next column, and the columns are shown aligned. ComboBox: an edit box with a list of entries
// it suggests below it; its text is its value, as an edit box's. A combo box's cy is the height
// of its edit field, as an edit box's: the list opens in a window of its own.
enum class ControlKind { DefPushButton, PushButton, GroupBox, Static, Edit, AutoRadio, ListBox, ComboBox };

struct DialogControlTemplate {
  ControlKind kind;
  int id;  // -1 for controls without an id
  std::string text;
  int x, y, cx, cy;
  bool startsGroup = false;  // the first radio button of a group

  // An edit box or a combo box: a text that the user types, exchanged, answered by a session
  // script and recorded as an edit box's.
  bool HoldsText() const { return kind == ControlKind::Edit || kind == ControlKind::ComboBox; }
};

struct DialogTemplate {
  int id;
  std::string caption;
  int cx, cy;
  std::string fontName;
  int pointSize;
  std::vector<DialogControlTemplate> controls;

  const DialogControlTemplate* Control(int controlId) const;
  // The radio buttons of the group that starts at firstId, in group order.
  std::vector<int> RadioGroup(int firstId) const;
  // The first button of the group that holds this radio button, or 0.
  int RadioGroupStart(int radioId) const;
};

}  // namespace zandrel
