// The inspection's answers. Lines a session prints (and the window prints while it replays):
//   pixel ...                        a pointer move over a picture (inspect/readout_text.h); off it, "pixel"
//   histogram band=K minimum=... maximum=... mean=... std=... median=... [grey=G count=N [source=A..B]]
//                                    a pointer move while a histogram is plotted (band 0: the result)
//   view window=X,Y,SIZE             after a zoom, a pan, Home or Stretch to View (then "restretched")
//   view aspect=on|off               after View > Keep Aspect Ratio
//   profile pinned=N plane=C,R [source_values=...]   after a pin
//   copy "TEXT"                      after Edit > Copy, the text copied
#include "inspect/inspector.h"

#include <cmath>
#include <cstdio>

#include "display/histogram_plot.h"
#include "display/picture_layout.h"
#include "display/plane_display.h"
#include "display/plot_geometry.h"
#include "display/shown_content.h"
#include "inspect/profile_plot.h"
#include "inspect/readout_text.h"
#include "inspect/scene_zoom.h"
#include "kernels/histogram_figures.h"
#include "picking/histogram_picking.h"
#include "platform/session.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "scene/scene_document.h"
#include "scene/scene_import.h"
#include "scene/zandrel_doc.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";
constexpr const char* kNoZoom = "Zoom and pan read a scene's source: these planes come from band files, not from a scene.";
constexpr const char* kAspectSection = "View";
constexpr const char* kAspectKey = "KeepAspectRatio";

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string WindowText(const SceneWindow& window) {
  return std::to_string(window.x) + "," + std::to_string(window.y) + "," + std::to_string(window.size);
}

// The source values that grey g of a plane stretched between range stands for: g is the nearest
// whole number to (v - low) x 254 / (high - low) + 1, kept within 1..255.
std::string SourceRangeOf(int grey, const StretchRange& range) {
  if (grey < 1) return "none";
  const double step = (range.high - range.low) / 254.0;
  if (step == 0) return grey < 128 ? "below " + Figure(range.low) : grey > 128 ? "above " + Figure(range.low) : Figure(range.low);
  const double low = range.low + (grey - 1.5) * step, high = range.low + (grey - 0.5) * step;
  if (grey == 1) return "..." + Figure(high);
  if (grey == 255) return Figure(low) + "...";
  return Figure(low) + ".." + Figure(high);
}

InspectionReport HistogramReport(const ShownContent& shown, CPoint point, const CWnd& view,
                                 const CZandrelDoc& document) {
  CRect client;
  view.GetClientRect(&client);
  // A stretched scene band's fill and nodata (its grey 0) take no part in the figures.
  const HistogramFigures figures = FiguresOf(FiguredCounts(shown.counts, shown.zeroIsNoData));
  InspectionReport report;
  report.line = "histogram band=" + std::to_string(shown.band) + " minimum=" + std::to_string(figures.minimum) +
                " maximum=" + std::to_string(figures.maximum) + " mean=" + Figure(figures.mean) +
                " std=" + Figure(figures.standardDeviation) + " median=" + Figure(figures.median);
  if (shown.zeroIsNoData) report.line += " left_out=" + std::to_string(shown.counts[0]);
  report.position = shown.band == 0 ? "result histogram" : "band " + std::to_string(shown.band) + " histogram";
  report.values = HistogramFiguresText(shown.counts, shown.band, shown.zeroIsNoData);
  const bool onPlot = client.right > kPlotMargins && point.x >= kPlotMargin && point.x <= client.right - kPlotMargin &&
                      point.y >= kPlotMargin && point.y <= client.bottom - kPlotMargin;
  if (!onPlot) return report;
  const int grey = std::clamp(PickGreyValue(point.x, client.right), 0, 255);
  const std::string count = std::to_string(shown.counts[grey]);
  report.line += " grey=" + std::to_string(grey) + " count=" + count;
  report.position += "  grey " + std::to_string(grey) + ": " + count + " samples";
  if (shown.band >= 1 && shown.band <= kBandCount && document.m_scene) {
    const std::optional<StretchRange>& range = document.m_scene->stretches[shown.band - 1];
    const std::string source = range ? SourceRangeOf(grey, *range) : std::to_string(grey);
    report.line += " source=" + source;
    report.place = "source " + source;
  }
  return report;
}

