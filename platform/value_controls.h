// Dialog controls held as plain values: what the headless backend shows a dialog, and what
// tests use in place of real widgets.
#pragma once
#include <map>
#include <string>
#include <vector>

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
  void SetListItems(int controlId, const std::vector<std::string>& rows) override { lists[controlId] = rows; }
  std::vector<std::string> GetListItems(int controlId) const override { return Find(lists, controlId); }
  void SetComboItems(int controlId, const std::vector<std::string>& items) override { comboItems[controlId] = items; }
  std::vector<std::string> GetComboItems(int controlId) const override { return Find(comboItems, controlId); }

  std::map<int, std::string> texts;  // edit box or combo box -> its text
  std::map<int, int> radios;         // first button of a group -> index of the checked one
  std::map<int, std::vector<std::string>> lists;       // list box -> its rows
  std::map<int, std::vector<std::string>> comboItems;  // combo box -> the entries it suggests

 private:
  static std::vector<std::string> Find(const std::map<int, std::vector<std::string>>& items, int controlId) {
    const auto found = items.find(controlId);
    return found != items.end() ? found->second : std::vector<std::string>();
  }
};

}  // namespace zandrel
