// A dialog layout as data: positions and sizes in dialog units.
#pragma once
#include <string>
#include <vector>

namespace zandrel {

enum class ControlKind { DefPushButton, PushButton, GroupBox, Static, Edit, AutoRadio };

struct DialogControlTemplate {
  ControlKind kind;
  int id;  // -1 for controls without an id
  std::string text;
  int x, y, cx, cy;
  bool startsGroup = false;  // the first radio button of a group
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
