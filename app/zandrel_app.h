// The application object, its main frame and the start-up sequence.
#pragma once
#include "platform/window.h"

namespace zandrel {

class CMainFrame : public CFrameWnd {
 public:
  // The panes of the status bar: the message pane, then the CAP, NUM and SCRL indicators.
  static constexpr unsigned kIndicators[] = {0, 59137, 59138, 59139};
  static constexpr unsigned kToolBarId = 59392;
  static constexpr unsigned kStatusBarId = 59393;
};

class CZandrelApp : public CWinApp {
 public:
  bool InitInstance() override;
};

}  // namespace zandrel
