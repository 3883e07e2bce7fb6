// The framework's window, document, view, frame and application classes.
#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/client_picture.h"
#include "platform/cmd_target.h"
#include "platform/file_drop.h"
#include "platform/geometry.h"
#include "platform/inspection.h"
#include "platform/settings_file.h"
#include "platform/window_system.h"

namespace zandrel {

class CDocument;

// A window with a client area: the client-area picture is what the window shows.
class CWnd : public CCmdTarget {
 public:
  void GetClientRect(CRect* rect) const { *rect = picture_.Rect(); }
  // Marks the client area for repainting; the repaint, after the running command returns,
  // fills the marked part with the background.
  void InvalidateRect(const CRect* rect, bool erase = true);
  // The window's own message box: without a caption of its own it shows the application title.
  int MessageBox(const std::string& text, const char* caption = nullptr, unsigned style = MB_OK);

  ClientPicture& Picture() { return picture_; }
  const ClientPicture& Picture() const { return picture_; }

  // Called by the backend: a resize repaints the whole view, an expose repaints a part of it;
  // each then tells the window what it held drawn just before (OnResized, OnExposed).
  void ResizeClient(int width, int height);
  void Expose(const CRect& rect);
  void Repaint(const CRect& rect);

  // A way to draw again, on a client area of any size, something drawn on the window now.
  using Redraw = std::function<void(CWnd&)>;
  // Keeps a drawing with the others drawn since the last repaint; one that covers the whole
  // client area replaces them.
  void RetainDrawing(Redraw redraw, bool coversAll);
  // Carries out the repaint that InvalidateRect asked for; true when there was one.
  bool RepaintInvalidated();
  // How many times the client area has been repainted or resized: what was drawn before the
  // latest of these is gone.
  unsigned long RepaintCount() const { return repaints_; }

 protected:
  // After a resize or an expose, with the drawings the window held just before, in the order
  // they were drawn: nothing is drawn again unless the window does it (nothing is retained).
  virtual void OnResized(std::vector<Redraw> drawnBefore) { (void)drawnBefore; }
  virtual void OnExposed(const CRect& rect, std::vector<Redraw> drawnBefore) { (void)rect, (void)drawnBefore; }

 private:
  // The drawings retained since the last repaint, taken; nothing when it has been repainted since.
  std::vector<Redraw> TakeRetained();

  ClientPicture picture_{1004, 804};
  unsigned long repaints_ = 0;
  std::vector<Redraw> retained_;
  unsigned long retainedSince_ = 0;  // the repaint count they were drawn after
  bool invalid_ = false;
  CRect invalidRect_;
};

class CView : public CWnd {
 public:
  CDocument* GetDocument() const { return document_; }
  void AttachDocument(CDocument* document) { document_ = document; }

  // The view offers a command to itself, then to its document.
  bool OnCmdMsg(unsigned id, CommandAction action) override;

  // The framework's view update after File New or opening a document: the view is cleared.
  virtual void OnUpdate() { InvalidateRect(nullptr, true); }
  virtual void OnLButtonUp(unsigned flags, CPoint point) { (void)flags, (void)point; }
  virtual void OnContextMenu(CPoint screenPoint) { (void)screenPoint; }
  virtual void OnDropFiles(const FileDrop& drop) { (void)drop; }
  // The inspection input: the pointer, the wheel, the middle button, the zoom and pan keys.
  virtual void OnInspect(const InspectionEvent& event) { (void)event; }
  // Whether the command's menu item shows its check mark (a view setting that a command turns on
  // and off).
  virtual bool IsCommandChecked(unsigned id) const {
    (void)id;
    return false;
  }

 protected:
  virtual bool OnViewCommand(unsigned id, CommandAction action) = 0;

 private:
  CDocument* document_ = nullptr;
};

class CDocument : public CCmdTarget {
 public:
  // The framework's step of a new document: an untitled document. True on success.
  virtual bool OnNewDocument();
  // Opens a file as the document: its serialisation reads, then the file's name is the title.
  virtual bool OnOpenDocument(const std::string& path);
  // Writes the document to a file through its serialisation.
  virtual bool OnSaveDocument(const std::string& path);
  // Whether a save may write to path; false, with what to tell the user, to keep the file there.
  virtual bool CanSaveAs(const std::string& path, std::string& why) const {
    (void)path, (void)why;
    return true;
  }
  virtual void Serialize(bool storing, std::FILE* file) { (void)storing, (void)file; }

