// The inspection's answers. Lines a session prints (and the window prints while it replays):
//   pixel ...                        a pointer move over a picture (inspect/readout_text.h); off it, "pixel"
//   histogram band=K minimum=... maximum=... mean=... std=... median=... [left_out=N] [grey=G count=N [source=A..B]]
//                                    a pointer move while a histogram is plotted (band 0: the result)
//   view window=X,Y,SIZE             after a zoom, a pan, Home, a window or Stretch to View (then "restretched")
//   view aspect=on|off               after View > Keep Aspect Ratio
//   profile pinned=N plane=C,R [source_values=...]   after a pin
//   profile pinned=N                 after a pin is removed, or all of them
//   copy "TEXT"                      after Edit > Copy, the text copied
#include "inspect/inspector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/histogram_plot.h"
#include "display/picture_layout.h"
#include "display/plane_display.h"
#include "display/plot_geometry.h"
#include "display/preview_picture.h"
#include "display/shown_content.h"
#include "inspect/physical_readout.h"
#include "inspect/profile_plot.h"
#include "inspect/readout_fields.h"
#include "inspect/readout_text.h"
#include "inspect/scene_zoom.h"
#include "kernels/histogram_figures.h"
#include "picking/histogram_picking.h"
#include "platform/resources.h"
#include "platform/session.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "document/scene_document.h"
#include "scene/scene_import.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";
constexpr const char* kNoZoom = "Zoom and pan read a scene's source: these planes come from band files, not from a scene.";
constexpr const char* kNotMoved = "The view was not moved: the load was cancelled.";
constexpr const char* kAspectSection = "View";
constexpr const char* kAspectKey = "KeepAspectRatio";
// The window keeps the aspect ratio unless the user turned it off.
constexpr int kKeepAspectByDefault = 1;

// Six significant digits with trailing zeros dropped: 0.25 stays "0.25", while 1234567 becomes
// "1.23457e+06".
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
  // The stretch gives no grey below 1, so grey 0 has no source values to name.
  if (grey < 1) return "none";
  // The width in source values of one grey. With a range of 0 to 254 the step is 1, and grey 10
  // stands for 8.5..9.5: the value 9 gives 9 x 1 + 1 = 10.
  const double step = (range.high - range.low) / 254.0;
  // A range of a single value has no width to divide. Grey 128 then stands for the value itself,
  // and darker and lighter greys for what lies below and above it.
  if (step == 0) return grey < 128 ? "below " + Figure(range.low) : grey > 128 ? "above " + Figure(range.low) : Figure(range.low);
  const double low = range.low + (grey - 1.5) * step, high = range.low + (grey - 0.5) * step;
  // The end greys also hold what was clamped to them, so their ranges are open on the outer side:
  // for 0 to 254, grey 1 is "...0.5" and grey 255 is "253.5...".
  if (grey == 1) return "..." + Figure(high);
  if (grey == 255) return Figure(low) + "...";
  return Figure(low) + ".." + Figure(high);
}

Histogram256 UnmaskedCounts(const ShownContent& shown, const CZandrelDoc& document) {
  const std::uint8_t* mask = document.ActiveMask();
  if (mask == nullptr || shown.band < 0 || shown.band > kBandCount) return shown.counts;
  Histogram256 counts;
  CountPlaneExcluding(shown.band == 0 ? document.m_result.data() : document.m_band[shown.band - 1].data(), mask, counts);
  return counts;
}

// A histogram's readout, and its figures as Edit > Copy copies them: a line of heads, a line of
// values, tab-separated.
struct HistogramReadout {
  InspectionReport report;
  std::string heads, values;
};

