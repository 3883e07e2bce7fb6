// Dialogs 132, 133, 134, 136 and 138: captions, controls, positions and sizes in dialog units.
#include "platform/resources.h"

namespace zandrel {
namespace {

using K = ControlKind;

// Seven automatic radio buttons "1" .. "7" stacked 12 or 11 units apart.
void AddRadioColumn(std::vector<DialogControlTemplate>& controls, int firstId, int x, int firstY, int step) {
  for (int i = 0; i < 7; ++i)
    controls.push_back({K::AutoRadio, firstId + i, std::to_string(i + 1), x, firstY + i * step, 20, 10, i == 0});
}

std::vector<DialogTemplate> Build() {
  std::vector<DialogTemplate> all;

  DialogTemplate chooseChannel{132, "Dialog", 111, 130, "MS Sans Serif", 8, {}};
  chooseChannel.controls.push_back({K::DefPushButton, 1, "OK", 84, 59, 20, 14});
  chooseChannel.controls.push_back({K::GroupBox, -1, "Choose Channel", 17, 18, 64, 96});
  AddRadioColumn(chooseChannel.controls, 1001, 29, 30, 11);
  all.push_back(chooseChannel);

  all.push_back({133, "Dialog", 181, 62, "MS Sans Serif", 8,
                 {{K::DefPushButton, 1, "OK", 124, 14, 50, 14},
                  {K::Static, -1, "Insert Slice Size :", 16, 15, 55, 8},
                  {K::Edit, 1000, "", 80, 14, 40, 12},
                  {K::Static, -1, "Insert Slice Value :", 15, 38, 60, 8},
                  {K::Edit, 1001, "", 80, 37, 40, 12}}});

  all.push_back({134, "Dialog", 164, 46, "MS Sans Serif", 8,
                 {{K::DefPushButton, 1, "OK", 137, 11, 20, 14},
                  {K::Static, -1, "Insert Number of Slices:", 9, 14, 76, 13},
                  {K::Edit, 1000, "", 91, 11, 41, 15}}});

  all.push_back({136, "Dialog", 167, 28, "MS Sans Serif", 8,
                 {{K::DefPushButton, 1, "OK", 106, 7, 50, 14},
                  {K::Static, -1, "Insert n:", 24, 10, 26, 12},
                  {K::Edit, 1000, "", 54, 7, 44, 14}}});

  DialogTemplate colourChannels{138, "Dialog", 269, 113, "MS Shell Dlg", 8, {}};
  colourChannels.controls.push_back({K::DefPushButton, 1, "OK", 212, 7, 50, 14});
  colourChannels.controls.push_back({K::PushButton, 2, "Cancel", 212, 24, 50, 14});
  colourChannels.controls.push_back({K::GroupBox, -1, "Red Channel", 7, 7, 56, 99});
  AddRadioColumn(colourChannels.controls, 1002, 15, 18, 12);
  colourChannels.controls.push_back({K::GroupBox, -1, "Green Channel", 72, 7, 56, 99});
  AddRadioColumn(colourChannels.controls, 1009, 80, 18, 12);
  colourChannels.controls.push_back({K::GroupBox, -1, "Blue Channel", 137, 7, 56, 99});
  AddRadioColumn(colourChannels.controls, 1016, 146, 18, 12);
  all.push_back(colourChannels);

  return all;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  static const std::vector<DialogTemplate> all = Build();
  for (const DialogTemplate& dialog : all)
    if (dialog.id == id) return &dialog;
  return nullptr;
}

}  // namespace zandrel
