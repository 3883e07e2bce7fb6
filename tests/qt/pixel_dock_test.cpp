// The pixel information dock in the program's own window, at 1,004 x 804 and at scale 2, over a
// seven-band Landsat 8 scene: the dock's text gives every band's source value as GDAL reads it
// from the band's file at the source pixel it names, no cell is cut, the status bar's panes show
// their short forms whole and the program's messages whole, every menu of the bar shows in the
// default window, the pins are marked where they were pinned and keep their colours as the
// pointer leaves, and Edit > Copy copies the dock's text and leaves the panes as they are (over a
// histogram, its figures).
#include <gtest/gtest.h>

#include <gdal.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableWidget>
#include <QWindow>
#include <cstdlib>
#include <map>
#include <sstream>

#include "app/zandrel_app.h"
#include "app/zandrel_view.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_pixel_dock.h"
#include "platform/qt/qt_profile_dock.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/qt/qt_window_system.h"
#include "res/resource_ids.h"
#include "document/zandrel_doc.h"
#include "tests/qt/child_process.h"
#include "tests/qt/window_test_support.h"
#include "tests/scene_rasters.h"

namespace zandrel::testing {
namespace {

constexpr const char* kSceneVariable = "ZANDREL_TEST_LANDSAT8";
const std::vector<std::string> kSuffixes = {"1", "2", "3", "4", "5", "6", "7", "10"};

// A Landsat 8 subset: seven reflective bands and B10, each pixel its own value.
std::string WriteLandsat8(const TempFolder& folder) {
  LandsatProduct product;
  product.bandSuffixes = kSuffixes;
  for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
    RasterLayout layout;
    layout.width = 700, layout.height = 600, layout.type = GDT_UInt16;
    layout.value = [i](int, int x, int y) { return 7000.0 + 1000.0 * static_cast<double>(i) + x * 3 + y * 7 % 500; };
    WriteRaster(folder / LandsatBandFile(product, kSuffixes[i]), layout);
  }
  return WriteLandsatMetadata(folder.Path().string(), product);
}

// The sample of band file at (x, y), as GDAL reads it.
double SourceSample(const std::string& path, long long x, long long y) {
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  double sample = -1;
  if (dataset == nullptr) return sample;
  if (GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, static_cast<int>(x), static_cast<int>(y), 1, 1, &sample, 1, 1,
                   GDT_Float64, 0, 0) != CE_None)
    sample = -1;
  GDALClose(dataset);
  return sample;
}

std::string Cell(const QTableWidget& grid, int row, int column) {
  const QTableWidgetItem* item = grid.item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string();
}

int Column(const QTableWidget& grid, const std::string& head) {
  for (int c = 0; c < grid.columnCount(); ++c)
    if (grid.horizontalHeaderItem(c) != nullptr && grid.horizontalHeaderItem(c)->text().toStdString() == head) return c;
  return -1;
}

// No text of the grid is cut: each column is as wide as its widest text, and the grid shows whole.
void ExpectWhole(const QTableWidget& grid) {
  const QFontMetrics metrics = grid.fontMetrics();
  for (int c = 0; c < grid.columnCount(); ++c)
    for (int r = 0; r < grid.rowCount(); ++r)
      EXPECT_GE(grid.columnWidth(c), metrics.horizontalAdvance(QString::fromStdString(Cell(grid, r, c))))
          << "column " << c << " cuts \"" << Cell(grid, r, c) << "\"";
  int columns = 0;
  for (int c = 0; c < grid.columnCount(); ++c) columns += grid.columnWidth(c);
  EXPECT_LE(columns, grid.viewport()->width()) << "the grid's columns lie within it";
  EXPECT_FALSE(grid.visibleRegion().isEmpty());
  EXPECT_EQ(grid.visibleRegion().boundingRect().width(), grid.width()) << "the dock shows the grid whole";
}

void SendMove(QtViewWidget& view, CPoint device) {
  const qreal ratio = view.devicePixelRatioF();
  const QPointF local(device.x / ratio, device.y / ratio);
  QMouseEvent move(QEvent::MouseMove, local, view.mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &move);
}