Readout ReadoutAt(CPoint point, const CWnd& view, const CZandrelDoc& document) {
  CRect client;
  view.GetClientRect(&client);
  Readout readout;
  readout.sample = SampleAt(point, client.right, client.bottom, KeepPictureAspect());
  if (!readout.sample) return readout;
  const std::size_t at = static_cast<std::size_t>(readout.sample->row) * kPlaneSide + readout.sample->column;
  for (int k = 0; k < kBandCount; ++k) readout.values[k] = document.m_band[k][at];
  if (document.m_scene && document.m_scene->probe)
    readout.place = document.m_scene->probe->Probe(readout.sample->column, readout.sample->row);
  return readout;
}

}  // namespace

void Inspector::Handle(const InspectionEvent& event, CWnd& view, CZandrelDoc& document) {
  switch (event.kind) {
    case InspectionEvent::Kind::Move: Move(event.point, view, document); break;
    case InspectionEvent::Kind::Leave:
      pointer_.reset();
      place_.reset();
      TheWindowSystem().ShowInspection({});
      break;
    case InspectionEvent::Kind::ZoomIn:
    case InspectionEvent::Kind::ZoomOut:
    case InspectionEvent::Kind::Pan:
    case InspectionEvent::Kind::Home: Zoom(event, view, document); break;
    case InspectionEvent::Kind::Pin: PinAt(event.point, view, document); break;
  }
}

