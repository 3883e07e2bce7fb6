// The main window and its window system showing the inspection, on the offscreen platform with a
// view of the test's own: the readout panes set and cleared, the clipboard, the report's line
// printed only during a replay, the menus' check marks from the frame, the profile's dock with
// its picture shown 1:1, its Pin button and its close button, the view keeping its client area as
// the dock comes and goes, and the replay driver's real input for the inspection events.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <climits>
#include <memory>

#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_profile_dock.h"
#include "platform/qt/qt_session_driver.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/qt/qt_window_system.h"
#include "platform/session_recording.h"
#include "res/resource_ids.h"
#include "tests/qt/window_test_support.h"

namespace zandrel::testing {
namespace {

using Kind = InspectionEvent::Kind;

// Answers false to every command, so nothing that a test sees done can come from the document.
class NoDocument : public CDocument {
 protected:
  bool OnDocumentCommand(unsigned, CommandAction) override { return false; }
};

// The program's status bar: the message pane, the lock indicators, then the readout.
class ReadoutFrame : public CFrameWnd {
 public:
  static constexpr unsigned kIndicators[] = {ID_SEPARATOR,          ID_INDICATOR_CAPS,  ID_INDICATOR_NUM,
                                             ID_INDICATOR_SCRL,     ID_INDICATOR_POSITION, ID_INDICATOR_PLACE,
                                             ID_INDICATOR_VALUES};
  // The span only refers to the static array, which is why the array must outlive the call and
  // cannot be a local.
  std::span<const unsigned> Indicators() const override { return kIndicators; }
};

class InspectedApp : public CWinApp {
 public:
  bool InitInstance() override {
    // The template makes the document, the frame and the view through these factories. The view
    // factory must go on making an InspectedView: Inspected() casts to that type without a check.
    AddDocTemplate({IDR_MAINFRAME, "", [] { return std::unique_ptr<CDocument>(new NoDocument); },
                    [] { return std::unique_ptr<CFrameWnd>(new ReadoutFrame); },
                    [] { return std::unique_ptr<CView>(new InspectedView); }});
    return ProcessShellCommand();
  }
  InspectedView& Inspected() const { return *static_cast<InspectedView*>(View()); }
};

// Brings up the whole application around the test's own view and takes it down in the reverse
// order. Each test gets a new window system, application and window, so no dock, readout or logged
// event carries over from the test before.
class InspectionWindowTest : public ::testing::Test {
 protected:
  InspectionWindowTest() {
    // Installed before the application starts and taken out after it has ended, so that code
    // asking for TheWindowSystem() finds this one during both.
    InstallWindowSystem(&windowSystem_);
    EXPECT_TRUE(app_.InitInstance());
    window_ = std::make_unique<QtMainWindow>(app_);
    windowSystem_.SetMainWindow(window_.get());
    // Later expectations depend on this size: the client area is checked against it, and its
    // centre (502, 402) is where a pin lands before the pointer has been over the view.
    window_->SetInitialClientSize({1004, 804});
    window_->show();
    // Lets the pending show and layout events run, so that the tests measure a window that has
    // settled.
    QCoreApplication::processEvents();
  }
  ~InspectionWindowTest() override {
    // The window system holds a plain pointer to the window, so the pointer is cleared before the
    // window is destroyed. The window in turn was built on app_ and goes before the application
    // exits.
    windowSystem_.SetMainWindow(nullptr);
    window_.reset();
    app_.ExitInstance();
    InstallWindowSystem(nullptr);
  }

