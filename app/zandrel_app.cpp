/*
 * Starts the application and serves its recent-file list. Start-up registers the one document
 * template, lets the shell command open the document and its view, then gives the document two
 * callbacks that work through that view. A recent entry that begins with '/' is a path, which
 * ClassifyOpenedFile sorts into a plain document, a session or a source to load. Other entries are
 * source lines, which ParseSourceLine turns into something the view can load.
 */
#include "app/zandrel_app.h"

#include <filesystem>

#include "app/zandrel_view.h"
#include "platform/resources.h"
#include "res/resource_ids.h"
#include "platform/control_characters.h"
#include "platform/window_system.h"
#include "document/opened_file.h"
#include "document/zandrel_doc.h"

namespace zandrel {

bool CZandrelApp::InitInstance() {
  SetRegistryKey("Local AppWizard-Generated Applications");
  LoadStdProfileSettings(4);
  AddDocTemplate({IDR_MAINFRAME, LoadString(IDR_MAINFRAME),
                  []() -> std::unique_ptr<CDocument> { return std::make_unique<CZandrelDoc>(); },
                  []() -> std::unique_ptr<CFrameWnd> { return std::make_unique<CMainFrame>(); },
                  []() -> std::unique_ptr<CView> { return std::make_unique<CZandrelView>(); }});
  // The document and view come into being here, so the template has to be added before this call
  // and the callbacks set after it.
  if (!ProcessShellCommand()) return false;
  // File Open given a scene's raster offers Open Scene's band dialog on it.
  auto* view = static_cast<CZandrelView*>(View());
  // Both callbacks hold the bare view pointer, so neither may run once the view is gone.
  static_cast<CZandrelDoc*>(Document())->SetSceneOffer([view](const std::string& path) { view->OpenSceneFile(path); });
  // A save writes the scene's view with it.
  static_cast<CZandrelDoc*>(Document())->SetViewState([view] { return view->SavedView(); });
  return true;
}

void CZandrelApp::ExitInstance() {
  if (auto* view = static_cast<CZandrelView*>(View())) view->GetInspector().CancelPending();
  CWinApp::ExitInstance();
}

// A source line that does not parse is shown as it stands, its control characters escaped, so the
// menu item still has a text.
std::string CZandrelApp::RecentFileMenuText(const std::string& entry) const {
  if (entry.starts_with('/')) return CWinApp::RecentFileMenuText(entry);
  std::string error;
  const std::optional<LoadedSource> source = ParseSourceLine(entry, error);
  return EscapeControlCharacters(source ? SourceMenuName(*source) : entry);
}

void CZandrelApp::OnOpenRecentFile(std::size_t index) {
  if (index >= RecentFiles().Entries().size()) return;
  // A copy, because the entry is still needed after the load and is itself passed to Add, which
  // changes the list.
  const std::string entry = RecentFiles().Entries()[index];
  auto* view = static_cast<CZandrelView*>(View());
  if (view == nullptr) return;
  if (!entry.starts_with('/')) {
    std::string error;
    if (std::optional<LoadedSource> source = ParseSourceLine(entry, error)) {
      view->LoadSource(*source);
    } else {
      MessageBox("Cannot open the recent entry \"" + EscapeControlCharacters(entry) + "\":\n" + error, nullptr,
                 MB_OK | MB_ICONERROR);
    }
    return;
  }
  const OpenedFile opened = ClassifyOpenedFile(entry);
  if (opened.kind == OpenedFile::Kind::Document) {
    CWinApp::OnOpenRecentFile(index);
  } else if (!opened.error.empty()) {
    MessageBox("Cannot open the session \"" + EscapeControlCharacters(entry) + "\":\n" + opened.error, nullptr,
               MB_OK | MB_ICONERROR);
  } else {
    view->LoadSource(opened.source);
    if (opened.kind == OpenedFile::Kind::Session) {
      // The session's view once its scene has loaded, and its name as the title.
      view->RestoreView(opened.view, std::filesystem::path(entry).filename().string());
      RecentFiles().Add(entry);
    }
  }
}

}  // namespace zandrel