void Inspector::Move(CPoint point, CWnd& view, CZandrelDoc& document) {
  pointer_ = point;
  const ShownContent shown = ShownOn(view);
  InspectionReport report;
  readoutLine_.clear();
  place_.reset();
  if (shown.kind == ShownContent::Kind::Histogram) {
    report = HistogramReport(shown, point, view, document);
  } else if (shown.kind == ShownContent::Kind::Picture) {
    const Readout readout = ReadoutAt(point, view, document);
    report = ReadoutReport(readout);
    readoutHeader_ = ReadoutHeaderLine(readout);
    readoutLine_ = ReadoutValueLine(readout);
    place_ = readout.place;
  } else {
    report.line = "pixel";
  }
  if (TheWindowSystem().ProfileShown()) report.profile = ProfilePicture(document);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::Copy(CWnd& view, CZandrelDoc& document) {
  (void)view, (void)document;
  if (readoutLine_.empty()) return;
  std::string text = headerCopied_ ? readoutLine_ : readoutHeader_ + "\n" + readoutLine_;
  headerCopied_ = true;
  InspectionReport report;
  report.line = "copy " + session_log::QuotePrinted(text);
  report.clipboard = std::move(text);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::ProfileToggled(CWnd& view, CZandrelDoc& document) {
  (void)view;
  if (!TheWindowSystem().ProfileShown()) return;
  InspectionReport report;
  report.profile = ProfilePicture(document);
  TheWindowSystem().ShowInspection(report);
}

bool Inspector::KeepAspect() const { return KeepPictureAspect(); }

void Inspector::SetKeepAspect(bool keep, CWnd& view, CZandrelDoc& document) {
  const ShownContent shown = ShownOn(view);
  const bool changed = keep != KeepPictureAspect();
  SetPictureAspect(keep);
  // A picture of planes is shown at once in the new layout; a plot has no other layout.
  if (changed && shown.kind == ShownContent::Kind::Picture)
    RedrawPictureInNewLayout(view, document, shown.red, shown.green, shown.blue);
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kAspectSection, kAspectKey, keep ? 1 : 0);
  InspectionReport report;
  report.line = std::string("view aspect=") + (keep ? "on" : "off");
  TheWindowSystem().ShowInspection(report);
}

void Inspector::LoadSavedAspect() {
  if (const CWinApp* app = AfxGetApp()) SetPictureAspect(app->GetProfileInt(kAspectSection, kAspectKey, 0) != 0);
}

void Inspector::Reload(SceneRequest request, const std::string& said, CWnd& view, CZandrelDoc& document) {
  const ShownContent shown = ShownOn(view);
  SceneLoadResult result = LoadSceneShowingProgress(request);
  if (!result) {
    if (result.Error().cancelled) TheWindowSystem().SetStatusText("The view was not moved: the load was cancelled.");
    else view.MessageBox(SceneLoadMessage(result.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  PutSceneViewInDocument(result.Scene(), request, document);
  // What the view showed, of the new window: the same bands' picture; after a histogram or the
  // result, which the new planes no longer match, the scene's first picture.
  if (shown.kind == ShownContent::Kind::Picture && shown.red >= 1 && shown.green >= 1 && shown.blue >= 1)
    RedrawComposite(view, document, shown.red, shown.green, shown.blue);
  else
    ShowFirstPicture(view, document);
  InspectionReport report;
  report.line = "view window=" + WindowText(document.m_scene->window) + said;
  if (pointer_) {
    const Readout readout = ReadoutAt(*pointer_, view, document);
    const InspectionReport panes = ReadoutReport(readout);
    report.position = panes.position, report.place = panes.place, report.values = panes.values;
    readoutHeader_ = ReadoutHeaderLine(readout);
    readoutLine_ = ReadoutValueLine(readout);
    place_ = readout.place;
  }
  if (TheWindowSystem().ProfileShown()) report.profile = ProfilePicture(document);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::Zoom(const InspectionEvent& event, CWnd& view, CZandrelDoc& document) {
  if (!document.m_scene) {
    if (!saidNoZoom_) TheWindowSystem().SetStatusText(kNoZoom);
    saidNoZoom_ = true;
    return;
  }
  const CZandrelDoc::SceneState& scene = *document.m_scene;
  CRect client;
  view.GetClientRect(&client);
  const CRect part = PictureRect(client.right, client.bottom, KeepPictureAspect());
  SceneWindow window;
  switch (event.kind) {
    case InspectionEvent::Kind::Home: window = HomeWindow(scene.extent); break;
    case InspectionEvent::Kind::Pan: {
      // Client pixels to plane samples, as the picture scales the planes.
      const int across = std::max(PictureLength(part.Width()), 1), down = std::max(PictureLength(part.Height()), 1);
      window = PannedWindow(scene.window, scene.extent, static_cast<double>(event.dx) * kPlaneSide / across,
                            static_cast<double>(event.dy) * kPlaneSide / down);
      break;
    }
    default: {
      // About the place under the point; off the picture, about the window's centre.
      const std::optional<PlaneSample> sample = SampleAt(event.point, client.right, client.bottom, KeepPictureAspect());
      const double x = sample ? sample->column + 0.5 : kPlaneSide / 2.0;
      const double y = sample ? sample->row + 0.5 : kPlaneSide / 2.0;
      window = ZoomedWindow(scene.window, scene.extent, x, y, event.kind == InspectionEvent::Kind::ZoomIn);
    }
  }
  // A step that leaves the window as it is (a zoom out of the whole scene, a pan against its edge)
  // reads nothing.
  if (window == scene.window) return;
  SceneRequest request = scene.request;
  request.window = window;
  // The stretch of the load the view started from, so that grey values compare across views.
  request.fixedStretch = scene.stretches;
  Reload(std::move(request), "", view, document);
}

void Inspector::Restretch(CWnd& view, CZandrelDoc& document) {
  if (!document.m_scene) {
    if (!saidNoZoom_) TheWindowSystem().SetStatusText(kNoZoom);
    saidNoZoom_ = true;
    return;
  }
  SceneRequest request = document.m_scene->request;
  request.window = document.m_scene->window;
  request.fixedStretch = {};
  // Byte bands too: the stretch is asked for.
  request.stretch.given = true;
  Reload(std::move(request), " restretched", view, document);
}

void Inspector::PinAt(CPoint point, CWnd& view, CZandrelDoc& document) {
  const Readout readout = ReadoutAt(point, view, document);
  InspectionReport report;
  if (readout.sample && readout.place) {
    if (pins_.size() >= static_cast<std::size_t>(kMostPins)) pins_.erase(pins_.begin());
    pins_.push_back({point, *readout.place, *readout.sample});
  }
  report.line = "profile pinned=" + std::to_string(pins_.size());
  if (readout.sample) report.line += " plane=" + std::to_string(readout.sample->column) + "," + std::to_string(readout.sample->row);
  if (readout.place && !readout.place->values.empty()) {
    std::string values;
    for (const ProbedValue& value : readout.place->values) values += (values.empty() ? "" : ",") + SourceValueText(value);
    report.line += " source_values=" + values;
  }
  if (TheWindowSystem().ProfileShown()) report.profile = ProfilePicture(document);
  TheWindowSystem().ShowInspection(report);
}

std::optional<ClientPicture> Inspector::ProfilePicture(const CZandrelDoc& document) const {
  (void)document;
  std::vector<ProfilePlace> places;
  if (place_ && pointer_) places.push_back({"cursor", *place_});
  for (std::size_t i = 0; i < pins_.size(); ++i)
    places.push_back({"pin " + std::to_string(i + 1) + " " + std::to_string(pins_[i].sample.column) + "," +
                          std::to_string(pins_[i].sample.row),
                      pins_[i].place});
  return ProfilePlot(places);
}

}  // namespace zandrel