  InspectedView& View() { return app_.Inspected(); }
  QtViewWidget& ViewWidget() { return *window_->ViewWidget(); }
  // Measured from the picture the view draws into, not from the widget, so a test can check that
  // the two agree.
  QSize ClientSize() { return {View().Picture().Width(), View().Picture().Height()}; }
  std::string Pane(std::size_t index) { return window_->ReadoutPane(index)->text().toStdString(); }
  // Sends the event straight to the widget, without the event queue or the real pointer. It has
  // been handled when this returns, so the view's log can be read at once.
  void Move(QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, ViewWidget().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&ViewWidget(), &move);
  }
  // The menu-bar action of a command, after its popup's opening pass.
  QAction* OpenedAction(unsigned command) {
    // The path is expected to hold the menu bar's action first and the command's own action
    // second. Any other length fails the test and gives null, which a caller must be ready for.
    const std::vector<QAction*> path = window_->MenuPath(command);
    EXPECT_EQ(path.size(), 2u) << command;
    if (path.size() != 2) return nullptr;
    // Emitting the signal by hand runs what is connected to the popup's opening without showing
    // the popup, which would need closing again.
    emit path[0]->menu()->aboutToShow();
    return path[1];
  }

  QtWindowSystem windowSystem_;
  InspectedApp app_;
  std::unique_ptr<QtMainWindow> window_;
};

// The readout's short forms are shown whole where the bar has the room; a pane keeps the width of
// its longest text, so that the bar keeps still as the pointer moves; a text longer than the room
// is elided, while the message pane keeps the program's message whole.
TEST_F(InspectionWindowTest, ReadoutPanesShowTheirShortFormsWholeAndKeepStill) {
  ASSERT_NE(window_->ReadoutPane(2), nullptr);
  EXPECT_EQ(window_->ReadoutPane(3), nullptr);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(window_->ReadoutPane(i)->objectName().toStdString(), std::to_string(32880 + i));
  const auto widths = [&] {
    QCoreApplication::processEvents();
    return std::vector<int>{window_->MessagePane()->width(), window_->ReadoutPane(0)->width(),
                            window_->ReadoutPane(1)->width(), window_->ReadoutPane(2)->width()};
  };
  const auto textWidth = [](const QLabel* label, const std::string& text) {
    return label->fontMetrics().horizontalAdvance(QString::fromStdString(text));
  };
  InspectionReport report;
  report.position = "plane 812,344  source 3012,1276";
  report.place = "lon/lat 14.12346,37.65432";
  report.values = "B2 8733  B3 4753  B4 3616  B5 2706  B6 3047  B10 13851  B7 2478";
  windowSystem_.ShowInspection(report);
  const std::vector<int> shown = widths();
  const std::string* texts[] = {&report.position, &report.place, &report.values};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Pane(i), *texts[i]);
    EXPECT_GE(window_->ReadoutPane(i)->contentsRect().width(), textWidth(window_->ReadoutPane(i), *texts[i]))
        << "pane " << i << " shows its text whole";
  }
  report.position = "plane 1,2";
  report.place = "lon/lat 1.0,2.0";
  report.values = "B2 7";
  windowSystem_.ShowInspection(report);
  EXPECT_EQ(widths(), shown) << "shorter texts leave the bar as it is";
  // A text longer than the bar: elided in its pane, and the message pane's text stays whole.
  report.values = "B2 " + std::string(400, '9');
  windowSystem_.ShowInspection(report);
  EXPECT_EQ(Pane(2), report.values) << "the pane keeps the whole text; it elides what it shows";
  EXPECT_GE(widths()[0], textWidth(window_->MessagePane(), "Ready"));
  const std::string message = "Planes 1 to 6 hold bands 1 to 6 of LC08_L2SP_190026_20230611_20230614_02_T1_MTL.txt";
  windowSystem_.SetStatusText(message);
  EXPECT_GE(widths()[0], textWidth(window_->MessagePane(), message)) << "the program's message is shown whole";
  windowSystem_.ShowInspection({});
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Pane(i), "") << i;
}

TEST_F(InspectionWindowTest, ClipboardTakesTheCopiedText) {
  // A known text put there first shows whether a report without clipboard text touches the
  // clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  InspectionReport report;
  report.position = "plane 1,2";
  windowSystem_.ShowInspection(report);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before") << "no clipboard text leaves it as it was";
  // The tabs and the line break must arrive unchanged, as the comparison is with the whole string.
  report.clipboard = "plane\tsource\n1,2\t3,4";
  windowSystem_.ShowInspection(report);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), *report.clipboard);
}

