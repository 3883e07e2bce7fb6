/*
 * Answers queries on a dialog layout by scanning its control list in order; a radio group is a run
 * of neighbouring AutoRadio entries, ended by another kind of control or the next startsGroup.
 */
#include "platform/dialog_template.h"

namespace zandrel {

const DialogControlTemplate* DialogTemplate::Control(int controlId) const {
  for (const DialogControlTemplate& control : controls)
    if (control.id == controlId) return &control;
  return nullptr;
}

std::vector<int> DialogTemplate::RadioGroup(int firstId) const {
  std::vector<int> group;
  bool inside = false;
  for (const DialogControlTemplate& control : controls) {
    // Tested before the firstId match, so the starting button's own startsGroup flag does not end
    // its group.
    if (inside && (control.kind != ControlKind::AutoRadio || control.startsGroup)) break;
    if (control.id == firstId && control.kind == ControlKind::AutoRadio) inside = true;
    if (inside) group.push_back(control.id);
  }
  return group;
}

int DialogTemplate::RadioGroupStart(int radioId) const {
  int start = 0;
  for (const DialogControlTemplate& control : controls) {
    if (control.kind != ControlKind::AutoRadio) {
      start = 0;
      continue;
    }
    if (control.startsGroup || start == 0) start = control.id;
    if (control.id == radioId) return start;
  }
  return 0;
}

}  // namespace zandrel
