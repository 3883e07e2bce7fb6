// A step of the zoom and pan where the window system reads in the background (the window): the
// step shows a quick picture from the planes in memory at once and leaves the planes as they
// were; a new step before the read ends makes the read's planes count for nothing; the read that
// ends shows its exact planes; a command first waits for the read, so that it sees them.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <iostream>
#include <sstream>

#include "app/zandrel_app.h"
#include "app/zandrel_view.h"
#include "kernels/plane.h"
#include "platform/headless/headless_session.h"
#include "res/resource_ids.h"
#include "scene/scene_import.h"
#include "document/zandrel_doc.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// The headless window system, but work in the background waits until the test runs it.
class DeferringSession : public HeadlessSession {
 public:
  using HeadlessSession::HeadlessSession;
  void RunInBackground(std::function<void()> work, std::function<void()> done) override {
    jobs.push_back({std::move(work), std::move(done)});
  }
  void WaitForBackground() override {
    while (!jobs.empty()) RunFirst();
  }
  void RunFirst() {
    Job job = std::move(jobs.front());
    jobs.pop_front();
    job.work();
    job.done();
  }
  struct Job {
    std::function<void()> work, done;
  };
  std::deque<Job> jobs;
};

class ZoomSteps : public ::testing::Test {
 protected:
  ZoomSteps() : session_(app_) {
    InstallWindowSystem(&session_);
    EXPECT_TRUE(app_.InitInstance());
    View().RepaintInvalidated();
    RasterLayout layout;
    layout.width = 1200, layout.height = 1000, layout.bands = kBandCount, layout.type = GDT_UInt16;
    layout.value = [](int b, int x, int y) { return static_cast<double>((x * 17 + y * 5 + b * 300) % 4000); };
    WriteRaster(folder_ / "scene.tif", layout);
    SceneRequest request;
    request.files = {folder_ / "scene.tif"};
    Printed([&] { View().LoadScene(request); });
  }
  ~ZoomSteps() override { InstallWindowSystem(nullptr); }

  CZandrelView& View() { return *static_cast<CZandrelView*>(app_.View()); }
  CZandrelDoc& Document() { return *static_cast<CZandrelDoc*>(app_.Document()); }
  // What the session printed while action ran.
  std::string Printed(const std::function<void()>& action) {
    std::ostringstream out;
    std::streambuf* const old = std::cout.rdbuf(out.rdbuf());
    action();
    std::cout.rdbuf(old);
    return out.str();
  }
  std::vector<std::uint8_t> Plane(int k) { return {Document().m_band[k - 1].begin(), Document().m_band[k - 1].end()}; }

  TempFolder folder_;
  CZandrelApp app_;
  DeferringSession session_;
};

TEST_F(ZoomSteps, AQuickPictureAtOnceTheExactPlanesWhenTheReadEnds) {
  const SceneWindow loaded = Document().m_scene->window;
  const std::vector<std::uint8_t> before = Plane(4);
  const ClientPicture shown = View().Picture();
  const std::string printed = Printed([&] { View().OnInspect({InspectionEvent::Kind::ZoomIn, {500, 400}, 0, 0}); });
  EXPECT_EQ(printed, "cursor wait\n") << "the read runs; the view line waits for it";
  ASSERT_EQ(session_.jobs.size(), 1u);
  EXPECT_EQ(Document().m_scene->window, loaded) << "the planes stay as they were while the read runs";
  EXPECT_TRUE(Plane(4) == before);
  EXPECT_FALSE(View().Picture().Pixels() == shown.Pixels()) << "the quick picture shows the zoom at once";
  // A move meanwhile waits for the exact planes: the readout comes with them.
  EXPECT_EQ(Printed([&] { View().OnInspect({InspectionEvent::Kind::Move, {500, 400}, 0, 0}); }), "");
  const std::string ended = Printed([&] { session_.RunFirst(); });
  EXPECT_NE(ended.find("cursor arrow\nview window="), std::string::npos) << ended;
  EXPECT_NE(Document().m_scene->window, loaded);
  EXPECT_FALSE(Plane(4) == before);
}

TEST_F(ZoomSteps, ANewStepTakesThePlaceOfAReadStillRunning) {
  Printed([&] {
    View().OnInspect({InspectionEvent::Kind::ZoomIn, {500, 400}, 0, 0});
    View().OnInspect({InspectionEvent::Kind::ZoomIn, {300, 300}, 0, 0});
  });
  ASSERT_EQ(session_.jobs.size(), 2u);
  // The reads end in turn: the first shows nothing, the second its window.
  const std::string first = Printed([&] { session_.RunFirst(); });
  EXPECT_EQ(first, "") << "a read that a later step replaced shows nothing";
  const std::string second = Printed([&] { session_.RunFirst(); });
  EXPECT_NE(second.find("view window="), std::string::npos) << second;
  const SceneWindow window = Document().m_scene->window;
  // The same two steps read one after the other, each to its end, reach the same window.
  ZoomSteps* self = this;
  (void)self;
  Printed([&] {
    View().OnInspect({InspectionEvent::Kind::Home, {}, 0, 0});
    session_.WaitForBackground();
    View().OnInspect({InspectionEvent::Kind::ZoomIn, {500, 400}, 0, 0});
    session_.WaitForBackground();
    View().OnInspect({InspectionEvent::Kind::ZoomIn, {300, 300}, 0, 0});
    session_.WaitForBackground();
  });
  EXPECT_EQ(Document().m_scene->window, window);
}

TEST_F(ZoomSteps, ACommandWaitsForTheReadAndSeesItsPlanes) {
  Printed([&] { View().OnInspect({InspectionEvent::Kind::Pan, {}, 200, 100}); });
  ASSERT_EQ(session_.jobs.size(), 1u);
  const std::string printed = Printed([&] { app_.MainFrame()->OnCmdMsg(ID_SHOW_PIC1, CommandAction::Run); });
  EXPECT_TRUE(session_.jobs.empty());
  const std::size_t view = printed.find("view window="), picture = printed.rfind("cursor wait");
  ASSERT_NE(view, std::string::npos) << printed;
  EXPECT_GT(picture, view) << "the read ends before the command draws: " << printed;
}

}  // namespace
}  // namespace zandrel::testing