TEST_F(InspectionWindowTest, ItsLineIsPrintedOnlyDuringAReplay) {
  InspectionReport report;
  report.line = "pixel plane=1,2";
  ::testing::internal::CaptureStdout();
  windowSystem_.ShowInspection(report);
  {
    // Printing lasts as long as the driver does. Of the four reports here, one comes before it,
    // two during it and one after it, and only the one during it that has a line is printed.
    QtSessionDriver driver(*window_, windowSystem_);
    windowSystem_.ShowInspection(report);
    windowSystem_.ShowInspection({});  // no line: nothing printed
  }
  windowSystem_.ShowInspection(report);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "pixel plane=1,2\n");
}

TEST_F(InspectionWindowTest, CheckMarksFollowTheFrameAtEachOpening) {
  std::vector<QMenu*> menus;
  for (QAction* action : window_->menuBar()->actions())
    if (action->menu() != nullptr) menus.push_back(action->menu());
  std::vector<unsigned> checkable;
  for (QMenu* menu : menus)
    for (QAction* action : menu->actions())
      if (action->isCheckable()) checkable.push_back(ActionCommand(action));
  EXPECT_EQ(checkable, (std::vector<unsigned>{ID_VIEW_SPECTRAL_PROFILE, ID_VIEW_PIXEL_INFORMATION, ID_VIEW_KEEP_ASPECT,
                                               ID_VIEW_KEEP_PICTURE, ID_VIEW_PHYSICAL_VALUES}));

  View().checked = {ID_VIEW_KEEP_ASPECT};
  QAction* aspect = OpenedAction(ID_VIEW_KEEP_ASPECT);
  QAction* profile = OpenedAction(ID_VIEW_SPECTRAL_PROFILE);
  ASSERT_TRUE(aspect && profile);
  EXPECT_TRUE(aspect->isChecked());
  EXPECT_FALSE(profile->isChecked());
  View().checked = {ID_VIEW_SPECTRAL_PROFILE};
  EXPECT_TRUE(aspect->isChecked()) << "the marks change as the popup opens";
  OpenedAction(ID_VIEW_KEEP_ASPECT);
  EXPECT_FALSE(aspect->isChecked());
  EXPECT_TRUE(profile->isChecked());
  // A click turns Qt's own mark over; the next opening shows the frame's again.
  View().checked = {};
  profile->trigger();
  OpenedAction(ID_VIEW_SPECTRAL_PROFILE);
  EXPECT_FALSE(profile->isChecked());
  EXPECT_FALSE(OpenedAction(ID_VIEW_RESTRETCH)->isCheckable());
}

// A picture of distinct pixels: each pixel says where it is.
ClientPicture PatternPicture(int width, int height) {
  ClientPicture picture(width, height);
  // Red comes from x, green from y and blue from their sum: pixel (3, 2) is 21, 10 and 5, that is
  // 0x00050A15. A picture that is shifted, scaled or mirrored therefore does not compare equal.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.Row(y)[x] = static_cast<COLORREF>((x * 7) | (y * 5) << 8 | ((x + y) & 0xFF) << 16);
  return picture;
}

// Copies the top-left corner, so that a grabbed image can be compared even when it is larger than
// the picture. The source must be at least width x height, which the caller asserts first.
ClientPicture Part(const ClientPicture& picture, int width, int height) {
  ClientPicture part(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) part.Row(y)[x] = picture.At(x, y);
  return part;
}

