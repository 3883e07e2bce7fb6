// The shell built in-process on the offscreen platform: the menus against the menu tables,
// their enabling, the accelerators through Qt's shortcut map, the status bar, the tool bar, the
// title, the context menu's point, and the view showing its picture pixel for pixel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <functional>
#include <memory>
#include <cmath>
#include <random>

#include "app/zandrel_app.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_picture.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/qt/qt_window_system.h"
#include "platform/resources.h"
#include "tests/qt/child_process.h"
#include "tests/qt/window_test_support.h"
#include "tests/support/menu_numbers.h"

#if ZANDREL_WITH_XKB
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <functional>
#include "platform/qt/qt_lock_indicators.h"
#endif

// QtGui exports this function without a public header, so it is declared here. The declaration
// must stay at global scope and match the library's signature, or the link fails. It sends a
// ShortcutOverride event to the receiver and, if that is not accepted, asks Qt's shortcut map;
// true means that a shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* receiver, ulong timestamp, int key,
                                               Qt::KeyboardModifiers modifiers, const QString& text,
                                               bool autorepeat, ushort count);

namespace zandrel::testing {
namespace {

// The member order matters. The folder and the fake window system exist before the app and the
// window, and C++ destroys them in reverse, so the window goes before the app that it was built
// on, and the folder goes last.
class ShellTest : public ::testing::Test {
 protected:
  // A separate step instead of SetUp, so that a test can first write files into folder_ and then
  // name one as the command line's file. ASSERT_TRUE also needs a function that returns void.
  void Start(const std::string& commandLineFile = {}) {
    IsolateEnvironment(folder_);
    // The file has to be set before InitInstance runs. TitleNamesTheCommandLineFile relies on this
    // order, since the window built afterwards takes its title from the started app.
    app_.SetCommandLineFile(commandLineFile);
    ASSERT_TRUE(app_.InitInstance());
    window_ = std::make_unique<QtMainWindow>(app_);
  }

