// The string table: the document template, the application title, the status-bar texts and the
// prompts of commands (prompt, then a line break and the tooltip).
#include <map>

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {
namespace {

// The map is a function-local static, built on the first call and kept until the program ends, so
// code that runs during static initialisation can ask for a string too. The language guards its
// construction when threads race for it, and the map is const afterwards, so lookups need no lock.
// An id can hold one text: with a second entry for the same id, one of the two is dropped without
// a compile error.
const std::map<unsigned, std::string>& Table() {
  // The main frame's string is positional: it splits at its six line breaks into seven fields,
  // here Zandrel, empty, Zandrel, empty, empty, Zandrel.Document and Zandrel Document. An empty
  // field keeps its line break, because removing one would shift the fields after it. Command
  // texts have two parts, prompt and tooltip, while some entries, such as the recent files and the
  // indicators, have one.
  static const std::map<unsigned, std::string> table = {
      {IDR_MAINFRAME, "Zandrel\n\nZandrel\n\n\nZandrel.Document\nZandrel Document"},
      {AFX_IDS_APP_TITLE, "Zandrel"},
      {AFX_IDS_IDLEMESSAGE, "Ready"},
      {ID_OIF_ALL_BANDS, "take into account all 7 bands"},
      {ID_OIF_WITHOUT_BAND6, "doesn't take into account band 6"},
      {ID_FILE_OPEN_SCENE, "Open a scene that GDAL reads: a raster, a Landsat metadata file or band files\nOpen Scene"},
      {ID_FILE_EXPORT_RESULT, "Write the result plane as a GeoTIFF\nExport Result"},
      {ID_FILE_EXPORT_BAND, "Write a band as a GeoTIFF\nExport Band"},
      {ID_FILE_EXPORT_VIEW, "Write the view's picture as a PNG image\nExport View"},
      {ID_VIEW_SPECTRAL_PROFILE, "Show or hide the source values under the pointer against wavelength\nSpectral Profile"},
      {ID_VIEW_KEEP_ASPECT, "Show the planes square, centred in the view\nKeep Aspect Ratio"},
      {ID_VIEW_RESTRETCH, "Stretch the scene's bands over the window the view shows\nStretch to View"},
      {ID_VIEW_PIXEL_INFORMATION, "Show or hide every value of the place under the pointer and of the last pin\nPixel Information"},
      {ID_VIEW_KEEP_PICTURE, "Draw the picture again when the view changes size, instead of clearing it\nKeep Picture"},
      {ID_SPECTRAL_INDEX, "Compute a spectral index (NDVI, EVI, ...) or a band expression from the scene's physical values\nSpectral Index"},
      {ID_EXPORT_INDEX, "Write the spectral index as a Float32 GeoTIFF at the source's grid\nExport Index"},
      {ID_VIEW_PHYSICAL_VALUES, "Give the physical values (reflectance, kelvin) in the readout and Copy\nPhysical Values"},
      {ID_VIEW_MASK, "Choose the quality flags that mask the scene's pixels, and turn the mask on or off\nMask"},
      {ID_VIEW_MASK_OVERLAY, "Show the masked samples over the picture\nMask Overlay"},
      {ID_VIEW_COLOUR_VIRIDIS, "Show the result plane in the viridis colour map\nViridis"},
      {ID_VIEW_COLOUR_DIVERGING, "Show the result plane in a diverging colour map\nDiverging"},
      {ID_INDICATOR_POSITION, ""},
      {ID_INDICATOR_PLACE, ""},
      {ID_INDICATOR_VALUES, ""},
      {ID_FILE_NEW, "Create a new document\nNew"},
      {ID_FILE_OPEN, "Open an existing document\nOpen"},
      {ID_FILE_CLOSE, "Close the active document\nClose"},
      {ID_FILE_SAVE, "Save the active document\nSave"},
      {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
      {ID_FILE_PAGE_SETUP, "Change the printing options\nPage Setup"},
      {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
      {ID_FILE_PRINT, "Print the active document\nPrint"},
      {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
      {ID_FILE_MRU_FILE1, "Open this document"},
      {ID_FILE_MRU_FILE2, "Open this document"},
      {ID_FILE_MRU_FILE3, "Open this document"},
      {ID_FILE_MRU_FILE4, "Open this document"},
      {ID_EDIT_CLEAR, "Erase the selection\nErase"},
      {ID_EDIT_CLEAR_ALL, "Erase everything\nErase All"},
      {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
      {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
      {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
      {ID_EDIT_UNDO, "Undo the last action\nUndo"},
      {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
      {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
      {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
      {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
      {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
      {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
      {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
      {ID_INDICATOR_EXT, "EXT"},
      {ID_INDICATOR_CAPS, "CAP"},
      {ID_INDICATOR_NUM, "NUM"},
      {ID_INDICATOR_SCRL, "SCRL"},
      {ID_INDICATOR_OVR, "OVR"},
      {ID_INDICATOR_REC, "REC"},
  };
  return table;
}

}  // namespace

// Returns a copy, so the caller may change it freely. An id that the table lacks gives an empty
// string, not an error, and so do the readout panes, whose entries are empty; the result does not
// tell the two cases apart.
std::string LoadString(unsigned id) {
  const auto found = Table().find(id);
  return found != Table().end() ? found->second : std::string();
}

std::string CommandPrompt(unsigned id) {
  const std::string text = LoadString(id);
  // Without a line break find gives npos, and substr then takes the whole text: ID_FILE_NEW gives
  // "Create a new document", ID_FILE_MRU_FILE1 its full "Open this document". An unknown id stays
  // empty, since substr from position 0 is valid on an empty string.
  return text.substr(0, text.find('\n'));
}

}  // namespace zandrel