TEST_F(InspectionWindowTest, TheDockShowsThePicturePixelForPixelAndTheViewKeepsItsClientArea) {
  // A replay keeps the script's client area whatever the screen's room.
  ViewWidget().SetReplaying(true);
  QtProfileDock* dock = window_->ProfileDock();
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->objectName().toStdString(), "profile");
  EXPECT_EQ(window_->dockWidgetArea(dock), Qt::RightDockWidgetArea);
  EXPECT_FALSE(windowSystem_.ProfileShown());
  EXPECT_FALSE(dock->isVisible());
  const QSize client = ClientSize();
  ASSERT_EQ(client, QSize(1004, 804));
  const int windowWidth = window_->width();
  // A picture the view drew stays: the client area does not change, so it is not repainted.
  View().Picture().Fill(View().Picture().Rect(), 0x00336699);

  windowSystem_.ShowProfileDock(true);
  EXPECT_TRUE(windowSystem_.ProfileShown());
  EXPECT_TRUE(dock->isVisible());
  EXPECT_GT(dock->x(), ViewWidget().x() + ViewWidget().width() - 1) << "beside the view, on its right";
  const ClientPicture picture = PatternPicture(163, 117);
  InspectionReport report;
  report.profile = picture;
  windowSystem_.ShowInspection(report);
  QCoreApplication::processEvents();
  EXPECT_EQ(ClientSize(), client);
  EXPECT_EQ(ViewWidget().size(), client);
  EXPECT_GT(window_->width(), windowWidth + 163) << "the window made room for the dock";
  EXPECT_EQ(View().Picture().At(500, 400), 0x00336699u) << "the view's picture stays";

  QLabel* label = dock->PictureLabel();
  EXPECT_EQ(label->size(), QSize(163, 117));
  const ClientPicture shown = ImageToPicture(label->grab().toImage());
  ASSERT_GE(shown.Width(), 163);
  ASSERT_GE(shown.Height(), 117);
  EXPECT_TRUE(Part(shown, 163, 117).Pixels() == picture.Pixels()) << "the picture is shown one pixel to one pixel";

  // A larger picture: the dock grows, and the window with it.
  report.profile = PatternPicture(300, 200);
  windowSystem_.ShowInspection(report);
  QCoreApplication::processEvents();
  EXPECT_EQ(ClientSize(), client);
  EXPECT_EQ(dock->PictureLabel()->size(), QSize(300, 200));

  windowSystem_.ShowProfileDock(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(windowSystem_.ProfileShown());
  EXPECT_EQ(ClientSize(), client);
  EXPECT_EQ(window_->width(), windowWidth) << "the window gives the dock's room back";
  EXPECT_EQ(View().Picture().At(500, 400), 0x00336699u);
  ViewWidget().SetReplaying(false);
}

// Outside a replay, a window that the screen has no room to widen (this screen is narrower than
// the window already) keeps its size: the dock takes its room from the view.
TEST_F(InspectionWindowTest, WithoutRoomOnTheScreenTheDockTakesItsRoomFromTheView) {
  ASSERT_GT(window_->frameGeometry().width(), window_->screen()->availableGeometry().width());
  const QSize client = ClientSize();
  const int windowWidth = window_->width();
  windowSystem_.ShowProfileDock(true);
  InspectionReport report;
  report.profile = PatternPicture(163, 117);
  windowSystem_.ShowInspection(report);
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->width(), windowWidth);
  EXPECT_LT(ClientSize().width(), client.width() - 163);
  EXPECT_EQ(ClientSize().height(), client.height());
  windowSystem_.ShowProfileDock(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(ClientSize(), client) << "the view takes its room back";
}

TEST_F(InspectionWindowTest, ThePinButtonPinsWhereThePointerWasLast) {
  windowSystem_.ShowProfileDock(true);
  QPushButton* pin = window_->ProfileDock()->PinButton();
  EXPECT_EQ(pin->focusPolicy(), Qt::NoFocus) << "the keys stay with the view";
  pin->click();
  Move({30, 40});
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&ViewWidget(), &leave);
  pin->click();
  // Before the pointer was ever in the view: the client area's centre, beside the dock.
  const CPoint centre = ViewWidget().ClientCentre();
  EXPECT_EQ(View().log, (std::vector<std::string>{"Pin (" + std::to_string(centre.x) + ", " + std::to_string(centre.y) +
                                                      ") by (0, 0)",
                                                  "Move (30, 40) by (0, 0)", "Leave (0, 0) by (0, 0)",
                                                  "Pin (30, 40) by (0, 0)"}));
}