  TempFolder folder_;
  FakeWindowSystem windowSystem_;
  CZandrelApp app_;
  std::unique_ptr<QtMainWindow> window_;
};

struct Entry {
  std::string path;  // item texts joined with " > "; "-" for a separator
  unsigned command;
  // The defaulted comparison covers both path and command, so whole vectors can be compared with
  // one EXPECT_EQ and an item with the right text but the wrong command still fails.
  friend bool operator==(const Entry&, const Entry&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Entry's namespace.
// Without it a failed menu comparison would print raw bytes instead of texts and numbers.
void PrintTo(const Entry& entry, std::ostream* out) { *out << '"' << entry.path << "\" " << entry.command; }

// Every item below the actions, in menu order.
void Flatten(const QList<QAction*>& actions, const std::string& prefix, std::vector<Entry>& out) {
  // A popup gets no entry of its own; its title survives as the prefix of its items. For example,
  // "E&xit" inside "&File" becomes "&File > E&xit", and a separator there becomes "&File > -" with
  // command 0. An empty popup therefore leaves no trace in the list.
  for (QAction* action : actions) {
    if (action->isSeparator()) {
      out.push_back({prefix + "-", 0});
    } else if (QMenu* menu = action->menu()) {
      Flatten(menu->actions(), prefix + menu->title().toStdString() + " > ", out);
    } else {
      // The resource's text: Qt is given an '&' that marks nothing as "&&".
      out.push_back({prefix + ReplaceAll(action->text().toStdString(), "&& ", "& "), ActionCommand(action)});
    }
  }
}

// The popups that the menu bar and the right-click menu share.
std::vector<Entry> SharedEntries(const std::string& prefix) {
  std::vector<Entry> out;
  for (const testing::MenuNumber& entry : testing::SharedMenuNumbers()) out.push_back({prefix + entry.path, entry.command});
  return out;
}

TEST_F(ShellTest, MenuBarHoldsTheMenuTable) {
  Start();
  // Open first, Exit last, the items between in groups.
  std::vector<Entry> expected = {{"&File > &Open...\tCtrl+O", 57601}};
  const std::vector<testing::MenuNumber> added = testing::AddedFileMenuNumbers();
  // Each of the four commands starts a group, so its separator goes in just before it. The
  // separator ahead of Exit is added after the loop.
  for (const testing::MenuNumber& entry : added) {
    // Separators before the session, the exports, printing and the recent files.
    if (entry.command == 57603 || entry.command == 32861 || entry.command == 57607 || entry.command == 57616)
      expected.push_back({"&File > -", 0});
    expected.push_back({entry.path, entry.command});
  }
  expected.push_back({"&File > -", 0});
  expected.push_back({"&File > E&xit", 57665});
  for (const Entry& entry : SharedEntries("")) expected.push_back(entry);
  expected.push_back({"Reset Window > ResetWindow", 32788});
  for (const testing::MenuNumber& entry : testing::AddedMenuNumbers()) expected.push_back({entry.path, entry.command});
  std::vector<Entry> actual;
  Flatten(window_->menuBar()->actions(), "", actual);
  EXPECT_EQ(actual, expected);
}

// An '&' that marks no mnemonic shows as itself: Qt is given it doubled. The Contrast
// Enhancement item reads "Histogram & Calculations" on the screen, not "Histogram _Calculations".
TEST(QtMenuTexts, AnAmpersandBeforeABlankShowsAsItself) {
  // The mark counts as literal before a blank and also at the very end of the text, as in "a &".
  // An '&' before any other character in these cases stays single, because it marks a mnemonic.
  const std::pair<std::string, std::string> cases[] = {
      {"Histogram & Calculations", "Histogram && Calculations"}, {"&File", "&File"},
      {"E&xit", "E&xit"}, {"a &", "a &&"}, {"Save Sessio&n...\tCtrl+S", "Save Sessio&n...\tCtrl+S"},
      {"no mark", "no mark"}};
  for (const auto& [resource, qt] : cases) EXPECT_EQ(QtMenuText(resource).toStdString(), qt) << resource;
  // The second half asks Qt itself: with no icon text set, QAction derives iconText from the text
  // by dropping mnemonic marks and turning "&&" into "&". Getting the resource's text back shows
  // that the doubling is what Qt expects.
  QMenu menu;
  menu.addAction(QtMenuText("Histogram & Calculations"));
  EXPECT_EQ(menu.actions().front()->iconText().toStdString(), "Histogram & Calculations");
}

TEST_F(ShellTest, PopupMenuStartsWithResetWindowThenTheSharedPopups) {
  Start();
  const MenuItem& menu0 = LoadMenu(IDR_POPUP).children.front();
  EXPECT_EQ(menu0.text, "Menu 0");
  // The window is the menu's parent, yet the unique_ptr owns it. That works because the pointer is
  // destroyed at the end of the test body, before the fixture's window, and a deleted QObject
  // removes itself from its parent.
  const std::unique_ptr<QMenu> popup(BuildQtMenu(menu0, window_->MenuBehaviour(), window_.get()));
  std::vector<Entry> expected = {{"ResetWindow", 32788}};
  for (const Entry& entry : SharedEntries("")) expected.push_back(entry);
  // After them, the readout of the place clicked on.
  expected.push_back({"-", 0});
  expected.push_back({"Pixel Information", 32873});
  std::vector<Entry> actual;
  Flatten(popup->actions(), "", actual);
  EXPECT_EQ(actual, expected);
}

// Every menu below the actions, popups before their submenus.
void CollectMenus(const QList<QAction*>& actions, std::vector<QMenu*>& out) {
  for (QAction* action : actions) {
    if (QMenu* menu = action->menu()) {
      out.push_back(menu);
      CollectMenus(menu->actions(), out);
    }
  }
}

TEST_F(ShellTest, OpeningAPopupEnablesTheItemsThatHaveHandlers) {
  Start();
  // The path holds the popup's action and then the item's, hence two entries. This check must come
  // before the loop below, since opening the popup recomputes the enabled state.
  const std::vector<QAction*> grayed = window_->MenuPath(32809);
  ASSERT_EQ(grayed.size(), 2u);
  EXPECT_FALSE(grayed.back()->isEnabled()) << "the resource's grayed mark holds until the popup opens";
  std::vector<QMenu*> menus;
  CollectMenus(window_->menuBar()->actions(), menus);
  for (QMenu* menu : menus) {
    // popup() returns without waiting for a choice, unlike exec(), and emits aboutToShow on the
    // way, so the states can be read on the next line. Submenus are opened directly here, without
    // going through their parents.
    menu->popup(QPoint(0, 0));
    for (QAction* action : menu->actions())
      // The recent files' place has a handler only while the list has entries; here it has none.
      if (ActionCommand(action) != 0 && ActionCommand(action) != ID_FILE_MRU_FILE1) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
      }
    menu->hide();
  }
  // An item whose command nobody handles shows disabled.
  const MenuItem orphan{"Undo", 0, false, false, {MenuItem{"Undo", ID_EDIT_UNDO, false, false, {}}}};
  // The orphan menu gets the same behaviour object as the menu bar, so its item goes through the
  // same enabling. Its grayed state can only come from that, as the loop above shows that handled
  // commands end up enabled.
  const std::unique_ptr<QMenu> menu(BuildQtMenu(orphan, window_->MenuBehaviour(), window_.get()));
  menu->popup(QPoint(0, 0));
  EXPECT_FALSE(menu->actions().front()->isEnabled());
}

struct KeyCase {
  const char* key;
  QKeyCombination combination;
  unsigned command;
};

TEST_F(ShellTest, AcceleratorsAreRealShortcuts) {
  Start();
  // The order is part of the test: actions[i] is compared with cases[i], so an accelerator added
  // in the middle of the program's table needs its row at the same place here. Several keys may
  // share a command, such as Ctrl+Z and Alt+Backspace for 57643.
  const KeyCase cases[] = {
      {"Ctrl+N", Qt::CTRL | Qt::Key_N, 57600},          {"Ctrl+O", Qt::CTRL | Qt::Key_O, 57601},
      {"Ctrl+S", Qt::CTRL | Qt::Key_S, 57603},          {"Ctrl+P", Qt::CTRL | Qt::Key_P, 57607},
      {"Ctrl+Z", Qt::CTRL | Qt::Key_Z, 57643},          {"Alt+Backspace", Qt::ALT | Qt::Key_Backspace, 57643},
      {"Ctrl+X", Qt::CTRL | Qt::Key_X, 57635},          {"Shift+Delete", Qt::SHIFT | Qt::Key_Delete, 57635},
      {"Ctrl+C", Qt::CTRL | Qt::Key_C, 57634},          {"Ctrl+Insert", Qt::CTRL | Qt::Key_Insert, 57634},
      {"Ctrl+V", Qt::CTRL | Qt::Key_V, 57637},          {"Shift+Insert", Qt::SHIFT | Qt::Key_Insert, 57637},
      {"F6", QKeyCombination(Qt::Key_F6), 57680},       {"Shift+F6", Qt::SHIFT | Qt::Key_F6, 57681},
      {"Ctrl+Shift+O", Qt::CTRL | Qt::SHIFT | Qt::Key_O, 32860},
  };
  const std::vector<QAction*>& actions = window_->AcceleratorActions();
  // An ASSERT, because the loop below indexes actions by the size of cases.
  ASSERT_EQ(actions.size(), std::size(cases));
  window_->show();
  // A shortcut with window context matches only while its window is the active one, so the window
  // is shown and made active before any key is sent.
  QApplication::setActiveWindow(window_.get());
  std::vector<unsigned> triggered;
  // The commands are collected from the triggered signal, which tells which action the shortcut
  // map chose, whatever the command then does.
  for (QAction* action : actions)
    QObject::connect(action, &QAction::triggered, [&triggered, action] { triggered.push_back(action->data().toUInt()); });
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const KeyCase& test = cases[i];
    EXPECT_EQ(actions[i]->shortcut(), QKeySequence(test.combination)) << test.key;
    EXPECT_EQ(actions[i]->data().toUInt(), test.command) << test.key;
    // Cleared for each key, so that the comparison below demands exactly one trigger from this
    // key. A second action bound to the same keys would be ambiguous and trigger neither.
    triggered.clear();
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(window_.get(), 0, test.combination.key(),
                                             test.combination.keyboardModifiers(), QString(), false, 1))
        << test.key;
    EXPECT_EQ(triggered, std::vector<unsigned>{test.command}) << test.key;
  }
}

struct PromptCase {
  unsigned command;
  const char* prompt;
};

TEST_F(ShellTest, MessagePaneShowsThePromptOfTheHighlightedItem) {
  Start();
  EXPECT_EQ(window_->MessagePane()->text().toStdString(), "Ready");
  // The last case is an item without a prompt: highlighting it must blank the pane, not leave
  // "Ready" or the previous prompt in place.
  const PromptCase cases[] = {
      {32789, "take into account all 7 bands"},
      {32790, "doesn't take into account band 6"},
      {57601, "Open an existing document"},
      {32773, ""},
  };
  for (const PromptCase& test : cases) {
    const std::vector<QAction*> path = window_->MenuPath(test.command);
    ASSERT_EQ(path.size(), 2u) << test.command;
    QMenu* menu = path.front()->menu();
    menu->popup(QPoint(0, 0));
    // Making the action active stands in for moving the pointer onto it. Hiding the menu
    // afterwards must bring "Ready" back, which also gives the next case a known start.
    menu->setActiveAction(path.back());
    EXPECT_EQ(window_->MessagePane()->text().toStdString(), test.prompt) << test.command;
    menu->hide();
    EXPECT_EQ(window_->MessagePane()->text().toStdString(), "Ready") << test.command;
  }
}

TEST_F(ShellTest, StatusBarPanesAndToolBar) {
  Start();
  std::vector<std::string> indicators;
  // Each pane is a label whose object name is its number in decimal, so findChild can reach it
  // without an accessor. On the offscreen platform all three texts are expected at once, whereas
  // the X11 test below expects a pane to be blank while its lock is off.
  for (unsigned id : {59137u, 59138u, 59139u}) {
    const auto* pane = window_->statusBar()->findChild<QLabel*>(QString::number(id));
    ASSERT_NE(pane, nullptr) << id;
    indicators.push_back(pane->text().toStdString());
  }
  EXPECT_EQ(indicators, (std::vector<std::string>{"CAP", "NUM", "SCRL"}));
  QToolBar* toolBar = window_->ToolBar();
  EXPECT_TRUE(toolBar->actions().isEmpty());
  EXPECT_TRUE(toolBar->isMovable());
  EXPECT_EQ(toolBar->allowedAreas(), Qt::AllToolBarAreas);
  EXPECT_EQ(window_->toolBarArea(toolBar), Qt::TopToolBarArea);
}

TEST_F(ShellTest, TitleNamesTheDocument) {
  Start();
  EXPECT_EQ(window_->windowTitle().toStdString(), "Untitled - Zandrel");
}

TEST_F(ShellTest, TitleNamesTheCommandLineFile) {
  // The file is written before Start, so it exists by the time the app handles its command line.
  // The title then shows the file name without the folder.
  WriteFile(folder_ / "scene.dat", {1, 2, 3});
  Start(folder_ / "scene.dat");
  EXPECT_EQ(window_->windowTitle().toStdString(), "scene.dat - Zandrel");
}

TEST_F(ShellTest, ContextMenuAtThePointerOrTheScreenCorner) {
  Start();
  window_->show();
  QtViewWidget* view = window_->ViewWidget();
  const QPointF local(30, 40);
  const QPoint global = view->mapToGlobal(QPoint(30, 40));
  // The release is sent straight to the view without a press before it, so the release alone must
  // open the menu. The event carries local and global positions separately, and the menu's point
  // is expected to be the global one.
  QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &release);
  // The keyboard event carries a real position, (5, 5) in the view, but the expected point is (-1,
  // -1): for a menu called by key the position is ignored.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(view, &key);
  ASSERT_EQ(windowSystem_.popups.size(), 2u);
  EXPECT_EQ(windowSystem_.popups[0].text, "Menu 0");
  EXPECT_EQ(windowSystem_.popups[0].point, (CPoint{global.x(), global.y()}));
  EXPECT_EQ(windowSystem_.popups[1].point, (CPoint{-1, -1}));
}

