// The one view: its handler table routes every program command of the menus (but File Open and
// Exit) to the operations' commands, and it serves the clicks and the context menu.
#pragma once
#include <cstdint>

#include "inspect/inspector.h"
#include "platform/window.h"
#include "document/loaded_source.h"
#include "document/session_file.h"
#include "scene/scene_request.h"
#include "document/zandrel_doc.h"

namespace zandrel {

class CZandrelView : public CView {
 public:
  CZandrelDoc* GetDocument() const { return static_cast<CZandrelDoc*>(CView::GetDocument()); }

  // A release on a plotted histogram serves the armed pick.
  void OnLButtonUp(unsigned flags, CPoint point) override;
  // The context menu: IDR_POPUP's "Menu 0" at a screen point.
  void OnContextMenu(CPoint screenPoint) override;
  // The view's print command: the print dialog, then a page on which nothing is drawn.
  void OnFilePrint();

  // Files dropped on the view load as a scene, with the load settings the drop carries.
  void OnDropFiles(const FileDrop& drop) override;
  // Loads a scene into the planes and shows its first picture; on failure a message box says why
  // and nothing changes. The wait cursor shows meanwhile, unless the load is the start's, which
  // the window shows by its progress alone (as the headless start shows nothing).
  void LoadScene(const SceneRequest& request, bool atStart = false);
  // Loads what a saved session or a recent-file entry names: a scene, or seven band files.
  void LoadSource(const LoadedSource& source);
  // After a saved session's scene has loaded: the view it saved (its window, its picture), and
  // the session's name as the window's title.
  void RestoreView(const SessionView& view, const std::string& sessionName);
  // What the view shows of its scene, for a save.
  SessionView SavedView() const;

  // File's Open Scene: the chooser, the band dialog, the load.
  void OnOpenScene();
  // The band dialog on a file already chosen, then the load: Open Scene after its chooser, and
  // File Open given a scene's raster.
  void OpenSceneFile(const std::string& path);
  // File's exports: the result or a band as a GeoTIFF, the view's picture as PNG.
  void OnExportResult();
  void OnExportBand();
  void OnExportView();

  // The inspection: the pointer, the wheel, the middle button and the zoom and pan keys, and the
  // Edit and View commands that go with them.
  void OnInspect(const InspectionEvent& event) override;
  bool IsCommandChecked(unsigned id) const override;
  void OnCopyReadout();
  void OnToggleProfile();
  void OnToggleInformation();
  void OnToggleAspect();
  void OnToggleKeepPicture();
  void OnRestretch();
  // View > Physical Values: the readout's line and Copy give the physical values too.
  void OnTogglePhysicalValues();
  // View > Keep Picture: a resize or an expose draws again what the view showed, in the new size,
  // instead of leaving the background. Off in a session (nothing retained) until
  // the script says otherwise; the window takes the settings file's (on by default).
  bool KeepsPicture() const { return keepPicture_; }
  void SetKeepPicture(bool keep);
  void LoadSavedKeepPicture();
  Inspector& GetInspector() { return inspector_; }
  const Inspector& GetInspector() const { return inspector_; }

  // Every command runs on exact planes: a zoom step's read still running ends first.
  bool OnCmdMsg(unsigned id, CommandAction action) override;

 protected:
  void OnResized(std::vector<Redraw> drawnBefore) override;
  void OnExposed(const CRect& rect, std::vector<Redraw> drawnBefore) override;

 public:

  // The grey values of the contrast stretch's two clicks.
  std::int32_t m_pickedMin = 0;
  std::int32_t m_pickedMax = 0;

 protected:
  bool OnViewCommand(unsigned id, CommandAction action) override;

 private:
  // Where Open Scene's chooser starts: the folder of the scene chosen before.
  std::string sceneFolder_;
  Inspector inspector_;
  bool keepPicture_ = false;
};

}  // namespace zandrel
