#include "platform/window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/resources.h"

namespace zandrel {
namespace {
CWinApp* g_app = nullptr;
}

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
  picture_.Resize(width, height);
  invalid_ = false;
}

void CWnd::Repaint(const CRect& rect) { picture_.Fill(rect, kBackgroundColour); }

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
  Serialize(false, file);
  std::fclose(file);
  pathName_ = path;
  title_ = std::filesystem::path(path).filename().string();
  return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  Serialize(true, file);
  const bool closed = std::fclose(file) == 0;
  if (!closed) return false;
  pathName_ = path;
  title_ = std::filesystem::path(path).filename().string();
  return true;
}

bool CDocument::OnCmdMsg(unsigned id, CommandAction action) {
  if (OnDocumentCommand(id, action)) return true;
  if (id != ID_FILE_SAVE) return false;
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
  if (full.is_relative()) full = std::filesystem::path(folder) / full;
  const std::string path = full.lexically_normal().string();
  if (!OnSaveDocument(path)) {
    zandrel::MessageBox("Cannot save the document as \"" + path + "\".", nullptr, MB_OK | MB_ICONERROR);
    return;
  }
  if (CWinApp* app = AfxGetApp()) app->RecentFiles().Add(path);
}

bool CFrameWnd::OnCmdMsg(unsigned id, CommandAction action) {
  if (view_ != nullptr && view_->OnCmdMsg(id, action)) return true;
  if (OnFrameCommand(id, action)) return true;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, action);
}

std::string CFrameWnd::Title() const {
  const CWinApp* app = AfxGetApp();
  const std::string appTitle = app != nullptr ? app->Title() : "";
  const CDocument* document = view_ != nullptr ? view_->GetDocument() : nullptr;
  if (document == nullptr || document->GetTitle().empty()) return appTitle;
  return document->GetTitle() + " - " + appTitle;
}

RecentFileList::RecentFileList(std::string settingsPath, int size)
    : settingsPath_(std::move(settingsPath)), size_(size) {
  std::ifstream in(settingsPath_);
  std::string line;
  while (std::getline(in, line) && static_cast<int>(entries_.size()) < size_) {
    const auto equals = line.find('=');
    if (line.rfind("File", 0) == 0 && equals != std::string::npos && equals + 1 < line.size())
      entries_.push_back(line.substr(equals + 1));
  }
}

void RecentFileList::Add(const std::string& path) {
  if (size_ <= 0) return;
  std::erase(entries_, path);
  entries_.insert(entries_.begin(), path);
  if (static_cast<int>(entries_.size()) > size_) entries_.resize(size_);
  Write();
}

bool RecentFileList::Write() const {
  if (settingsPath_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsPath_).parent_path(), error);
  std::ofstream out(settingsPath_, std::ios::trunc);
  if (!out) return false;
  out << "[Recent File List]\n";
  for (std::size_t i = 0; i < entries_.size(); ++i) out << "File" << (i + 1) << '=' << entries_[i] << '\n';
  return static_cast<bool>(out);
}

CWinApp::CWinApp() : title_(LoadString(AFX_IDS_APP_TITLE)) { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

void CWinApp::ExitInstance() { recentFiles_.Write(); }

void CWinApp::LoadStdProfileSettings(int recentFileCount) {
  // Settings live in the user's configuration folder, under the key, then the application title.
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base;
  if (configHome != nullptr && *configHome != '\0') {
    base = configHome;
  } else if (home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    recentFiles_ = RecentFileList({}, recentFileCount);
    return;
  }
  recentFiles_ = RecentFileList((base / registryKey_ / (title_ + ".conf")).string(), recentFileCount);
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
      return false;
  }
}

bool CWinApp::CreateDocumentAndFrame() {
  if (document_) return true;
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
  if (!document_->OnOpenDocument(path)) return false;
  recentFiles_.Add(std::filesystem::absolute(path).string());
  view_->OnUpdate();
  return true;
}

bool CWinApp::ProcessShellCommand() {
  if (commandLineFile_.empty()) {
    OnFileNew();
    return document_ != nullptr;
  }
  return OpenDocumentFile(commandLineFile_);
}

}  // namespace zandrel