TEST_F(ShellTest, ViewShowsItsPictureExactlyAndAResizeBlanksIt) {
  Start();
  // Set before the window is shown, so that the view gets exactly this size and the picture
  // matches it when it is filled below.
  window_->SetInitialClientSize({163, 117});
  window_->show();
  QtViewWidget* view = window_->ViewWidget();
  ASSERT_EQ(view->size(), QSize(163, 117));
  ClientPicture& picture = app_.View()->Picture();
  ASSERT_EQ(picture.Width(), 163);
  // The fixed seed gives the same picture on every run, so a failure can be repeated. The mask
  // keeps the top byte zero, leaving the three colour bytes.
  std::mt19937 random(7);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.Put(x, y, random() & 0x00FFFFFF);
  // grab() renders the widget through its own paint code into a pixmap, so the comparison covers
  // the view's painting without needing a screen.
  const ClientPicture shown = ImageToPicture(view->grab().toImage());
  EXPECT_EQ(shown.Width(), 163);
  EXPECT_EQ(shown.Height(), 117);
  EXPECT_TRUE(shown.Pixels() == picture.Pixels());

  // The bars keep their sizes, so the view takes the whole growth: 163 + 20 = 183 and 117 + 10 =
  // 127. The reference picture, taken before the resize, is read again below, so the view must
  // resize its picture in place and not replace it.
  window_->resize(window_->size() + QSize(20, 10));
  EXPECT_EQ(view->size(), QSize(183, 127));
  EXPECT_EQ(picture.Width(), 183);
  EXPECT_EQ(picture.Height(), 127);
  // Every pixel has to be background, so the old content must not be kept in the upper left
  // corner. The cast matches the signed result of std::count.
  EXPECT_EQ(std::count(picture.Pixels().begin(), picture.Pixels().end(), kBackgroundColour),
            static_cast<std::ptrdiff_t>(picture.Pixels().size()));
}

