// The framework's own resource numbers: standard commands, strings, bars and indicator panes.
// Every program built on the framework shares them.
#pragma once

namespace zandrel {

enum : unsigned {
  // Strings the framework looks up.
  AFX_IDS_APP_TITLE = 57344,
  AFX_IDS_IDLEMESSAGE = 57345,

  // Standard commands.
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_CLOSE = 57602,
  ID_FILE_SAVE = 57603,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PAGE_SETUP = 57605,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_FILE_MRU_FILE1 = 57616,
  ID_FILE_MRU_FILE2 = 57617,
  ID_FILE_MRU_FILE3 = 57618,
  ID_FILE_MRU_FILE4 = 57619,
  ID_EDIT_CLEAR = 57632,
  ID_EDIT_CLEAR_ALL = 57633,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_EDIT_REDO = 57644,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,

  // Status-bar indicator panes.
  ID_SEPARATOR = 0,  // the message pane
  ID_INDICATOR_EXT = 59136,
  ID_INDICATOR_CAPS = 59137,
  ID_INDICATOR_NUM = 59138,
  ID_INDICATOR_SCRL = 59139,
  ID_INDICATOR_OVR = 59140,
  ID_INDICATOR_REC = 59141,

  // The frame's bars; also the commands that show or hide them.
  AFX_IDW_TOOLBAR = 59392,
  AFX_IDW_STATUS_BAR = 59393,
  ID_VIEW_TOOLBAR = AFX_IDW_TOOLBAR,
  ID_VIEW_STATUS_BAR = AFX_IDW_STATUS_BAR,
};

// Dialog results and the id of controls that need none.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7, IDC_STATIC = -1 };

}  // namespace zandrel
