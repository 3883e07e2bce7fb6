// The view's inspection state and its answers to the inspection input: the readout of the place
// under the pointer, the spectral profile and its pins, the figures of a plotted histogram, the
// zoom and pan over a scene's source, the kept aspect ratio and the stretch to the view. What it
// finds goes to the window system as an InspectionReport: the status bar's panes, the profile's
// picture, the clipboard, and the one line a session prints.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "display/picture_layout.h"
#include "platform/inspection.h"
#include "scene/scene_request.h"
#include "scene/scene_probe.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

class Inspector {
 public:
  void Handle(const InspectionEvent& event, CWnd& view, CZandrelDoc& document);
  // Edit > Copy: the readout of the last place as one tab-separated line, its headers before it
  // the first time.
  void Copy(CWnd& view, CZandrelDoc& document);
  void ProfileToggled(CWnd& view, CZandrelDoc& document);
  bool KeepAspect() const;
  void SetKeepAspect(bool keep, CWnd& view, CZandrelDoc& document);
  // View > Stretch to View: the scene's window read again, stretched over itself.
  void Restretch(CWnd& view, CZandrelDoc& document);
  // The aspect ratio's setting as the settings file keeps it, at start.
  void LoadSavedAspect();

 private:
  struct Pin {
    CPoint point;
    ProbedPlace place;
    PlaneSample sample;
  };
  void Move(CPoint point, CWnd& view, CZandrelDoc& document);
  void Zoom(const InspectionEvent& event, CWnd& view, CZandrelDoc& document);
  // Reads the request's window into the planes and shows it; said follows the printed line.
  void Reload(SceneRequest request, const std::string& said, CWnd& view, CZandrelDoc& document);
  void PinAt(CPoint point, CWnd& view, CZandrelDoc& document);
  std::optional<ClientPicture> ProfilePicture(const CZandrelDoc& document) const;

  std::optional<CPoint> pointer_;
  std::optional<ProbedPlace> place_;  // the probe at the pointer, where there is a scene
  std::string readoutHeader_;
  std::string readoutLine_;
  bool headerCopied_ = false;
  std::vector<Pin> pins_;
  bool saidNoZoom_ = false;
};

}  // namespace zandrel