  bool OnCmdMsg(unsigned id, CommandAction action) override;

  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& GetPathName() const { return pathName_; }

 protected:
  virtual bool OnDocumentCommand(unsigned id, CommandAction action) = 0;
  // Ctrl+S: the save-as chooser (there is never a path of the document's own to save to), then
  // the document's serialisation into the chosen file.
  void OnFileSave();

 private:
  std::string title_;
  std::string pathName_;
};

class CFrameWnd : public CWnd {
 public:
  // Routes a command: the view (which offers it to its document), the frame, the application.
  bool OnCmdMsg(unsigned id, CommandAction action) override;
  // Whether a menu item of the command shows its check mark: the view's answer.
  bool IsCommandChecked(unsigned id) const;
  CView* GetActiveView() const { return view_; }
  void SetActiveView(CView* view) { view_ = view; }
  // Creation steps of the frame's own; false makes creation fail.
  virtual bool OnCreate() { return true; }
  // The window title: the document's title and the application title.
  std::string Title() const;
  // The number under which the frame's menu bar and accelerator table are found: the document
  // template's.
  unsigned ResourceId() const { return resourceId_; }
  void SetResourceId(unsigned id) { resourceId_ = id; }
  // The panes of the status bar, the message pane (ID_SEPARATOR) first.
  virtual std::span<const unsigned> Indicators() const { return {}; }

 protected:
  virtual bool OnFrameCommand(unsigned id, CommandAction action) {
    (void)id, (void)action;
    return false;
  }

 private:
  CView* view_ = nullptr;
  unsigned resourceId_ = 0;
};

struct CSingleDocTemplate {
  unsigned resourceId = 0;   // the menu bar, accelerators and document string of the template
  std::string resourceText;  // the document string
  std::unique_ptr<CDocument> (*createDocument)();
  std::unique_ptr<CFrameWnd> (*createFrame)();
  std::unique_ptr<CView> (*createView)();
};

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  virtual bool InitInstance() = 0;
  // The end of the run. The settings need no writing back: the recent-file list writes its
  // file as it changes.
  virtual void ExitInstance();

  bool OnCmdMsg(unsigned id, CommandAction action) override;

  CFrameWnd* MainFrame() const { return frame_.get(); }
  CDocument* Document() const { return document_.get(); }
  CView* View() const { return view_.get(); }
  const std::string& Title() const { return title_; }
  RecentFileList& RecentFiles() { return recentFiles_; }
  const std::string& RegistryKey() const { return registryKey_; }
  bool ExitRequested() const { return exitRequested_; }

  // The command line: empty for File New, otherwise the name of a file to open as document.
  void SetCommandLineFile(const std::string& path) { commandLineFile_ = path; }

  void OnFileNew();
  bool OpenDocumentFile(const std::string& path);
  // An entry of the recent-file list chosen in the File menu: by default opened as a document.
  virtual void OnOpenRecentFile(std::size_t index);
  // A whole number of the settings file's SECTION, or the default where it has none.
  int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
  void WriteProfileInt(const std::string& section, const std::string& key, int value);
  // How the File menu names an entry of the recent-file list: by default the file's name.
  virtual std::string RecentFileMenuText(const std::string& entry) const;
  void OnAppExit() { exitRequested_ = true; }

 protected:
  void SetRegistryKey(const std::string& key) { registryKey_ = key; }
  void LoadStdProfileSettings(int recentFileCount);
  void AddDocTemplate(CSingleDocTemplate docTemplate) { template_ = std::move(docTemplate); }
  // Carries out the command line: File New, or opening the named file.
  bool ProcessShellCommand();

 private:
  bool CreateDocumentAndFrame();

  std::string title_;
  std::string registryKey_;
  std::string commandLineFile_;
  RecentFileList recentFiles_;
  CSingleDocTemplate template_{};
  std::unique_ptr<CDocument> document_;
  std::unique_ptr<CFrameWnd> frame_;
  std::unique_ptr<CView> view_;
  bool exitRequested_ = false;
};

// The one application object.
CWinApp* AfxGetApp();

}  // namespace zandrel