// The wait cursor shows from the drawing's start to its end, but not over a modal window that
// opens meanwhile; the arrow is back at once.
TEST(QtCursor, WaitCursorDuringDrawingsButNotOverModalWindows) {
  QtWindowSystem windowSystem;
  // This test needs the real window system and not the fixture's fake one. The object is local, so
  // it is uninstalled on the last line before it goes out of scope.
  InstallWindowSystem(&windowSystem);
  auto shape = [] { return QApplication::overrideCursor() != nullptr ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
  SetCursor(SystemCursor::Wait);
  EXPECT_EQ(shape(), Qt::WaitCursor);
  // Qt keeps override cursors on a stack. Asking for the wait cursor twice must not push two of
  // them, because the single Arrow call below has to leave no override at all.
  SetCursor(SystemCursor::Wait);
  // Starts as the wrong answer, so the check after the box fails if the timer never ran.
  Qt::CursorShape overTheBox = Qt::WaitCursor;
  // MessageBox blocks, so the look at the cursor is queued first and runs inside the box's own
  // event loop. It must also click the button, or MessageBox would never return.
  QTimer::singleShot(0, [&] {
    overTheBox = shape();
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->buttons().front()->click();
  });
  MessageBox("text", nullptr, MB_OK);
  EXPECT_EQ(overTheBox, Qt::ArrowCursor);
  // Closing the box must bring the wait cursor back, since the drawing that it stands for has not
  // ended.
  EXPECT_EQ(shape(), Qt::WaitCursor);
  SetCursor(SystemCursor::Arrow);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  InstallWindowSystem(nullptr);
}

// Paints the part rect of the picture into a device of the given size and ratio, as the view does
// inside its window: at an offset of whole logical pixels, clipped to the part.
QImage PaintedImage(const ClientPicture& picture, QSize deviceSize, qreal ratio, const QRect& rect, QPoint offset = {}) {
  // The target grows by the offset in device pixels, rounded up, so that the shifted part still
  // fits. With offset (3, 31) and ratio 1.5 that is ceil(4.5) = 5 and ceil(46.5) = 47, so a 163 by
  // 117 device becomes 168 by 164.
  QImage target(deviceSize + QSize(static_cast<int>(std::ceil(offset.x() * ratio)), static_cast<int>(std::ceil(offset.y() * ratio))),
                QImage::Format_RGB32);
  // Black marks what was not painted; the tests expect it outside the part.
  target.fill(Qt::black);
  // Set before the painter is made, so that the painter works in logical pixels and scales them by
  // the ratio itself.
  target.setDevicePixelRatio(ratio);
  {
    // The inner block ends the painter before the image is copied or returned; an image must not
    // be handed on while a painter is active on it.
    QPainter painter(&target);
    // The translation comes before the clip, so rect is clipped in the shifted coordinates, the
    // way a widget inside a window is.
    painter.translate(offset);
    painter.setClipRect(rect);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    PicturePainter().Paint(painter, picture, rect, ratio);
  }
  if (offset.isNull()) return target;
  // copy() counts in device pixels, so it cuts off the same rounded-up margin that was added above
  // and the caller sees the picture's own origin at (0, 0).
  QImage shifted = target.copy(static_cast<int>(std::ceil(offset.x() * ratio)), static_cast<int>(std::ceil(offset.y() * ratio)),
                               deviceSize.width(), deviceSize.height());
  return shifted;
}

TEST(QtPicture, PartBeyondThePictureShowsTheBackground) {
  ClientPicture picture(2, 1);
  picture.Put(0, 0, RGB(1, 2, 3));
  picture.Put(1, 0, RGB(250, 128, 0));
  // The part spans columns 1 and 2 of rows 0 and 1, while the picture has one row of two pixels.
  // So just (1, 0) comes from the picture, and the other three pixels of the part must be white.
  const QImage image = PaintedImage(picture, QSize(3, 2), 1.0, QRect(1, 0, 2, 2));
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << "outside the painted part";
  EXPECT_EQ(image.pixel(1, 0), qRgb(250, 128, 0));
  EXPECT_EQ(image.pixel(2, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(2, 1), qRgb(255, 255, 255));
}

// The image over the picture's memory shows its pixels exactly, one picture pixel to one
// device pixel, whatever the ratio, and also when only a part is painted.
TEST(QtPicture, OnePicturePixelToOneDevicePixelAtEveryRatio) {
  ClientPicture picture(163, 117);
  std::mt19937 random(11);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.Put(x, y, random() & 0x00FFFFFF);
  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    // The logical size is rounded up so that it covers the last device pixels. At ratio 1.5 it is
    // 109 by 78, since 163 / 1.5 is about 108.7; 109 logical pixels reach 163.5 device pixels,
    // enough for all 163.
    const QRect whole(0, 0, static_cast<int>(std::ceil(163 / ratio)), static_cast<int>(std::ceil(117 / ratio)));
    const ClientPicture shown = ImageToPicture(PaintedImage(picture, QSize(163, 117), ratio, whole));
    EXPECT_TRUE(shown.Pixels() == picture.Pixels()) << "ratio " << ratio;
    // A part: the device pixels it covers come from the picture, the others stay as they were.
    const QRect part(10, 20, 30, 7);
    // The offset (3, 31) falls on half device pixels at ratio 1.5, which tests the rounding. There
    // the part covers columns 15 to 59 and rows 30 to 39: row 40 has its centre at 40.5, and 27 *
    // 1.5 = 40.5 is already outside.
    const QImage partly = PaintedImage(picture, QSize(163, 117), ratio, part, QPoint(3, 31));
    for (int y = 0; y < 117; ++y)
      for (int x = 0; x < 163; ++x) {
        // The device pixels whose centres the part (clipped as the window clips it) covers.
        const bool inside = x + 0.5 >= 10 * ratio && x + 0.5 < 40 * ratio && y + 0.5 >= 20 * ratio && y + 0.5 < 27 * ratio;
        // A picture pixel keeps red in its lowest byte, while qRgb takes red first, so the bytes
        // are taken apart. For example, 0x00030201 is red 1, green 2, blue 3. The top byte is zero
        // here, so blue needs no mask.
        const QRgb expected = inside ? qRgb(picture.At(x, y) & 0xFF, picture.At(x, y) >> 8 & 0xFF, picture.At(x, y) >> 16)
                                     : qRgb(0, 0, 0);
        ASSERT_EQ(partly.pixel(x, y), expected) << "ratio " << ratio << " at " << x << ", " << y;
      }
  }
}

// What a handler writes into the picture is what the view repaints, and only that.
TEST(QtPicture, ChangesAreTheBoundsOfWhatWasWritten) {
  ClientPicture picture(50, 40);
  EXPECT_EQ(picture.TakeChanged(), (CRect{0, 0, 50, 40})) << "a new picture shows whole";
  // Taking the changes also resets them, so a second call with no write between finds nothing.
  EXPECT_TRUE(picture.TakeChanged().IsEmpty());
  // Right and bottom edges are exclusive: the point alone is {7, 9, 8, 10}. Joined with the filled
  // {20, 5, 30, 6} it gives {7, 5, 30, 10}, one rectangle that also spans pixels nobody wrote.
  picture.Put(7, 9, 0);
  picture.Fill({20, 5, 30, 6}, 0);
  EXPECT_EQ(picture.TakeChanged(), (CRect{7, 5, 30, 10}));
  picture.Fill({60, 60, 70, 70}, 0);
  EXPECT_TRUE(picture.TakeChanged().IsEmpty()) << "a fill outside the picture changes nothing";
  // Row hands out a pointer, so the picture cannot see which pixel is written through it. The
  // whole row counts as changed, although column 4 alone is touched.
  picture.Row(33)[4] = 0;
  EXPECT_EQ(picture.TakeChanged(), (CRect{0, 33, 50, 34}));
  // A picture drawn over the whole client area writes its rows through one pointer.
  picture.Rows()[39 * 50 + 3] = 0;
  EXPECT_EQ(picture.TakeChanged(), (CRect{0, 0, 50, 40}));
}

// Runs action on the top modal widget once one shows (five seconds at most).
void WhenModalShows(std::function<void(QWidget*)> action) {
  // Call this before the code that opens the modal window, as that code blocks; the timer then
  // fires inside its event loop. If no modal widget shows up, the action is dropped without a
  // failure, so callers must check that it ran.
  auto* timer = new QTimer;
  // The lambda captures by value and its copies are const, so the count lives behind a shared
  // pointer. With a 5 ms timer, 1000 tries make the five seconds.
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal == nullptr || !modal->isVisible()) && ++*tries < 1000) return;
    // Stopped before the action runs, so that an event loop started by the action cannot enter
    // this handler again. The timer is deleted later because its own signal is still being
    // delivered.
    timer->stop();
    timer->deleteLater();
    if (modal != nullptr) action(modal);
  });
  timer->start(5);
}

