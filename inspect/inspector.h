// The view's inspection state and its answers to the inspection input: the readout of the place
// under the pointer, the pixel information and the spectral profile with its pins, the figures of
// a plotted histogram, the zoom and pan over a scene's source, the kept aspect ratio and the
// stretch to the view. What it finds goes to the window system as an InspectionReport: the status
// bar's panes, the docks, the pins' marks, the clipboard, and the one line a session prints.
//
// A step of the zoom and pan reads its window in the background where the window system can
// (the window): the view shows at once a quick picture from the planes in memory, and the exact
// planes once the read ends; a new step cancels a read still running. The views shown before are
// kept (kept_views.h), so that Home and a zoom out to a window read before show at once. A
// session reads each step before its next event, as every command does before it runs: commands,
// the readout and pins always see exact planes.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/picture_layout.h"
#include "inspect/kept_views.h"
#include "inspect/readout_text.h"
#include "platform/inspection.h"
#include "scene/scene_import.h"
#include "scene/scene_probe.h"
#include "scene/scene_request.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

class Inspector {
 public:
  void Handle(const InspectionEvent& event, CWnd& view, CZandrelDoc& document);
  // Edit > Copy: what the pixel information dock shows, or over a histogram its figures; the
  // panes stay as they are.
  void Copy(CWnd& view, CZandrelDoc& document);
  // The spectral profile's or the pixel information's dock was shown or hidden: a dock shown
  // gets what it shows.
  void DockToggled(CWnd& view, CZandrelDoc& document);
  bool KeepAspect() const;
  void SetKeepAspect(bool keep, CWnd& view, CZandrelDoc& document);
  // View > Stretch to View: the scene's window read again, stretched over itself.
  void Restretch(CWnd& view, CZandrelDoc& document);
  // The aspect ratio's setting as the settings file keeps it (kept by default), at start.
  void LoadSavedAspect();
  // The view's client area changed size: the pins' marks move with the picture.
  void ViewResized(CWnd& view, CZandrelDoc& document);
  // A read still running ends first (and shows its planes), so that what follows sees them.
  void Settle();
  // A read still running is stopped and shows nothing: the program ends.
  void CancelPending();
  // Where the planes' stretch was taken when the last Stretch to View took it; nothing when it is
  // the load's (or there is no scene).
  std::optional<SceneWindow> RestretchedWindow(const CZandrelDoc& document) const;

 private:
  struct Pin {
    int number = 0;  // 1..kMostPins, which gives its colour
    std::string name;
    ProbedPlace place;
    // The centre of its source pixel, in pixels of the finest band.
    double fineX = 0, fineY = 0;
  };
  struct PendingRead {
    SceneRequest request;
    SceneWindow window;
    std::string said;
    bool restretch = false;
    std::shared_ptr<SceneLoadProgress> progress;
  };

  void Move(CPoint point, CWnd& view, CZandrelDoc& document);
  void Leave();
  // A zoom, a pan, Home or a window to show.
  void Step(const InspectionEvent& event, CWnd& view, CZandrelDoc& document);
  // The scene's window shown, with the request's stretch: a kept view at once, or a read.
  void ShowWindow(SceneRequest request, const std::string& said, bool restretch, CWnd& view, CZandrelDoc& document);
  // A read has ended: its planes in the document, shown.
  void ReadEnded(SceneLoadResult& result, const PendingRead& read, CWnd& view, CZandrelDoc& document);
  // The window's exact planes are shown now: the view line, the readout, the docks, the marks.
  void ReportShown(const std::string& said, CWnd& view, CZandrelDoc& document);
  void PinAt(CPoint point, CWnd& view, CZandrelDoc& document);
  void Unpin(int number, CWnd& view, CZandrelDoc& document);
  // What the docks and marks show now, added to the report where they are shown.
  void AddViews(InspectionReport& report, const CWnd& view, const CZandrelDoc& document) const;
  std::vector<PinShown> PinsShown(const CWnd& view, const CZandrelDoc& document) const;
  // The pin's place as the planes show it now: its sample (where it lies on them) and greys.
  Readout PinReadout(const Pin& pin, const CWnd& view, const CZandrelDoc& document) const;
  // The window the view shows, or is about to: a read's while one runs.
  SceneWindow ViewWindow(const CZandrelDoc& document) const;

  std::optional<CPoint> pointer_;
  // The readout under the pointer while it is over a picture (the dock keeps the last one).
  std::optional<Readout> readout_;
  // Over a histogram: its figures, which Copy copies.
  std::string histogramHeader_, histogramLine_;
  std::vector<Pin> pins_;
  bool saidNoZoom_ = false;
  bool saidNotMoved_ = false;  // the status bar says a step's read was cancelled
  KeptViews kept_;
  std::optional<PendingRead> pending_;
  int readsStarted_ = 0;  // a read's number: one that a later step replaced shows nothing
  // Where the planes' stretch was taken, when a Stretch to View took it from another window than
  // the load's.
  std::optional<SceneWindow> restretchedAt_;
};

}  // namespace zandrel
