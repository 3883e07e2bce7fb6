// Clicks on the view at every scale: a release at a device pixel, given to the widget in logical
// coordinates as the window system gives it (the device position divided by the scale), reaches
// the view's handler as that same device pixel. At scale 1.75 the division's rounding puts many
// positions just before their pixel (x = 61 first), which the view must not take for the pixel
// before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdlib>
#include <sstream>

#include "platform/qt/qt_view_widget.h"
#include "tests/qt/child_process.h"

namespace zandrel::testing {
namespace {

// Every device position below this is clicked, as x and as y.
constexpr int kPositions = 4000;

class ClickRecordingView : public CView {
 public:
  void OnLButtonUp(unsigned, CPoint point) override { points.push_back(point); }
  std::vector<CPoint> points;

 protected:
  bool OnViewCommand(unsigned, CommandAction) override { return false; }
};

[[maybe_unused]] const bool kClicksReachTheirPixels = RegisterChildTest("ClicksReachTheirPixels", [] {
  const double scale = std::atof(std::getenv("QT_SCALE_FACTOR"));
  ClickRecordingView view;
  QtViewWidget widget(view);
  widget.resize(200, 100);
  widget.show();
  ASSERT_DOUBLE_EQ(widget.devicePixelRatioF(), scale);
  std::vector<CPoint> expected;
  for (int x = 0; x < kPositions; ++x) {
    const CPoint device{x, kPositions - 1 - x};
    expected.push_back(device);
    const QPointF local(device.x / scale, device.y / scale);
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget.mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
  }
  ASSERT_EQ(view.points.size(), expected.size());
  std::ostringstream missed;
  int misses = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (view.points[i] != expected[i] && ++misses <= 5)
      missed << " (" << expected[i].x << ", " << expected[i].y << ") reached (" << view.points[i].x << ", "
             << view.points[i].y << ");";
  EXPECT_EQ(misses, 0) << "at scale " << scale << ":" << missed.str();
});

TEST(Clicks, ReachTheirDevicePixelsAtEveryScale) {
  for (const char* scale : {"1", "1.25", "1.5", "1.75", "2"}) {
    const ChildRun run = RunChildTest("ClicksReachTheirPixels", "offscreen", {{"QT_SCALE_FACTOR", scale}});
    EXPECT_EQ(run.exitStatus, 0) << "at scale " << scale << ":\n" << run.output;
  }
}

}  // namespace
}  // namespace zandrel::testing
