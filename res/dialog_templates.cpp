// The dialog templates: captions, controls, positions and sizes in dialog units.
#include <string>

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {
namespace {

using K = ControlKind;

// Seven automatic radio buttons "1" .. "7" stacked 12 or 11 units apart.
void AddRadioColumn(std::vector<DialogControlTemplate>& controls, int firstId, int x, int firstY, int step) {
  // Button i takes the id firstId + i, so the seven ids must be consecutive and used by no other
  // control of the dialog. For the red column of IDD_COLOR_CHANNELS (firstY 18, step 12), button 7
  // stands at 18 + 6 * 12 = 90 and ends at 100, inside a group box that ends at 106. The last
  // field is true for button 1 alone.
  for (int i = 0; i < 7; ++i)
    controls.push_back({K::AutoRadio, firstId + i, std::to_string(i + 1), x, firstY + i * step, 20, 10, i == 0});
}

// Fills the list that FindDialogTemplate searches. The braces go by position: id, caption, width,
// height, font, font size and controls, and for a control its kind, id, text, x, y, width and
// height. Labels and group boxes share IDC_STATIC, so that id cannot pick out one control.
std::vector<DialogTemplate> Build() {
  std::vector<DialogTemplate> all;

  DialogTemplate chooseChannel{IDD_CHOOSE_CHANNEL_DLG, "Dialog", 111, 130, "MS Sans Serif", 8, {}};
  chooseChannel.controls.push_back({K::DefPushButton, IDOK, "OK", 84, 59, 20, 14});
  chooseChannel.controls.push_back({K::GroupBox, IDC_STATIC, "Choose Channel", 17, 18, 64, 96});
  AddRadioColumn(chooseChannel.controls, IDC_BAND1, 29, 30, 11);
  // The list takes a copy, so the controls have to be added before this line; one pushed into
  // chooseChannel later would not reach the list.
  all.push_back(chooseChannel);

  all.push_back({IDD_SLICE_SIZE_VAL_DLG, "Dialog", 181, 62, "MS Sans Serif", 8,
                 {{K::DefPushButton, IDOK, "OK", 124, 14, 50, 14},
                  {K::Static, IDC_STATIC, "Insert Slice Size :", 16, 15, 55, 8},
                  {K::Edit, IDC_SLICE_SIZE, "", 80, 14, 40, 12},
                  {K::Static, IDC_STATIC, "Insert Slice Value :", 15, 38, 60, 8},
                  {K::Edit, IDC_SLICE_VALUE, "", 80, 37, 40, 12}}});

  all.push_back({IDD_SLICE_NUM_DLG, "Dialog", 164, 46, "MS Sans Serif", 8,
                 {{K::DefPushButton, IDOK, "OK", 137, 11, 20, 14},
                  {K::Static, IDC_STATIC, "Insert Number of Slices:", 9, 14, 76, 13},
                  {K::Edit, IDC_SLICE_COUNT, "", 91, 11, 41, 15}}});

  all.push_back({IDD_C_INSERT_N, "Dialog", 167, 28, "MS Sans Serif", 8,
                 {{K::DefPushButton, IDOK, "OK", 106, 7, 50, 14},
                  {K::Static, IDC_STATIC, "Insert n:", 24, 10, 26, 12},
                  {K::Edit, IDC_N, "", 54, 7, 44, 14}}});

  DialogTemplate colourChannels{IDD_COLOR_CHANNELS, "Dialog", 269, 113, "MS Shell Dlg", 8, {}};
  colourChannels.controls.push_back({K::DefPushButton, IDOK, "OK", 212, 7, 50, 14});
  colourChannels.controls.push_back({K::PushButton, IDCANCEL, "Cancel", 212, 24, 50, 14});
  colourChannels.controls.push_back({K::GroupBox, IDC_STATIC, "Red Channel", 7, 7, 56, 99});
  // Each colour has its own AddRadioColumn call, so each column has its own flagged first button
  // and needs a run of seven ids that overlaps neither of the other two.
  AddRadioColumn(colourChannels.controls, IDC_RED_BAND1, 15, 18, 12);
  colourChannels.controls.push_back({K::GroupBox, IDC_STATIC, "Green Channel", 72, 7, 56, 99});
  AddRadioColumn(colourChannels.controls, IDC_GREEN_BAND1, 80, 18, 12);
  colourChannels.controls.push_back({K::GroupBox, IDC_STATIC, "Blue Channel", 137, 7, 56, 99});
  AddRadioColumn(colourChannels.controls, IDC_BLUE_BAND1, 146, 18, 12);
  all.push_back(colourChannels);

  // Open Scene's band dialog: the source's bands listed, one combo box per plane, the window and
  // the stretch.
  // Wide enough for a Landsat band file's name and the wavelengths beside it in the list.
  DialogTemplate sceneBands{IDD_SCENE_BANDS, "Open Scene", 480, 236, "MS Shell Dlg", 8, {}};
  sceneBands.controls.push_back({K::Static, IDC_STATIC, "Bands of the scene (number, name, file, type, pixel size, wavelengths):", 7, 7, 466, 8});
  sceneBands.controls.push_back({K::ListBox, IDC_SCENE_SOURCE, "", 7, 18, 466, 112});
  sceneBands.controls.push_back({K::Static, IDC_STATIC, "The band of each plane (a number or a name; 0 leaves the plane black):", 7, 136, 466, 8});
  for (int k = 0; k < 7; ++k) {
    // The step of 67 is a width of 62 and a gap of 5: for k = 6, x is 409 and the box ends at 471,
    // within the list box's right edge at 473. Captions count from 1 and ids from 0, so "Plane 7"
    // goes with IDC_SCENE_PLANE1 + 6 and the seven ids must be consecutive.
    const int x = 7 + k * 67;
    sceneBands.controls.push_back({K::Static, IDC_STATIC, "Plane " + std::to_string(k + 1), x, 148, 62, 8});
    sceneBands.controls.push_back({K::ComboBox, IDC_SCENE_PLANE1 + k, "", x, 158, 62, 12});
  }
  sceneBands.controls.push_back({K::Static, IDC_STATIC, "Window X,Y,SIZE (empty: the largest centred square):", 7, 180, 230, 8});
  sceneBands.controls.push_back({K::Edit, IDC_SCENE_WINDOW, "", 240, 178, 233, 12});
  sceneBands.controls.push_back({K::Static, IDC_STATIC, "Stretch LOW,HIGH (percentiles; empty: the default, Byte as it is):", 7, 198, 230, 8});
  sceneBands.controls.push_back({K::Edit, IDC_SCENE_STRETCH, "", 240, 196, 233, 12});
  sceneBands.controls.push_back({K::DefPushButton, IDOK, "OK", 369, 216, 50, 14});
  sceneBands.controls.push_back({K::PushButton, IDCANCEL, "Cancel", 423, 216, 50, 14});
  all.push_back(sceneBands);

  // The spectral index: a name of the list or an expression over the scene's band names, and the
  // values that grey 0 and grey 255 stand for.
  DialogTemplate spectralIndex{IDD_SPECTRAL_INDEX, "Spectral Index", 300, 86, "MS Shell Dlg", 8, {}};
  spectralIndex.controls.push_back({K::Static, IDC_STATIC, "Index (NDVI, EVI, SAVI, NDWI, MNDWI, NBR, NDBI, NDSI, NDMI) or an expression over band names:", 7, 7, 286, 8});
  // The template gives the combo box an empty text and no choices. The index names in the label
  // above are plain text, so a change to the accepted names has to be repeated there by hand.
  spectralIndex.controls.push_back({K::ComboBox, IDC_INDEX_EXPRESSION, "", 7, 18, 286, 12});
  spectralIndex.controls.push_back({K::Static, IDC_STATIC, "Scale LOW,HIGH (the values of grey 0 and 255):", 7, 40, 180, 8});
  spectralIndex.controls.push_back({K::Edit, IDC_INDEX_SCALE, "", 190, 38, 103, 12});
  spectralIndex.controls.push_back({K::DefPushButton, IDOK, "OK", 189, 64, 50, 14});
  spectralIndex.controls.push_back({K::PushButton, IDCANCEL, "Cancel", 243, 64, 50, 14});
  all.push_back(spectralIndex);

  // The mask: the flags as a list, and on or off.
  DialogTemplate mask{IDD_MASK, "Mask", 300, 92, "MS Shell Dlg", 8, {}};
  mask.controls.push_back({K::Static, IDC_STATIC, "Flags to mask (fill, cloud, dilated, cirrus, shadow, snow, water; oif: the OIF too):", 7, 7, 286, 8});
  mask.controls.push_back({K::ComboBox, IDC_MASK_FLAGS, "", 7, 18, 286, 12});
  mask.controls.push_back({K::GroupBox, IDC_STATIC, "Mask", 7, 36, 120, 34});
  // On carries the trailing true and Off leaves it out, as AddRadioColumn does for the first
  // button and those after it. If the two change places, the flag belongs with the one that comes
  // first.
  mask.controls.push_back({K::AutoRadio, IDC_MASK_ON, "On", 15, 48, 40, 10, true});
  mask.controls.push_back({K::AutoRadio, IDC_MASK_OFF, "Off", 65, 48, 40, 10});
  mask.controls.push_back({K::DefPushButton, IDOK, "OK", 189, 72, 50, 14});
  mask.controls.push_back({K::PushButton, IDCANCEL, "Cancel", 243, 72, 50, 14});
  all.push_back(mask);

  return all;
}

}  // namespace

// Gives null for an unknown id, so a caller tests the result before using it. The pointer leads
// into the list below, not to a copy, and stays valid because that list is const and lasts until
// the program ends.
const DialogTemplate* FindDialogTemplate(int id) {
  // Build runs once, at the first call. Without static the list would be gone on return and the
  // pointer would dangle.
  static const std::vector<DialogTemplate> all = Build();
  // The first match wins: a second template with the same id would never be found.
  for (const DialogTemplate& dialog : all)
    if (dialog.id == id) return &dialog;
  return nullptr;
}

}  // namespace zandrel
