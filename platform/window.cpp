/*
 * Ties one application object to a document, a view and a frame, and carries commands and repaints
 * between them. A command goes from the frame to its view, from there to the document, then to the
 * frame's own handler and last to the application, until one returns true. Opening or starting a
 * document first makes the three objects if needed, then fills the document, then updates the
 * view. Each repaint raises a counter, which tells whether the retained drawings still belong to
 * the picture on show.
 */
#include "platform/window.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/resources.h"
#include "platform/session.h"

namespace zandrel {
namespace {
CWinApp* g_app = nullptr;
}

// Without erase nothing is marked, so an earlier pending repaint stays as it was.
void CWnd::InvalidateRect(const CRect* rect, bool erase) {
  if (!erase) return;
  const CRect whole = picture_.Rect();
  const CRect part = rect != nullptr ? *rect : whole;
  // The program invalidates the whole area only; should two different parts be asked for before
  // the repaint, the whole area is repainted, which covers both.
  invalidRect_ = !invalid_ || invalidRect_ == part ? part : whole;
  invalid_ = true;
}

int CWnd::MessageBox(const std::string& text, const char* caption, unsigned style) {
  const std::string title = caption != nullptr ? caption : AfxGetApp() ? AfxGetApp()->Title() : "";
  return TheWindowSystem().ShowMessageBox({text, title, style, true});
}

void CWnd::ResizeClient(int width, int height) {
  // Must come before the counter goes up: TakeRetained gives the drawings out only while they
  // belong to the current repaint. They are handed on so that OnResized can use them.
  std::vector<Redraw> before = TakeRetained();
  picture_.Resize(width, height);
  // The resize counts as a repaint itself, so a pending one is dropped.
  invalid_ = false;
  ++repaints_;
  OnResized(std::move(before));
}

void CWnd::Expose(const CRect& rect) {
  std::vector<Redraw> before = TakeRetained();
  Repaint(rect);
  OnExposed(rect, std::move(before));
}

void CWnd::Repaint(const CRect& rect) {
  picture_.Fill(rect, kBackgroundColour);
  ++repaints_;
}

void CWnd::RetainDrawing(Redraw redraw, bool coversAll) {
  // Drawings from before the last repaint are gone from the picture, and a drawing that covers all
  // hides the earlier ones. With repaints_ at 5 and retainedSince_ at 4, the list starts anew.
  if (retainedSince_ != repaints_ || coversAll) retained_.clear();
  retainedSince_ = repaints_;
  retained_.push_back(std::move(redraw));
}

std::vector<CWnd::Redraw> CWnd::TakeRetained() {
  std::vector<Redraw> taken;
  // Stale drawings are not returned but are cleared below all the same, so a second call gives
  // nothing.
  if (retainedSince_ == repaints_) taken.swap(retained_);
  retained_.clear();
  return taken;
}

bool CWnd::RepaintInvalidated() {
  if (!invalid_) return false;
  invalid_ = false;
  Repaint(invalidRect_);
  return true;
}

bool CView::OnCmdMsg(unsigned id, CommandAction action) {
  if (OnViewCommand(id, action)) return true;
  return document_ != nullptr && document_->OnCmdMsg(id, action);
}

bool CDocument::OnNewDocument() {
  title_ = "Untitled";
  pathName_.clear();
  return true;
}

bool CDocument::OnOpenDocument(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // Path and title change only after the file has been opened, so a file that cannot be opened
  // leaves both as they were.
  Serialize(false, file);
  std::fclose(file);
  pathName_ = path;
  title_ = std::filesystem::path(path).filename().string();
  return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
  // The serialisation writes into memory; the file is then written whole or not at all.
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&bytes, &size);
  if (memory == nullptr) return false;
  Serialize(true, memory);
  // bytes and size are only dependable once the stream is flushed or closed, so fclose comes
  // before they are used. The buffer is then ours to free.
  const bool serialised = std::fclose(memory) == 0;
  const bool written = serialised && WriteWholeFile(path, std::string_view(bytes, size));
  // free may change errno, from which OnFileSave reads the reason of a failed save.
  const int reason = errno;
  std::free(bytes);
  errno = reason;
  if (!written) return false;
  pathName_ = path;
  title_ = std::filesystem::path(path).filename().string();
  return true;
}

bool CDocument::OnCmdMsg(unsigned id, CommandAction action) {
  if (OnDocumentCommand(id, action)) return true;
  // Save and Save As are one: the document has no file of its own to save to.
  if (id != ID_FILE_SAVE && id != ID_FILE_SAVE_AS) return false;
  // Any action other than Run just learns that the command has a handler here.
  if (action == CommandAction::Run) OnFileSave();
  return true;
}

void CDocument::OnFileSave() {
  const std::string folder =
      pathName_.empty() ? std::filesystem::current_path().string()
                        : std::filesystem::path(pathName_).parent_path().string();
  const std::optional<std::string> chosen = TheWindowSystem().RunFileChooser(FileChooserMode::SaveAs, folder);
  if (!chosen) return;
  // A relative name is taken in the chooser's folder; the recent-file list keeps full paths.
  std::filesystem::path full(*chosen);
  // With the folder /w, the answer "sub/../x.txt" becomes /w/x.txt.
  if (full.is_relative()) full = std::filesystem::path(folder) / full;
  const std::string path = full.lexically_normal().string();
  std::string why;
  // Asked before anything is written; why holds the text to show on a refusal.
  if (!CanSaveAs(path, why)) {
    zandrel::MessageBox(why, nullptr, MB_OK | MB_ICONERROR);
    return;
  }
  if (!OnSaveDocument(path)) {
    // The system's reason, as every failed write gives it; a session that asked for the save ends
    // with status 1.
    const std::string reason = WriteFailureReason(errno);
    session_log::NoteFailedWrite(path, reason);
    zandrel::MessageBox("Cannot save the document as \"" + path + "\":\n" + reason, nullptr, MB_OK | MB_ICONERROR);
    return;
  }
  // Only a save that succeeded gets into the list. Failing to keep the list does not undo the
  // save, so the result is ignored.
  if (CWinApp* app = AfxGetApp()) app->RecentFiles().Add(path);
}