// One chooser serves every choice: titled as the program asks, wide enough for the columns
// of its detail view, in the folder it is given, and handing back the name it was handed.
TEST(QtFileChooserTest, OneChooserTitledSizedAndInItsFolder) {
  TempFolder folder;
  IsolateEnvironment(folder);
  std::filesystem::create_directories(folder.Path() / "scene");
  WriteFile(folder / "scene/band.raw", {1, 2, 3});
  QtWindowSystem windowSystem;
  InstallWindowSystem(&windowSystem);
  std::vector<QWidget*> choosers;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const std::string title = "Open band " + std::to_string(k) + " of 7";
    // Queued before RunTitledFileChooser blocks. Capturing by reference works because the chooser
    // is answered, and the call returns, within the same turn of the loop.
    WhenModalShows([&](QWidget* modal) {
      auto* chooser = dynamic_cast<QtFileChooser*>(modal);
      ASSERT_NE(chooser, nullptr);
      choosers.push_back(chooser);
      EXPECT_EQ(chooser->windowTitle().toStdString(), title);
      // QFileInfo compares the places and not the spelling, so a temporary folder reached through
      // a symbolic link still counts as equal.
      EXPECT_EQ(QFileInfo(chooser->directory().absolutePath()), QFileInfo(QString::fromStdString(folder / "scene")));
      // "treeView" is the object name that QFileDialog's own widgets give the detail view. It can
      // be found only in Qt's dialog, not in a native one.
      const auto* view = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
      ASSERT_NE(view, nullptr);
      EXPECT_TRUE(view->isVisible()) << "the detail view";
      const QHeaderView* header = view->header();
      ASSERT_GE(header->count(), 4);
      for (int section = 0; section < header->count(); ++section) {
        // The right edge of each column must lie inside the viewport, so no column needs scrolling
        // to be seen. The next check keeps the columns from fitting merely by being squeezed below
        // their size hints.
        EXPECT_LE(header->sectionViewportPosition(section) + header->sectionSize(section), header->viewport()->width())
            << "column " << header->model()->headerData(section, Qt::Horizontal).toString().toStdString();
        EXPECT_GE(header->sectionSize(section), header->sectionSizeHint(section));
      }
      // The bare name is enough: the chooser resolves it against its folder, and the result
      // checked below is the full path. Accepting also ends the blocking call.
      chooser->AcceptName("band.raw");
    });
    const std::optional<std::string> chosen = windowSystem.RunTitledFileChooser(FileChooserMode::Open, folder / "scene", title);
    EXPECT_EQ(chosen, std::optional<std::string>(folder / "scene/band.raw"));
  }
  // Guards the indexing below and proves that the action ran in all three rounds. The equal
  // pointers then show that one dialog object is reused.
  ASSERT_EQ(choosers.size(), 3u);
  EXPECT_EQ(choosers[0], choosers[1]);
  EXPECT_EQ(choosers[1], choosers[2]);
  InstallWindowSystem(nullptr);
}

