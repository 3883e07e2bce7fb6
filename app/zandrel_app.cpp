#include "app/zandrel_app.h"

#include "app/zandrel_view.h"
#include "platform/resources.h"
#include "res/resource_ids.h"
#include "scene/zandrel_doc.h"

namespace zandrel {

bool CZandrelApp::InitInstance() {
  SetRegistryKey("Local AppWizard-Generated Applications");
  LoadStdProfileSettings(4);
  AddDocTemplate({IDR_MAINFRAME, LoadString(IDR_MAINFRAME),
                  []() -> std::unique_ptr<CDocument> { return std::make_unique<CZandrelDoc>(); },
                  []() -> std::unique_ptr<CFrameWnd> { return std::make_unique<CMainFrame>(); },
                  []() -> std::unique_ptr<CView> { return std::make_unique<CZandrelView>(); }});
  return ProcessShellCommand();
}

}  // namespace zandrel
