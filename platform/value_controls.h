// Dialog controls held as plain values: what the headless backend shows a dialog, and what
// tests use in place of real widgets.
#pragma once
#include <map>
#include <string>

#include "platform/dialog.h"

namespace zandrel {

class ValueControls : public DialogControls {
 public:
  std::string GetText(int controlId) const override {
    const auto found = texts.find(controlId);
    return found != texts.end() ? found->second : std::string();
  }
  void SetText(int controlId, const std::string& text) override { texts[controlId] = text; }
  int GetRadioIndex(int firstId) const override {
    const auto found = radios.find(firstId);
    return found != radios.end() ? found->second : -1;
  }
  void SetRadioIndex(int firstId, int index) override { radios[firstId] = index; }

  std::map<int, std::string> texts;  // edit box -> its text
  std::map<int, int> radios;         // first button of a group -> index of the checked one
};

}  // namespace zandrel