[[maybe_unused]] const bool kPixelDockShowsEveryValue = RegisterChildTest("PixelDockShowsEveryValue", [] {
  const std::string metadata = std::getenv(kSceneVariable);
  const double scale = std::atof(std::getenv("QT_SCALE_FACTOR"));
  GDALAllRegister();
  QtWindowSystem windowSystem;
  InstallWindowSystem(&windowSystem);
  CZandrelApp app;
  ASSERT_TRUE(app.InitInstance());
  {
    QtMainWindow window(app);
    windowSystem.SetMainWindow(&window);
    // The window as a user's starts: 1,004 x 804 of the screen's logical pixels.
    window.SetInitialClientSize(QSize(1004, 804) * window.devicePixelRatioF());
    window.ViewWidget()->FollowScreenScale(true);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), scale);
    auto& view = static_cast<CZandrelView&>(*app.View());
    auto& document = static_cast<CZandrelDoc&>(*app.Document());
    // The window's settings as a user's window starts with them (the picture kept, as the dock
    // takes its room from the view on this small screen).
    view.GetInspector().LoadSavedAspect();
    view.LoadSavedKeepPicture();
    SceneRequest request;
    request.files = {metadata};
    view.LoadScene(request);
    window.FinishHandler();
    ASSERT_TRUE(document.m_scene.has_value());
    // Every menu of the bar shows: none is folded behind the bar's extension button.
    QMenuBar* bar = window.menuBar();
    for (QAction* action : bar->actions())
      EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(action))) << action->text().toStdString() << " is hidden";

    window.RunCommand(ID_VIEW_PIXEL_INFORMATION);
    QCoreApplication::processEvents();
    QtPixelDock& dock = *window.PixelDock();
    ASSERT_TRUE(dock.isVisible());
    const CPoint pointer{view.Picture().Width() * 2 / 5, view.Picture().Height() / 2};
    SendMove(*window.ViewWidget(), pointer);
    window.FinishHandler();
    QCoreApplication::processEvents();
    const std::vector<QTableWidget*> grids = dock.Grids();
    ASSERT_GE(grids.size(), 2u);
    const QTableWidget& places = *grids[0];
    const QTableWidget& bands = *grids[1];
    ExpectWhole(places);
    ExpectWhole(bands);
    // The source pixel the dock names, and each band's value there as GDAL reads it.
    std::string pixel;
    for (int r = 0; r < places.rowCount(); ++r)
      if (Cell(places, r, 0) == "source pixel") pixel = Cell(places, r, 1);
    long long x = -1, y = -1;
    char comma = 0;
    std::istringstream(pixel) >> x >> comma >> y;
    ASSERT_GE(x, 0) << pixel;
    const int name = Column(bands, "band"), value = Column(bands, "source value");
    ASSERT_GE(name, 0);
    ASSERT_GE(value, 0);
    const std::filesystem::path folder = std::filesystem::path(metadata).parent_path();
    LandsatProduct product;
    product.bandSuffixes = kSuffixes;
    std::map<std::string, std::string> shown;
    for (int r = 0; r < bands.rowCount(); ++r) shown[Cell(bands, r, name)] = Cell(bands, r, value);
    // The planes' bands by default: B2, B3, B4, B5, B6, B10, B7.
    for (const std::string suffix : {"2", "3", "4", "5", "6", "10", "7"}) {
      const double sample = SourceSample((folder / LandsatBandFile(product, suffix)).string(), x, y);
      EXPECT_EQ(shown["B" + suffix], std::to_string(static_cast<long long>(sample))) << "B" << suffix << " at " << pixel;
    }
    // The status bar: the short forms whole, and a message of the program whole beside them.
    for (std::size_t i = 0; i < 3; ++i) {
      const QLabel& pane = *window.ReadoutPane(i);
      EXPECT_FALSE(pane.text().isEmpty()) << i;
      EXPECT_GE(pane.contentsRect().width(), pane.fontMetrics().horizontalAdvance(pane.text())) << "pane " << i << " is cut";
    }
    const std::string message = "The scene was not loaded: the load was cancelled.";
    windowSystem.SetStatusText(message);
    QCoreApplication::processEvents();
    EXPECT_GE(window.MessagePane()->contentsRect().width(),
              window.MessagePane()->fontMetrics().horizontalAdvance(QString::fromStdString(message)));

    // Edit > Copy: the dock's text, the panes as they were.
    const QString position = window.ReadoutPane(0)->text();
    window.RunCommand(ID_EDIT_COPY);
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_NE(copied.find("source pixel\t" + pixel), std::string::npos) << copied;
    EXPECT_NE(copied.find("\tB10\t"), std::string::npos) << copied;
    EXPECT_EQ(window.ReadoutPane(0)->text(), position) << "a copy leaves the panes as they are";

    // A pin: marked where it was pinned, its colour kept once the pointer leaves.
    view.OnInspect({InspectionEvent::Kind::Pin, pointer, 0, 0});
    window.FinishHandler();
    ASSERT_EQ(window.ViewWidget()->Pins().size(), 1u);
    const PinShown pin = window.ViewWidget()->Pins().front();
    ASSERT_TRUE(pin.point.has_value());
    // The mark stands on the pinned pixel, wherever the view has moved it since (the dock took
    // more room for the pin's column): the readout there names it.
    const auto sourcePixel = [&](int column) {
      for (int r = 0; r < dock.Grids()[0]->rowCount(); ++r)
        if (Cell(*dock.Grids()[0], r, 0) == "source pixel") return Cell(*dock.Grids()[0], r, column);
      return std::string();
    };
    ASSERT_EQ(dock.Grids()[0]->columnCount(), 3) << "the pointer's place and the pin's";
    const std::string pinned = sourcePixel(2);
    SendMove(*window.ViewWidget(), *pin.point);
    // Within a source pixel: here a client pixel spans more than one.
    const auto parse = [](const std::string& text) {
      long long a = -1, b = -1;
      char separator = 0;
      std::istringstream(text) >> a >> separator >> b;
      return std::pair{a, b};
    };
    const auto [markedX, markedY] = parse(sourcePixel(1));
    const auto [pinnedX, pinnedY] = parse(pinned);
    EXPECT_LE(std::llabs(markedX - pinnedX), 1) << sourcePixel(1) << " for " << pinned;
    EXPECT_LE(std::llabs(markedY - pinnedY), 1) << sourcePixel(1) << " for " << pinned;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.ViewWidget(), &leave);
    EXPECT_EQ(window.ViewWidget()->Pins().front().colour, pin.colour);
    EXPECT_EQ(window.ProfileDock()->PinList()->count(), 1);
    // Over a histogram, Copy copies its figures.
    window.RunCommand(ID_HIST_PIC4);
    SendMove(*window.ViewWidget(), {view.Picture().Width() / 2, view.Picture().Height() / 2});
    window.RunCommand(ID_EDIT_COPY);
    const std::string figures = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(figures.starts_with("histogram\tband\tminimum\tmaximum\tmean\tstandard deviation\tmedian")) << figures;
    EXPECT_NE(figures.find("band 4\t4\t"), std::string::npos) << figures;
    windowSystem.SetMainWindow(nullptr);
  }
  app.ExitInstance();
  InstallWindowSystem(nullptr);
});

TEST(PixelDock, ShowsEveryBandsValueWholeAtScales1And2) {
  TempFolder folder;
  IsolateEnvironment(folder);
  const std::string metadata = WriteLandsat8(folder);
  for (const char* scale : {"1", "2"}) {
    const ChildRun run = RunChildTest("PixelDockShowsEveryValue", "offscreen",
                                      {{"QT_SCALE_FACTOR", scale}, {kSceneVariable, metadata}});
    EXPECT_EQ(run.exitStatus, 0) << "at scale " << scale << ":\n" << run.output;
  }
}

}  // namespace
}  // namespace zandrel::testing