// File Open titles each of its seven choosers with the band it is for.
class TitleRecordingWindowSystem : public FakeWindowSystem {
 public:
  // Each call gets the same answer, so File Open goes on from one band to the next instead of
  // stopping as it would at a cancelled chooser.
  std::optional<std::string> RunTitledFileChooser(FileChooserMode, const std::string&, const std::string& title) override {
    titles.push_back(title);
    return file;
  }
  std::string file;
  std::vector<std::string> titles;
};

TEST(QtFileChooserTest, FileOpenTitlesEachChoiceWithItsBand) {
  TempFolder folder;
  IsolateEnvironment(folder);
  WriteFile(folder / "band.raw", {1, 2, 3});
  TitleRecordingWindowSystem windowSystem;
  windowSystem.file = folder / "band.raw";
  CZandrelApp app;
  ASSERT_TRUE(app.InitInstance());
  // The command is sent to the frame directly; no QtMainWindow is needed. The same file is given
  // for all seven bands, and each band must still be asked for.
  app.MainFrame()->OnCmdMsg(ID_FILE_OPEN, CommandAction::Run);
  std::vector<std::string> expected;
  for (int k = 1; k <= 7; ++k) expected.push_back("Open band " + std::to_string(k) + " of 7");
  EXPECT_EQ(windowSystem.titles, expected);
}

