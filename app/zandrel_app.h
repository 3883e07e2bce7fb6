// The application object, its main frame and the start-up sequence.
#pragma once
#include "platform/window.h"
#include "res/resource_ids.h"

namespace zandrel {

class CMainFrame : public CFrameWnd {
 public:
  // The panes of the status bar: the message pane, then the CAP, NUM and SCRL indicators.
  // The message pane, the CAP, NUM and SCRL indicators, then the inspection's readout.
  static constexpr unsigned kIndicators[] = {ID_SEPARATOR,          ID_INDICATOR_CAPS,  ID_INDICATOR_NUM,
                                             ID_INDICATOR_SCRL,     ID_INDICATOR_POSITION, ID_INDICATOR_PLACE,
                                             ID_INDICATOR_VALUES};
  std::span<const unsigned> Indicators() const override { return kIndicators; }
};

class CZandrelApp : public CWinApp {
 public:
  bool InitInstance() override;
  // A zoom step's read still running stops: the window system waits for its thread at the end.
  void ExitInstance() override;
  // An entry of the recent-file list: a scene, a set of band files, a saved session, or a file
  // opened as the document.
  void OnOpenRecentFile(std::size_t index) override;
  // A scene with its settings or a set of band files by its first file's name.
  std::string RecentFileMenuText(const std::string& entry) const override;
};

}  // namespace zandrel
