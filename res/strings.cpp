// The string table: the document template, the application title, the status-bar texts and the
// prompts of commands (prompt, then a line break and the tooltip).
#include <map>

#include "platform/resources.h"

namespace zandrel {
namespace {

const std::map<unsigned, std::string>& Table() {
  static const std::map<unsigned, std::string> table = {
      {128, "Zandrel\n\nZandrel\n\n\nZandrel.Document\nZandrel Document"},
      {57344, "Zandrel"},
      {57345, "Ready"},
      {32789, "take into account all 7 bands"},
      {32790, "doesn't take into account band 6"},
      {57600, "Create a new document\nNew"},
      {57601, "Open an existing document\nOpen"},
      {57602, "Close the active document\nClose"},
      {57603, "Save the active document\nSave"},
      {57604, "Save the active document with a new name\nSave As"},
      {57605, "Change the printing options\nPage Setup"},
      {57606, "Change the printer and printing options\nPrint Setup"},
      {57607, "Print the active document\nPrint"},
      {57609, "Display full pages\nPrint Preview"},
      {57616, "Open this document"},
      {57617, "Open this document"},
      {57618, "Open this document"},
      {57619, "Open this document"},
      {57632, "Erase the selection\nErase"},
      {57633, "Erase everything\nErase All"},
      {57634, "Copy the selection and put it on the Clipboard\nCopy"},
      {57635, "Cut the selection and put it on the Clipboard\nCut"},
      {57637, "Insert Clipboard contents\nPaste"},
      {57643, "Undo the last action\nUndo"},
      {57644, "Redo the previously undone action\nRedo"},
      {57664, "Display program information, version number and copyright\nAbout"},
      {57665, "Quit the application; prompts to save documents\nExit"},
      {57680, "Switch to the next window pane\nNext Pane"},
      {57681, "Switch back to the previous window pane\nPrevious Pane"},
      {59392, "Show or hide the toolbar\nToggle ToolBar"},
      {59393, "Show or hide the status bar\nToggle StatusBar"},
      {59136, "EXT"},
      {59137, "CAP"},
      {59138, "NUM"},
      {59139, "SCRL"},
      {59140, "OVR"},
      {59141, "REC"},
  };
  return table;
}

}  // namespace

std::string LoadString(unsigned id) {
  const auto found = Table().find(id);
  return found != Table().end() ? found->second : std::string();
}

std::string CommandPrompt(unsigned id) {
  const std::string text = LoadString(id);
  return text.substr(0, text.find('\n'));
}

}  // namespace zandrel