#if ZANDREL_WITH_XKB
// Runs the event loop until done() holds, five seconds at most; gives done().
bool ProcessEventsUntil(const std::function<bool()>& done) {
  // processEvents returns early when nothing is pending, so the sleep paces the loop: 500 turns of
  // 10 ms. done() is asked once more at the end, because the last turn's events may have fulfilled
  // it.
  for (int i = 0; i < 500 && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ::usleep(10000);
  }
  return done();
}

// The Scroll_Lock key locks Mod3 while this lives, as a desktop that uses the key sets it up:
// the keymap that Xvfb starts with gives the key no modifier, so it would light nothing.
class ScrollLockModifier {
 public:
  // Finds the key's code, saves the modifier mapping and installs a widened one. Each early return
  // leaves original_ empty, which makes Ready() false and keeps the destructor from sending
  // anything.
  explicit ScrollLockModifier(xcb_connection_t* connection) : connection_(connection) {
    constexpr xcb_keysym_t kScrollLock = 0xff14;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* keys = xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    if (keys == nullptr) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keys);
    // The keysyms form one flat table with a fixed number per key code, so dividing the index
    // gives the key. With codes from 8 and 7 keysyms each, index 500 belongs to 8 + 71 = 79. Zero
    // can mean "not found", as X key codes start at 8.
    for (int i = 0; i < count * keys->keysyms_per_keycode && keycode_ == 0; ++i)
      if (syms[i] == kScrollLock) keycode_ = static_cast<xcb_keycode_t>(setup->min_keycode + i / keys->keysyms_per_keycode);
    std::free(keys);
    auto* map = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (map == nullptr || keycode_ == 0) {
      std::free(map);
      return;
    }
    perModifier_ = map->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
    // The codes lie inside the reply, so they are copied before it is freed. The table has eight
    // modifiers with perModifier_ codes each.
    original_.assign(codes, codes + 8 * perModifier_);
    std::free(map);
    // One more key per modifier: Scroll_Lock's, on Mod3 (the sixth modifier) only.
    std::vector<xcb_keycode_t> widened(8 * (perModifier_ + 1), 0);
    // The rows get longer, so each code moves to a new index. With 4 codes per modifier, Mod3's
    // row moves from 20..23 to 25..28, and the new key goes to 5 * 5 + 4 = 29. Zeros are unused
    // places.
    for (int modifier = 0; modifier < 8; ++modifier)
      for (int i = 0; i < perModifier_; ++i) widened[modifier * (perModifier_ + 1) + i] = original_[modifier * perModifier_ + i];
    widened[5 * (perModifier_ + 1) + perModifier_] = keycode_;
    Set(perModifier_ + 1, widened);
  }
  ~ScrollLockModifier() {
    // The mapping belongs to the X server and not to this connection, so it would outlive the
    // process if it were not put back.
    if (!original_.empty()) Set(perModifier_, original_);
  }
  bool Ready() const { return !original_.empty(); }

 private:
  void Set(int perModifier, const std::vector<xcb_keycode_t>& codes) {
    // codes must hold eight times perModifier entries. Waiting for the reply means that the server
    // has dealt with the request before a key is pressed; the reply is allocated by xcb and freed
    // here.
    std::free(xcb_set_modifier_mapping_reply(connection_,
                                             xcb_set_modifier_mapping(connection_, static_cast<std::uint8_t>(perModifier), codes.data()),
                                             nullptr));
  }

  // Borrowed from Qt's X11 interface, so this object must be destroyed while the application still
  // runs.
  xcb_connection_t* connection_;
  xcb_keycode_t keycode_ = 0;
  int perModifier_ = 0;
  std::vector<xcb_keycode_t> original_;
};