HistogramReadout ReadHistogram(const ShownContent& shown, CPoint point, const CWnd& view, const CZandrelDoc& document) {
  CRect client;
  view.GetClientRect(&client);
  // While the scene is masked, the figures count the samples the mask leaves in; a stretched scene
  // band's fill and nodata (its grey 0) take no part in them.
  const Histogram256 counts = UnmaskedCounts(shown, document);
  const HistogramFigures figures = FiguresOf(FiguredCounts(counts, shown.zeroIsNoData));
  HistogramReadout readout;
  InspectionReport& report = readout.report;
  const auto add = [&](const std::string& key, const std::string& head, const std::string& value) {
    report.line += " " + key + "=" + value;
    readout.heads += "\t" + head;
    readout.values += "\t" + value;
  };
  report.line = "histogram";
  readout.heads = "histogram";
  readout.values = shown.band == 0 ? "result" : "band " + std::to_string(shown.band);
  add("band", "band", std::to_string(shown.band));
  add("minimum", "minimum", std::to_string(figures.minimum));
  add("maximum", "maximum", std::to_string(figures.maximum));
  add("mean", "mean", Figure(figures.mean));
  add("std", "standard deviation", Figure(figures.standardDeviation));
  add("median", "median", Figure(figures.median));
  if (shown.zeroIsNoData) add("left_out", "fill or nodata left out", std::to_string(counts[0]));
  report.position = shown.band == 0 ? "result histogram" : "band " + std::to_string(shown.band) + " histogram";
  report.values = HistogramFiguresText(counts, shown.band, shown.zeroIsNoData);
  const bool onPlot = client.right > kPlotMargins && point.x >= kPlotMargin && point.x <= client.right - kPlotMargin &&
                      point.y >= kPlotMargin && point.y <= client.bottom - kPlotMargin;
  if (!onPlot) return readout;
  const int grey = std::clamp(PickGreyValue(point.x, client.right), 0, 255);
  const std::string count = std::to_string(counts[grey]);
  add("grey", "grey", std::to_string(grey));
  add("count", "count", count);
  report.position += "  grey " + std::to_string(grey) + ": " + count + " samples";
  if (shown.band >= 1 && shown.band <= kBandCount && document.m_scene) {
    const std::optional<StretchRange>& range = document.m_scene->stretches[shown.band - 1];
    const std::string source = range ? SourceRangeOf(grey, *range) : std::to_string(grey);
    add("source", "source values", source);
    report.place = "source " + source;
  }
  return readout;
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
  AddPhysicalReadout(readout, document);
  return readout;
}

// A pin's name: its map place, or its source pixel where the scene has no georeferencing.
std::string PinName(int number, const ProbedPlace& place) {
  char text[96];
  if (place.map) {
    std::snprintf(text, sizeof text, "%d: %.1f, %.1f", number, (*place.map)[0], (*place.map)[1]);
  } else if (place.sourcePixel) {
    std::snprintf(text, sizeof text, "%d: pixel %lld, %lld", number, (*place.sourcePixel)[0], (*place.sourcePixel)[1]);
  } else {
    std::snprintf(text, sizeof text, "%d", number);
  }
  return text;
}

bool ShowsBands(const ShownContent& shown) {
  const auto band = [](int k) { return k >= 1 && k <= kBandCount; };
  return shown.kind == ShownContent::Kind::Picture && band(shown.red) && band(shown.green) && band(shown.blue);
}

// What the view showed, drawn over the new planes: the same bands' picture; after a histogram or
// the result, which the new planes no longer match, the scene's first picture.
void DrawShownAgain(CWnd& view, const CZandrelDoc& document, const ShownContent& shown) {
  if (ShowsBands(shown)) RedrawComposite(view, document, shown.red, shown.green, shown.blue);
  else ShowFirstPicture(view, document);
}

}  // namespace