// The close button does what the command that showed the dock does, as a menu choice: the view
// hears of it and a recording writes it. A dock shown by no command just closes.
TEST_F(InspectionWindowTest, TheCloseButtonIsTheCommandThatShowedTheDock) {
  ViewWidget().SetReplaying(true);
  QtProfileDock* dock = window_->ProfileDock();
  windowSystem_.ShowProfileDock(true);
  dock->close();
  EXPECT_FALSE(windowSystem_.ProfileShown());
  EXPECT_FALSE(dock->isVisible());

  std::vector<unsigned> ran;
  View().handled = {ID_VIEW_SPECTRAL_PROFILE};
  View().onCommand = [&](unsigned id) {
    ran.push_back(id);
    TheWindowSystem().ShowProfileDock(!TheWindowSystem().ProfileShown());
  };
  window_->RunCommand(ID_VIEW_SPECTRAL_PROFILE);
  EXPECT_TRUE(windowSystem_.ProfileShown());
  std::vector<unsigned> recorded;
  class MenuRecording : public IgnoringRecording {
   public:
    explicit MenuRecording(std::vector<unsigned>& commands) : commands_(commands) {}
    void BeginMenuCommand(unsigned command) override { commands_.push_back(command); }

   private:
    std::vector<unsigned>& commands_;
  } recording(recorded);
  InstallSessionRecording(&recording);
  const QSize client = ClientSize();
  dock->close();
  InstallSessionRecording(nullptr);
  EXPECT_FALSE(windowSystem_.ProfileShown());
  EXPECT_EQ(ClientSize(), client);
  EXPECT_EQ(ran, (std::vector<unsigned>{ID_VIEW_SPECTRAL_PROFILE, ID_VIEW_SPECTRAL_PROFILE}));
  EXPECT_EQ(recorded, std::vector<unsigned>{ID_VIEW_SPECTRAL_PROFILE});
  ViewWidget().SetReplaying(false);
}

// The replay's real input: the view hears exactly the events of the script's lines, however far
// their points and ways reach.
TEST_F(InspectionWindowTest, TheReplaySendsRealInputThatReachesTheViewAsTheEvent) {
  QtSessionDriver driver(*window_, windowSystem_);
  const std::vector<InspectionEvent> sent = {
      {Kind::Move, {30, 40}, 0, 0},          {Kind::Move, {30, 40}, 0, 0},  // no move within the same pixel
      {Kind::ZoomIn, {30, 40}, 0, 0},        {Kind::ZoomOut, {-7, 9000}, 0, 0},
      {Kind::Pan, {0, 0}, -251, 201},        {Kind::Pan, {0, 0}, INT_MAX, INT_MIN},
      {Kind::Home, {0, 0}, 0, 0},            {Kind::Pin, {30, 40}, 0, 0},  // the pointer is there already
      {Kind::Pin, {5, 6}, 0, 0},             {Kind::Move, {INT_MIN, INT_MAX}, 0, 0},
  };
  // Each event is sent as real window input, and the view's log shows what it was turned back
  // into.
  for (const InspectionEvent& event : sent) driver.Inspect(event);
  // Ten events go in and ten come out, but not one for one. The second move to (30, 40) is
  // dropped, and the pin at (5, 6) is preceded by a move that takes the pointer there. The zoom at
  // (-7, 9000) does not count as a move, so the pin at (30, 40) needs none. The extreme values
  // show that nothing is narrowed or clipped on the way.
  EXPECT_EQ(View().log, (std::vector<std::string>{
                            "Move (30, 40) by (0, 0)", "ZoomIn (30, 40) by (0, 0)", "ZoomOut (-7, 9000) by (0, 0)",
                            "Pan (0, 0) by (-251, 201)", "Pan (0, 0) by (2147483647, -2147483648)",
                            "Home (0, 0) by (0, 0)", "Pin (30, 40) by (0, 0)", "Move (5, 6) by (0, 0)",
                            "Pin (5, 6) by (0, 0)", "Move (-2147483648, 2147483647) by (0, 0)"}));
}

}  // namespace
}  // namespace zandrel::testing