bool CFrameWnd::OnCmdMsg(unsigned id, CommandAction action) {
  if (view_ != nullptr && view_->OnCmdMsg(id, action)) return true;
  if (OnFrameCommand(id, action)) return true;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, action);
}

bool CFrameWnd::IsCommandChecked(unsigned id) const { return view_ != nullptr && view_->IsCommandChecked(id); }

std::string CFrameWnd::Title() const {
  const CWinApp* app = AfxGetApp();
  const std::string appTitle = app != nullptr ? app->Title() : "";
  const CDocument* document = view_ != nullptr ? view_->GetDocument() : nullptr;
  // A document titled "Untitled" in an application titled "App" gives "Untitled - App"; without a
  // document or a title, "App" alone.
  if (document == nullptr || document->GetTitle().empty()) return appTitle;
  return document->GetTitle() + " - " + appTitle;
}

CWinApp::CWinApp() : title_(LoadString(AFX_IDS_APP_TITLE)) { g_app = this; }

CWinApp::~CWinApp() {
  // A later application object may have taken the place, and must keep it.
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

void CWinApp::ExitInstance() {}

void CWinApp::LoadStdProfileSettings(int recentFileCount) {
  // Settings live in the user's configuration folder, under the key, then the application title,
  // unless the command line chose another file or none.
  recentFiles_ = RecentFileList(ChosenSettingsPath(registryKey_, title_), recentFileCount);
}

bool CWinApp::OnCmdMsg(unsigned id, CommandAction action) {
  switch (id) {
    case ID_FILE_NEW:
      if (action == CommandAction::Run) OnFileNew();
      return true;
    case ID_APP_EXIT:
      if (action == CommandAction::Run) OnAppExit();
      return true;
    default:
      break;
  }
  if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4) {
    const std::size_t index = id - ID_FILE_MRU_FILE1;
    // With two entries, index 2 is refused, so a menu slot without a file counts as unhandled.
    if (index >= recentFiles_.Entries().size()) return false;
    if (action == CommandAction::Run) OnOpenRecentFile(index);
    return true;
  }
  return false;
}

// Reads the file afresh on each call; a missing file, an absent key and a value that is no whole
// number all give the default.
int CWinApp::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const {
  const std::optional<std::string> value = ReadSettingsValue(recentFiles_.SettingsPath(), section, key);
  int number = defaultValue;
  if (value) {
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    // from_chars has already stored 12 when it stops in "12px", so the default has to be put back.
    if (error != std::errc() || end != value->data() + value->size()) number = defaultValue;
  }
  return number;
}

void CWinApp::WriteProfileInt(const std::string& section, const std::string& key, int value) {
  WriteSettingsValue(recentFiles_.SettingsPath(), section, key, std::to_string(value));
}

std::string CWinApp::RecentFileMenuText(const std::string& entry) const {
  return std::filesystem::path(entry).filename().string();
}

void CWinApp::OnOpenRecentFile(std::size_t index) {
  // The path is copied because opening the file adds it to the list, which replaces the entries
  // that a reference would point into.
  if (index < recentFiles_.Entries().size()) OpenDocumentFile(std::string(recentFiles_.Entries()[index]));
}

bool CWinApp::CreateDocumentAndFrame() {
  // The document doubles as the sign that the objects exist; later calls reuse them.
  if (document_) return true;
  // All three makers are tested before the document is made, so an incomplete template leaves
  // nothing half built.
  if (!template_.createDocument || !template_.createFrame || !template_.createView) return false;
  document_ = template_.createDocument();
  frame_ = template_.createFrame();
  frame_->SetResourceId(template_.resourceId);
  view_ = template_.createView();
  view_->AttachDocument(document_.get());
  frame_->SetActiveView(view_.get());
  return frame_->OnCreate();
}

void CWinApp::OnFileNew() {
  if (!CreateDocumentAndFrame()) return;
  if (!document_->OnNewDocument()) return;
  view_->OnUpdate();
}

bool CWinApp::OpenDocumentFile(const std::string& path) {
  if (!CreateDocumentAndFrame()) return false;
  // The document keeps the full path, so that a later save-as starts in its folder and the
  // recent-file list gets full paths even when the command line named the file relatively.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::string full = error ? path : absolute.lexically_normal().string();
  // A file that cannot be opened stays out of the recent list and causes no view update.
  if (!document_->OnOpenDocument(full)) return false;
  recentFiles_.Add(full);
  view_->OnUpdate();
  return true;
}

bool CWinApp::ProcessShellCommand() {
  if (commandLineFile_.empty()) {
    OnFileNew();
    // OnFileNew returns nothing, so the result tells only whether there is a document object.
    return document_ != nullptr;
  }
  return OpenDocumentFile(commandLineFile_);
}

}  // namespace zandrel