void Inspector::Handle(const InspectionEvent& event, CWnd& view, CZandrelDoc& document) {
  switch (event.kind) {
    case InspectionEvent::Kind::Move:
      // While a step's read runs, the planes are not yet those of the picture: the readout waits
      // for them.
      if (pending_) pointer_ = event.point;
      else Move(event.point, view, document);
      break;
    case InspectionEvent::Kind::Leave: Leave(); break;
    case InspectionEvent::Kind::ZoomIn:
    case InspectionEvent::Kind::ZoomOut:
    case InspectionEvent::Kind::Pan:
    case InspectionEvent::Kind::Home:
    case InspectionEvent::Kind::Window: Step(event, view, document); break;
    case InspectionEvent::Kind::Pin:
      Settle();
      PinAt(event.point, view, document);
      break;
    case InspectionEvent::Kind::Unpin: Unpin(event.dx, view, document); break;
  }
}

void Inspector::Leave() {
  pointer_.reset();
  histogramHeader_.clear(), histogramLine_.clear();
  // The docks keep the last place: the pointer leaves the view to read them.
  TheWindowSystem().ShowInspection({});
}

void Inspector::Move(CPoint point, CWnd& view, CZandrelDoc& document) {
  pointer_ = point;
  const ShownContent shown = ShownOn(view);
  InspectionReport report;
  histogramHeader_.clear(), histogramLine_.clear();
  if (shown.kind == ShownContent::Kind::Histogram) {
    HistogramReadout histogram = ReadHistogram(shown, point, view, document);
    report = std::move(histogram.report);
    histogramHeader_ = std::move(histogram.heads);
    histogramLine_ = std::move(histogram.values);
  } else if (shown.kind == ShownContent::Kind::Picture) {
    const Readout readout = ReadoutAt(point, view, document);
    report = ReadoutReport(readout);
    FillReadoutPanes(readout, report);
    if (readout.sample) readout_ = readout;
  } else {
    report.line = "pixel";
  }
  AddViews(report, view, document);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::Copy(CWnd& view, CZandrelDoc& document) {
  std::string text;
  if (!histogramLine_.empty() && ShownOn(view).kind == ShownContent::Kind::Histogram) {
    text = histogramHeader_ + "\n" + histogramLine_ + "\n";
  } else if (readout_ || !pins_.empty()) {
    const Readout pin = pins_.empty() ? Readout{} : PinReadout(pins_.back(), view, document);
    text = InformationText(PixelInformation(readout_ ? &*readout_ : nullptr, pins_.empty() ? nullptr : &pin,
                                            pins_.empty() ? "" : "pin " + pins_.back().name));
  }
  if (text.empty()) return;
  InspectionReport report;
  report.panesChanged = false;
  report.line = "copy " + session_log::QuotePrinted(text);
  report.clipboard = std::move(text);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::DockToggled(CWnd& view, CZandrelDoc& document) {
  InspectionReport report;
  report.panesChanged = false;
  AddViews(report, view, document);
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
  report.panesChanged = false;
  report.line = std::string("view aspect=") + (keep ? "on" : "off");
  if (!pins_.empty()) report.pins = PinsShown(view, document);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::LoadSavedAspect() {
  if (const CWinApp* app = AfxGetApp())
    SetPictureAspect(app->GetProfileInt(kAspectSection, kAspectKey, kKeepAspectByDefault) != 0);
}

void Inspector::ViewResized(CWnd& view, CZandrelDoc& document) {
  if (pins_.empty()) return;
  InspectionReport report;
  report.panesChanged = false;
  report.pins = PinsShown(view, document);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::Settle() {
  if (pending_) TheWindowSystem().WaitForBackground();
}

void Inspector::CancelPending() {
  if (!pending_) return;
  pending_->progress->Cancel();
  pending_.reset();
  ++readsStarted_;
}

std::optional<SceneWindow> Inspector::RestretchedWindow(const CZandrelDoc& document) const {
  if (!kept_.Knows(document)) return std::nullopt;
  return restretchedAt_;
}

SceneWindow Inspector::ViewWindow(const CZandrelDoc& document) const {
  return pending_ ? pending_->window : document.m_scene->window;
}

void Inspector::Step(const InspectionEvent& event, CWnd& view, CZandrelDoc& document) {
  if (!document.m_scene) {
    if (!saidNoZoom_) TheWindowSystem().SetStatusText(kNoZoom);
    saidNoZoom_ = true;
    return;
  }
  // A step takes the stretch of the view it leaves: a restretch under way ends first.
  if (pending_ && pending_->restretch) Settle();
  const CZandrelDoc::SceneState& scene = *document.m_scene;
  const SceneWindow shown = ViewWindow(document);
  CRect client;
  view.GetClientRect(&client);
  const CRect part = PictureRect(client.right, client.bottom, KeepPictureAspect());
  SceneWindow window;
  switch (event.kind) {
    case InspectionEvent::Kind::Home: window = HomeWindow(scene.extent); break;
    case InspectionEvent::Kind::Window: window = WindowInside(event.point.x, event.point.y, event.dx, scene.extent); break;
    case InspectionEvent::Kind::Pan: {
      // Client pixels to plane samples, as the picture scales the planes.
      const int across = std::max(PictureLength(part.Width()), 1), down = std::max(PictureLength(part.Height()), 1);
      window = PannedWindow(shown, scene.extent, static_cast<double>(event.dx) * kPlaneSide / across,
                            static_cast<double>(event.dy) * kPlaneSide / down);
      break;
    }
    default: {
      // About the place under the point; off the picture, about the window's centre.
      const std::optional<PlaneSample> sample = SampleAt(event.point, client.right, client.bottom, KeepPictureAspect());
      const double x = sample ? sample->column + 0.5 : kPlaneSide / 2.0;
      const double y = sample ? sample->row + 0.5 : kPlaneSide / 2.0;
      const bool in = event.kind == InspectionEvent::Kind::ZoomIn;
      window = ZoomedWindow(shown, scene.extent, x, y, in);
      // Out, back to a window read before when it lies within rounding of this one.
      if (!in)
        if (std::optional<SceneWindow> near = kept_.Near(window, scene.stretches, ZoomOutSlack(window.size))) window = *near;
    }
  }
  // A step that leaves the window as it is (a zoom out of the whole scene, a pan against its edge)
  // reads nothing.
  if (window == shown) return;
  SceneRequest request = scene.request;
  request.window = window;
  // The stretch of the view it leaves, so that grey values compare across views.
  request.fixedStretch = scene.stretches;
  ShowWindow(std::move(request), "", false, view, document);
}

void Inspector::Restretch(CWnd& view, CZandrelDoc& document) {
  if (!document.m_scene) {
    if (!saidNoZoom_) TheWindowSystem().SetStatusText(kNoZoom);
    saidNoZoom_ = true;
    return;
  }
  Settle();
  SceneRequest request = document.m_scene->request;
  request.window = document.m_scene->window;
  request.fixedStretch = {};
  // Byte bands too: the stretch is asked for.
  request.stretch.given = true;
  ShowWindow(std::move(request), " restretched", true, view, document);
}

void Inspector::ShowWindow(SceneRequest request, const std::string& said, bool restretch, CWnd& view,
                           CZandrelDoc& document) {
  const CZandrelDoc::SceneState& scene = *document.m_scene;
  const SceneWindow target = *request.window;
  const SceneWindow home = HomeWindow(scene.extent);
  // The view shown now is kept before it is left (a read's own view is kept as it ends).
  if (!pending_) kept_.KeepShown(document, scene.window == home);
  const ShownContent shown = ShownOn(view);
  if (pending_) {
    // The read still running is of no use any more.
    pending_->progress->Cancel();
    pending_.reset();
    ++readsStarted_;
    SetCursor(SystemCursor::Arrow);
  }
  if (!restretch) {
    if (const KeptView* kept = kept_.Find(target, request.fixedStretch)) {
      PutKeptViewInDocument(*kept, request, document);
      DrawShownAgain(view, document, shown);
      ReportShown(said, view, document);
      return;
    }
    // At once, what memory holds of the new window: the planes shown, then the home view's.
    if (ShowsBands(shown)) {
      std::vector<PreviewLayer> layers = {{scene.window, document.m_band}};
      if (const KeptView* kept = kept_.Home(scene.stretches)) layers.push_back({kept->window, kept->planes.get()});
      DrawPreviewPicture(view, layers, target, shown.red, shown.green, shown.blue);
    }
  }
  PendingRead read{std::move(request), target, said, restretch, std::make_shared<SceneLoadProgress>()};
  pending_ = read;
  const int number = ++readsStarted_;
  const auto result = std::make_shared<std::optional<SceneLoadResult>>();
  SetCursor(SystemCursor::Wait);
  TheWindowSystem().RunInBackground(
      [request = read.request, progress = read.progress, result] { result->emplace(LoadScene(request, progress.get())); },
      [this, number, result, &view, &document] {
        // A later step took its place: it shows nothing.
        if (number != readsStarted_ || !pending_) return;
        const PendingRead ended = std::move(*pending_);
        pending_.reset();
        SetCursor(SystemCursor::Arrow);
        ReadEnded(**result, ended, view, document);
      });
}

void Inspector::ReadEnded(SceneLoadResult& result, const PendingRead& read, CWnd& view, CZandrelDoc& document) {
  const ShownContent shown = ShownOn(view);
  if (!result) {
    if (result.Error().cancelled) {
      TheWindowSystem().SetStatusText(kNotMoved);
      saidNotMoved_ = true;
    }
    else view.MessageBox(SceneLoadMessage(result.Error()), kErrorCaption, MB_OK | MB_ICONERROR);
    // The view shows its planes again, not the quick picture of a window it did not reach.
    if (!read.restretch && ShowsBands(shown)) DrawShownAgain(view, document, shown);
    return;
  }
  PutSceneViewInDocument(result.Scene(), read.request, document);
  // A cancel's message before no longer holds.
  if (saidNotMoved_) TheWindowSystem().SetStatusText(LoadString(AFX_IDS_IDLEMESSAGE));
  saidNotMoved_ = false;
  if (read.restretch) restretchedAt_ = read.window;
  kept_.Keep(result.Scene(), read.window == HomeWindow(document.m_scene->extent));
  DrawShownAgain(view, document, shown);
  ReportShown(read.said, view, document);
}

void Inspector::ReportShown(const std::string& said, CWnd& view, CZandrelDoc& document) {
  InspectionReport report;
  report.line = "view window=" + WindowText(document.m_scene->window) + said;
  if (pointer_) {
    const Readout readout = ReadoutAt(*pointer_, view, document);
    FillReadoutPanes(readout, report);
    if (readout.sample) readout_ = readout;
  }
  if (!pins_.empty()) report.pins = PinsShown(view, document);
  AddViews(report, view, document);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::PinAt(CPoint point, CWnd& view, CZandrelDoc& document) {
  const Readout readout = ReadoutAt(point, view, document);
  InspectionReport report;
  report.panesChanged = false;
  if (readout.sample && readout.place && readout.place->sourcePixel) {
    // The oldest pin gives way to the sixth; a new pin takes the lowest number free, and keeps
    // it (and its colour) until it is removed.
    if (pins_.size() >= static_cast<std::size_t>(kMostPins)) pins_.erase(pins_.begin());
    int number = 1;
    while (std::any_of(pins_.begin(), pins_.end(), [&](const Pin& pin) { return pin.number == number; })) ++number;
    const std::array<long long, 2>& pixel = *readout.place->sourcePixel;
    pins_.push_back({number, PinName(number, *readout.place), *readout.place, static_cast<double>(pixel[0]) + 0.5,
                     static_cast<double>(pixel[1]) + 0.5});
    report.pins = PinsShown(view, document);
  }
  report.line = "profile pinned=" + std::to_string(pins_.size());
  if (readout.sample) report.line += " plane=" + std::to_string(readout.sample->column) + "," + std::to_string(readout.sample->row);
  if (readout.place && !readout.place->values.empty()) {
    std::string values;
    for (const ProbedValue& value : readout.place->values) values += (values.empty() ? "" : ",") + SourceValueText(value);
    report.line += " source_values=" + values;
  }
  AddViews(report, view, document);
  TheWindowSystem().ShowInspection(report);
}

void Inspector::Unpin(int number, CWnd& view, CZandrelDoc& document) {
  if (number == 0) pins_.clear();
  else std::erase_if(pins_, [&](const Pin& pin) { return pin.number == number; });
  InspectionReport report;
  report.panesChanged = false;
  report.line = "profile pinned=" + std::to_string(pins_.size());
  report.pins = PinsShown(view, document);
  AddViews(report, view, document);
  TheWindowSystem().ShowInspection(report);
}

Readout Inspector::PinReadout(const Pin& pin, const CWnd& view, const CZandrelDoc& document) const {
  (void)view;
  Readout readout;
  readout.place = pin.place;
  if (!document.m_scene) return readout;
  const SceneWindow& window = document.m_scene->window;
  const double x = (pin.fineX - static_cast<double>(window.x)) * kPlaneSide / static_cast<double>(window.size);
  const double y = (pin.fineY - static_cast<double>(window.y)) * kPlaneSide / static_cast<double>(window.size);
  if (!(x >= 0 && x < kPlaneSide && y >= 0 && y < kPlaneSide)) return readout;
  readout.sample = PlaneSample{static_cast<int>(x), static_cast<int>(y)};
  const std::size_t at = static_cast<std::size_t>(readout.sample->row) * kPlaneSide + readout.sample->column;
  for (int k = 0; k < kBandCount; ++k) readout.values[k] = document.m_band[k][at];
  AddPhysicalReadout(readout, document);
  return readout;
}

std::vector<PinShown> Inspector::PinsShown(const CWnd& view, const CZandrelDoc& document) const {
  std::vector<PinShown> shown;
  CRect client;
  view.GetClientRect(&client);
  const bool onPicture = ShownOn(view).kind == ShownContent::Kind::Picture;
  for (const Pin& pin : pins_) {
    PinShown entry{pin.number, pin.name, PinColour(pin.number), std::nullopt};
    const Readout readout = PinReadout(pin, view, document);
    if (onPicture && readout.sample && document.m_scene) {
      const SceneWindow& window = document.m_scene->window;
      const double x = (pin.fineX - static_cast<double>(window.x)) * kPlaneSide / static_cast<double>(window.size);
      const double y = (pin.fineY - static_cast<double>(window.y)) * kPlaneSide / static_cast<double>(window.size);
      entry.point = ClientPointOf(x, y, client.right, client.bottom, KeepPictureAspect());
    }
    shown.push_back(std::move(entry));
  }
  return shown;
}

void Inspector::AddViews(InspectionReport& report, const CWnd& view, const CZandrelDoc& document) const {
  if (TheWindowSystem().ProfileShown()) {
    std::vector<ProfilePlace> places;
    if (readout_ && readout_->place && pointer_) places.push_back({"pointer", ProfiledPlace(*readout_->place, document), 0});
    for (const Pin& pin : pins_) places.push_back({pin.name, ProfiledPlace(pin.place, document), pin.number});
    report.profile = ProfilePlot(places);
  }
  if (TheWindowSystem().InformationShown()) {
    const Readout pin = pins_.empty() ? Readout{} : PinReadout(pins_.back(), view, document);
    report.information = PixelInformation(readout_ ? &*readout_ : nullptr, pins_.empty() ? nullptr : &pin,
                                          pins_.empty() ? "" : "pin " + pins_.back().name);
  }
}

}  // namespace zandrel