// The registration runs during static initialisation, and the variable exists just to hold its
// result. The body needs the xcb platform while the test process has an offscreen application, so
// it runs in a child process that the test below starts.
[[maybe_unused]] const bool kLockIndicators = RegisterChildTest("LockIndicators", [] {
  TempFolder folder;
  IsolateEnvironment(folder);
  FakeWindowSystem windowSystem;
  CZandrelApp app;
  ASSERT_TRUE(app.InitInstance());
  QtMainWindow window(app);
  window.show();
  ASSERT_NE(window.LockIndicators(), nullptr);
  ASSERT_TRUE(window.LockIndicators()->Following()) << "the X11 platform tells the lock states";
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  const ScrollLockModifier scrollLock(x11->connection());
  ASSERT_TRUE(scrollLock.Ready());
  auto text = [&](unsigned pane) { return window.statusBar()->findChild<QLabel*>(QString::number(pane))->text(); };
  // xdotool sends a press and a release through the X server, so the lock changes as it would for
  // a real key. False means that the command did not succeed.
  auto press = [](const char* key) { return std::system((std::string("xdotool key ") + key).c_str()) == 0; };
  struct LockCase {
    const char* key;
    unsigned pane;
    const char* text;
  };
  const LockCase cases[] = {{"Caps_Lock", 59137, "CAP"}, {"Num_Lock", 59138, "NUM"}, {"Scroll_Lock", 59139, "SCRL"}};
  // A lock left on by someone else is turned off first.
  for (const LockCase& c : cases) {
    if (!text(c.pane).isEmpty() && press(c.key)) ProcessEventsUntil([&] { return text(c.pane).isEmpty(); });
  }
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.key);
    // Measured while the pane is blank and compared again after the text has come and gone.
    const int width = window.statusBar()->findChild<QLabel*>(QString::number(c.pane))->width();
    ASSERT_TRUE(press(c.key)) << "xdotool";
    // The lock state reaches the window through X events, so the text is waited for instead of
    // read at once.
    EXPECT_TRUE(ProcessEventsUntil([&] { return text(c.pane) == c.text; })) << "shown while the lock is on";
    for (const LockCase& other : cases) {
      if (other.pane == c.pane) continue;
      EXPECT_TRUE(text(other.pane).isEmpty()) << other.text;
    }
    // The second press turns the lock off again. The next case depends on it, as it expects the
    // other panes to be blank.
    ASSERT_TRUE(press(c.key));
    EXPECT_TRUE(ProcessEventsUntil([&] { return text(c.pane).isEmpty(); })) << "hidden once it is off";
    EXPECT_EQ(window.statusBar()->findChild<QLabel*>(QString::number(c.pane))->width(), width) << "the pane keeps its width";
  }
});

TEST(LockIndicators, ShowOnlyWhileTheirLockIsOn) {
  // The child's assertions reach this process as its exit status; its output is added to the
  // failure message, since the details appear nowhere else in this test.
  const ChildRun run = RunChildTest("LockIndicators", "xcb");
  EXPECT_EQ(run.exitStatus, 0) << run.output;
}
#endif

}  // namespace
}  // namespace zandrel::testing
