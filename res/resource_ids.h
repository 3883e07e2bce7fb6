// Every number of the program's resources by name: menus, commands, strings, dialogs and their
// controls. The framework's standard numbers come with it.
#pragma once
#include "platform/framework_ids.h"

namespace zandrel {

// Menus, the accelerator table and the document string share the main frame's number.
enum : unsigned {
  IDR_MAINFRAME = 128,
  IDR_POPUP = 137,
};

// Menu commands.
enum : unsigned {
  ID_SHOW_PIC1 = 32773,  // ID_SHOW_PIC1 + k - 1 shows band k
  ID_SHOW_PIC2 = 32774,
  ID_SHOW_PIC3 = 32775,
  ID_SHOW_PIC4 = 32776,
  ID_SHOW_PIC5 = 32777,
  ID_SHOW_PIC6 = 32778,
  ID_SHOW_PIC7 = 32779,
  ID_HIST_PIC1 = 32780,
  ID_HIST_PIC3 = 32782,
  ID_HIST_PIC4 = 32783,
  ID_HIST_PIC5 = 32784,
  ID_HIST_PIC6 = 32785,
  ID_HIST_PIC7 = 32786,
  ID_HIST_PIC2 = 32787,  // out of order in the resource
  ID_RESET_WINDOW = 32788,
  ID_OIF_ALL_BANDS = 32789,
  ID_OIF_WITHOUT_BAND6 = 32790,
  ID_RADIOMETRIC_HISTOGRAM = 32808,
  ID_RADIOMETRIC_DISPLAY = 32809,
  ID_INVERT_HISTOGRAM = 32814,
  ID_INVERT_DISPLAY = 32815,
  ID_SLICE_CALCULATIONS = 32816,
  ID_SLICE_HISTOGRAM = 32817,
  ID_SLICE_DISPLAY = 32818,
  ID_CONTRAST_HISTOGRAM = 32822,
  ID_CONTRAST_DISPLAY = 32823,
  ID_DIV_N_HISTOGRAM = 32826,
  ID_DIV_N_DISPLAY = 32827,
  ID_POW_N_HISTOGRAM = 32831,
  ID_POW_N_DISPLAY = 32832,
  ID_LOG_HISTOGRAM = 32833,
  ID_LOG_DISPLAY = 32834,
  ID_EXP_N_HISTOGRAM = 32836,
  ID_EXP_N_DISPLAY = 32837,
  ID_FILTER_MEAN = 32843,
  ID_FILTER_MEAN_DISPLAY = 32844,
  ID_FILTER_WEIGHTED_MEDIAN = 32845,
  ID_FILTER_WEIGHTED_MEDIAN_DISPLAY = 32846,
  ID_FILTER_MINIMUM = 32847,
  ID_FILTER_MINIMUM_DISPLAY = 32848,
  ID_FILTER_MAXIMUM = 32849,
  ID_FILTER_MAXIMUM_DISPLAY = 32850,
  ID_FILTER_MEDIAN = 32852,
  ID_FILTER_MEDIAN_DISPLAY = 32853,
  ID_HIST_EQ = 32854,
  ID_HIST_EQ_DISPLAY = 32855,
  ID_CHOOSE_CHANNELS = 32856,
  // File: the scene from the window, and results out of it.
  ID_FILE_OPEN_SCENE = 32860,
  ID_FILE_EXPORT_RESULT = 32861,
  ID_FILE_EXPORT_BAND = 32862,
  ID_FILE_EXPORT_VIEW = 32863,
  // View: the inspection of a scene.
  ID_VIEW_SPECTRAL_PROFILE = 32870,
  ID_VIEW_KEEP_ASPECT = 32871,
  ID_VIEW_RESTRETCH = 32872,
  ID_VIEW_PIXEL_INFORMATION = 32873,
  ID_VIEW_KEEP_PICTURE = 32874,
  // Physical values: the spectral index, its export, the mask, the colour maps, the readout's values.
  ID_SPECTRAL_INDEX = 32900,
  ID_EXPORT_INDEX = 32901,
  ID_VIEW_PHYSICAL_VALUES = 32902,
  ID_VIEW_MASK = 32903,
  ID_VIEW_MASK_OVERLAY = 32904,
  ID_VIEW_COLOUR_VIRIDIS = 32905,
  ID_VIEW_COLOUR_DIVERGING = 32906,
};

// The status bar's readout panes, after the lock indicators: where the pointer is, the place on
// Earth, the values there.
enum : unsigned {
  ID_INDICATOR_POSITION = 32880,
  ID_INDICATOR_PLACE = 32881,
  ID_INDICATOR_VALUES = 32882,
};

// Dialogs.
enum : int {
  IDD_CHOOSE_CHANNEL_DLG = 132,  // the band choice
  IDD_SLICE_SIZE_VAL_DLG = 133,
  IDD_SLICE_NUM_DLG = 134,
  IDD_C_INSERT_N = 136,
  IDD_COLOR_CHANNELS = 138,
  IDD_SCENE_BANDS = 140,  // Open Scene's band dialog
  IDD_SPECTRAL_INDEX = 150,
  IDD_MASK = 151,
};

// Controls. Radio groups are numbered consecutively from their first button.
enum : int {
  IDC_BAND1 = 1001,         // IDD_CHOOSE_CHANNEL_DLG: bands 1 .. 7 are 1001 .. 1007
  IDC_SLICE_SIZE = 1000,    // IDD_SLICE_SIZE_VAL_DLG
  IDC_SLICE_VALUE = 1001,   // IDD_SLICE_SIZE_VAL_DLG
  IDC_SLICE_COUNT = 1000,   // IDD_SLICE_NUM_DLG
  IDC_N = 1000,             // IDD_C_INSERT_N
  IDC_RED_BAND1 = 1002,     // IDD_COLOR_CHANNELS: 1002 .. 1008
  IDC_GREEN_BAND1 = 1009,   // 1009 .. 1015
  IDC_BLUE_BAND1 = 1016,    // 1016 .. 1022
  IDC_SCENE_SOURCE = 1030,  // IDD_SCENE_BANDS: the source's bands, listed
  IDC_SCENE_PLANE1 = 1031,  // planes 1 .. 7 are 1031 .. 1037
  IDC_SCENE_WINDOW = 1038,
  IDC_SCENE_STRETCH = 1039,
  IDC_INDEX_EXPRESSION = 1050,  // IDD_SPECTRAL_INDEX: a name or an expression
  IDC_INDEX_SCALE = 1051,       // LOW,HIGH of the fixed scale
  IDC_MASK_FLAGS = 1052,        // IDD_MASK: the flags, as a list
  IDC_MASK_ON = 1053,           // the radio group: on, then off
  IDC_MASK_OFF = 1054,
};

}  // namespace zandrel
