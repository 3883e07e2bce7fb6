// The dialogs as real Qt widgets, on the offscreen platform: geometry from dialog units, the
// values shown on opening, answers typed into the widgets, a refusal, Esc and the close box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWindow>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <sstream>
#include <cstdlib>

#include "dialogs/c_insert_n.h"
#include "dialogs/choose_channel_dlg.h"
#include "dialogs/color_channels.h"
#include "dialogs/slice_num_dlg.h"
#include "dialogs/slice_size_val_dlg.h"
#include "platform/qt/qt_dialog.h"
#include "platform/resources.h"
#include "platform/session.h"
#include "platform/window_system.h"
#include "tests/qt/window_test_support.h"
#include "tests/qt/child_process.h"

namespace zandrel {
namespace {

using testing::WhenModal;

// Runs dialogs as real Qt dialogs and shows their refusals, recording each.
class QtDialogWindowSystem : public WindowSystem {
 public:
  // Installs itself on construction and uninstalls on destruction, so an instance has to outlive
  // each dialog run through it. The fixture holds one as a member; the child-process test makes
  // its own.
  QtDialogWindowSystem() { InstallWindowSystem(this); }
  ~QtDialogWindowSystem() override { InstallWindowSystem(nullptr); }

  std::optional<std::string> RunFileChooser(FileChooserMode, const std::string&) override { return std::nullopt; }
  int RunDialog(CDialog& dialog) override { return RunQtDialog(dialog, nullptr); }
  void ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) override {
    // The message goes into the list before the warning box opens, so the record is complete
    // however the box is closed.
    refusals.push_back(message);
    ShowQtValidationFailure(dialog, message, controlId);
  }
  int ShowMessageBox(const MessageBoxRequest&) override { return IDOK; }
  void SetCursor(SystemCursor) override {}
  unsigned TrackPopupMenu(const MenuItem&, CPoint) override { return 0; }
  bool PrintPicture(const std::string&, const ClientPicture&) override { return false; }

  std::vector<std::string> refusals;
};

// The returned predicate holds its own copy of id, because WhenModal calls it later, once a dialog
// is already running.
std::function<bool(QWidget*)> IsDialog(int id) {
  return [id](QWidget* widget) { return QtDialogTemplateId(widget) == id; };
}

// The cast gives null when the control is not a line edit, so a wrong id shows up as a null
// pointer.
QLineEdit* Edit(QWidget* dialog, int id) { return qobject_cast<QLineEdit*>(QtDialogControl(dialog, id)); }
// QAbstractButton is the common base of push buttons and radio buttons, so one helper reaches both
// OK and the radio groups.
QAbstractButton* Button(QWidget* dialog, int id) { return qobject_cast<QAbstractButton*>(QtDialogControl(dialog, id)); }

// Builds dialog id with its initial values, runs it, and describes its members afterwards.
std::string RunDialogById(int id, int& result) {
  std::ostringstream members;
  // DoModal blocks until the dialog closes, so callers arm WhenModal first. The members are read
  // after that, which makes a cancelled dialog report its initial values. An id without a case
  // leaves result untouched and gives an empty string.
  switch (id) {
    case 132: {
      choose_channel_dlg dialog;
      result = dialog.DoModal();
      // The value is the zero-based position in the radio group 1001 to 1007, or -1 when none is
      // chosen: button 1003 gives 2.
      members << "m_channel=" << dialog.m_channel;
      break;
    }
    case 133: {
      Slice_Size_Val_Dlg dialog;
      result = dialog.DoModal();
      // The boxes are in the opposite order to this text: box 1000 fills m_sliceSize and box 1001
      // fills m_sliceValue. Answers 0 and 256 therefore read back as m_sliceValue=256
      // m_sliceSize=0.
      members << "m_sliceValue=" << dialog.m_sliceValue << " m_sliceSize=" << dialog.m_sliceSize;
      break;
    }
    case 134: {
      Slice_Num_Dlg dialog;
      result = dialog.DoModal();
      members << "m_sliceCount=" << dialog.m_sliceCount;
      break;
    }
    case 136: {
      C_Insert_n dialog;
      result = dialog.DoModal();
      members << "m_n=" << dialog.m_n;
      break;
    }
    case 138: {
      Color_Channels dialog;
      result = dialog.DoModal();
      // Each colour is a zero-based position in its own group, the groups starting at 1002, 1009
      // and 1016. Buttons 1004, 1015 and 1016 give 2, 6 and 0.
      members << "m_red=" << dialog.m_red << " m_green=" << dialog.m_green << " m_blue=" << dialog.m_blue;
      break;
    }
  }
  return members.str();
}

class QtDialogTest : public ::testing::Test {
 protected:
  QtDialogWindowSystem windowSystem;
};

TEST_F(QtDialogTest, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
  bool checked = false;
  WhenModal(IsDialog(136), [&](QWidget* dialog) {
    const QFont font = dialog->font();
    EXPECT_EQ(font.pointSize(), 8);
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Average letter width over the 52 letters, rounded to the nearest pixel in integers: a total
    // of 338 gives 13, then 14 / 2 = 7, where the exact average is 6.5.
    const int averageWidth = (letters / 26 + 1) / 2;
    const int height = metrics.height();
    // With a width of 0 the expected rectangle would collapse, and the geometry checks below would
    // mean nothing.
    ASSERT_GT(averageWidth, 0);
    // Edit box 1000 at 54, 7, 44 x 14 dialog units; the dialog 167 x 28.
    EXPECT_EQ(Edit(dialog, 1000)->geometry(),
              QRect(54 * averageWidth / 4, 7 * height / 8, 44 * averageWidth / 4, 14 * height / 8));
    // A horizontal unit is a quarter of the average width and a vertical one an eighth of the font
    // height, each cut down to whole pixels. With width 6 and height 13 the dialog is 1002 / 4 =
    // 250 by 364 / 8 = 45 pixels.
    EXPECT_EQ(dialog->size(), QSize(167 * averageWidth / 4, 28 * height / 8));
    EXPECT_EQ(dialog->windowTitle(), "Dialog");
    // The n box opens showing 0, and OK is the default button.
    EXPECT_EQ(Edit(dialog, 1000)->text(), "0");
    auto* ok = qobject_cast<QPushButton*>(Button(dialog, IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), "OK");
    // Set after the last check, so the test also fails if the callback never ran or a failed
    // ASSERT returned from it early.
    checked = true;
    dialog->close();
  });
  int result = 0;
  EXPECT_EQ(RunDialogById(136, result), "m_n=0");
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(checked);
}

// One answer to play and what must come of it: the dialog's result, and its members in the wording
// of RunDialogById.
struct AnswerCase {
  const char* name;
  DialogAnswer answer;
  int result;
  std::string members;
};

TEST_F(QtDialogTest, AnswersTypedIntoTheWidgets) {
  const AnswerCase cases[] = {
      {"band three", {132, {}, {1003}, true}, IDOK, "m_channel=2"},
      {"band none", {132, {}, {}, true}, IDOK, "m_channel=-1"},
      {"band cancelled", {132, {}, {1005}, false}, IDCANCEL, "m_channel=-1"},
      {"n 2.5", {136, {{1000, "2.5"}}, {}, true}, IDOK, "m_n=2.5"},
      {"n -1", {136, {{1000, "-1"}}, {}, true}, IDOK, "m_n=-1"},
      {"slice 0 256", {133, {{1000, "0"}, {1001, "256"}}, {}, true}, IDOK, "m_sliceValue=256 m_sliceSize=0"},
      {"slices 255", {134, {{1000, "255"}}, {}, true}, IDOK, "m_sliceCount=255"},
      {"channels 3 7 1", {138, {}, {1004, 1015, 1016}, true}, IDOK, "m_red=2 m_green=6 m_blue=0"},
      {"channels cancelled", {138, {}, {1004}, false}, IDCANCEL, "m_red=0 m_green=0 m_blue=0"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Capturing c by reference works because the callback runs inside the DoModal call below,
    // within the same loop pass.
    WhenModal(IsDialog(c.answer.dialogId), [&](QWidget* dialog) { ApplyDialogAnswer(dialog, c.answer); });
    int result = 0;
    EXPECT_EQ(RunDialogById(c.answer.dialogId, result), c.members);
    EXPECT_EQ(result, c.result);
  }
  // The fixture is new for each test, so an empty list means that no answer above was refused,
  // including the limits 0, 255 and 256 and the negative n.
  EXPECT_TRUE(windowSystem.refusals.empty());
}

TEST_F(QtDialogTest, RadioGroupsStartEmptyOrAtTheirMemberAndStayApart) {
  WhenModal(IsDialog(138), [](QWidget* dialog) {
    // These are the first buttons of the three groups, matching members that start at 0.
    for (int id : {1002, 1009, 1016}) EXPECT_TRUE(Button(dialog, id)->isChecked()) << id;
    // Button 1008 is the seventh of the red group and 1010 the second of the green one, hence 6
    // and 1 below. Blue is left alone to show that a click in one group does not clear another.
    Button(dialog, 1008)->click();
    Button(dialog, 1010)->click();
    EXPECT_TRUE(Button(dialog, 1008)->isChecked());
    EXPECT_FALSE(Button(dialog, 1002)->isChecked());
    EXPECT_TRUE(Button(dialog, 1010)->isChecked());
    EXPECT_TRUE(Button(dialog, 1016)->isChecked());
    Button(dialog, IDOK)->click();
  });
  int result = 0;
  EXPECT_EQ(RunDialogById(138, result), "m_red=6 m_green=1 m_blue=0");

  WhenModal(IsDialog(132), [](QWidget* dialog) {
    for (int id = 1001; id <= 1007; ++id) EXPECT_FALSE(Button(dialog, id)->isChecked()) << id;
    Button(dialog, IDOK)->click();
  });
  // Cancelling also leaves -1, so the result has to be checked as well to show that OK was
  // accepted with nothing chosen.
  EXPECT_EQ(RunDialogById(132, result), "m_channel=-1");
  EXPECT_EQ(result, IDOK);
}

TEST_F(QtDialogTest, RefusalShowsAWarningAndKeepsTheDialogOpen) {
  WhenModal(IsDialog(134), [&](QWidget* dialog) {
    QLineEdit* edit = Edit(dialog, 1000);
    edit->setText("0");
    std::string warning;
    // Armed before OK is clicked, because that click does not return until the warning box has
    // been closed, and this callback is what closes it.
    WhenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
              [&](QWidget* box) {
                EXPECT_EQ(qobject_cast<QMessageBox*>(box)->icon(), QMessageBox::Warning);
                warning = qobject_cast<QMessageBox*>(box)->text().toStdString();
                qobject_cast<QMessageBox*>(box)->accept();
              });
    Button(dialog, IDOK)->click();
    EXPECT_EQ(warning, "Please enter an integer between 1 and 255.");
    EXPECT_TRUE(dialog->isVisible());
    // The refused box gets the focus back with its text selected, so the next typing replaces the
    // bad entry.
    EXPECT_EQ(dialog->focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), "0");
    edit->setText("12");
    Button(dialog, IDOK)->click();
  });
  int result = 0;
  EXPECT_EQ(RunDialogById(134, result), "m_sliceCount=12");
  EXPECT_EQ(result, IDOK);
  // Exactly one refusal: the second OK, with 12, passes.
  EXPECT_EQ(windowSystem.refusals, std::vector<std::string>{"Please enter an integer between 1 and 255."});
}

struct CloseCase {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing.
  void (*close)(QWidget* dialog);
};

TEST_F(QtDialogTest, EscAndTheCloseBoxCancel) {
  const CloseCase cases[] = {
      {"Esc",
       [](QWidget* dialog) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(dialog, &escape);
       }},
      {"close box", [](QWidget* dialog) { dialog->close(); }},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    WhenModal(IsDialog(132), [&](QWidget* dialog) {
      // A choice is made first so that a cancel which still stored it would show: button 1004
      // would give m_channel=3, not -1.
      Button(dialog, 1004)->click();
      c.close(dialog);
    });
    int result = 0;
    EXPECT_EQ(RunDialogById(132, result), "m_channel=-1");
    EXPECT_EQ(result, IDCANCEL);
  }
}

// The dialogs that ask for a value open with the focus in their first edit box and its text
// selected: what the user types at once replaces it, and Enter takes it.
TEST_F(QtDialogTest, EditBoxDialogsOpenWithTheFirstBoxFocusedAndSelected) {
  struct FocusCase {
    int id;
    int firstEdit;
    std::string members;  // after typing 7 and Enter
  };
  const FocusCase cases[] = {
      {133, 1000, "m_sliceValue=0 m_sliceSize=7"},
      {134, 1000, "m_sliceCount=7"},
      {136, 1000, "m_n=7"},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.id);
    WhenModal(IsDialog(c.id), [&](QWidget* dialog) {
      QLineEdit* edit = Edit(dialog, c.firstEdit);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(dialog->focusWidget(), edit);
      // The selection is what lets the 7 replace the 0; with the cursor merely placed in the box,
      // the text would become 07 or 70.
      EXPECT_EQ(edit->selectedText(), "0");
      QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
      QCoreApplication::sendEvent(edit, &seven);
      EXPECT_EQ(edit->text(), "7");
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      // The line edit does not consume Enter, so Qt passes the key on to the dialog, which presses
      // its default button.
      QCoreApplication::sendEvent(edit, &enter);
    });
    int result = 0;
    EXPECT_EQ(RunDialogById(c.id, result), c.members);
    EXPECT_EQ(result, IDOK);
  }
}

// Every static text of a dialog shows whole on one line in its box, beside its neighbours, and
// so does every radio button's text. Checked at the scale of the process (see the test below).
void ExpectTextsFit(QWidget* dialog, const DialogTemplate& dialogTemplate) {
  const QFontMetrics metrics(dialog->font());
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_FALSE(label->wordWrap());
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_LE(metrics.height(), label->contentsRect().height());
    for (QWidget* other : dialog->findChildren<QWidget*>()) {
      // Geometry is relative to the parent, so only direct children of the dialog can be compared
      // with the label. Group boxes are skipped because they may enclose labels.
      if (other == label || other->parentWidget() != dialog || qobject_cast<QGroupBox*>(other) != nullptr) continue;
      EXPECT_FALSE(label->geometry().intersects(other->geometry())) << "overlaps a control";
    }
  }
  for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
    SCOPED_TRACE(radio->text().toStdString());
    // The size hint covers the round indicator and the spacing as well as the text, so it is a
    // stricter measure than the text width.
    EXPECT_LE(radio->sizeHint().width(), radio->width());
  }
  EXPECT_EQ(QtDialogTemplateId(dialog), dialogTemplate.id);
}

// The initializer registers the body under a name during static initialization; the bool itself is
// never read. The body runs in a child process because Qt takes QT_SCALE_FACTOR when the
// application starts, too late to change in this one.
[[maybe_unused]] const bool kDialogTextsFit = testing::RegisterChildTest("DialogTextsFit", [] {
  QtDialogWindowSystem windowSystem;
  // The variable must be set, as the parent test does for each child it starts.
  const double scale = std::atof(std::getenv("QT_SCALE_FACTOR"));
  for (const int id : {132, 133, 134, 136, 138}) {
    SCOPED_TRACE(id);
    bool checked = false;
    WhenModal(IsDialog(id), [&](QWidget* dialog) {
      // The dialog is scaled as every window of the program.
      EXPECT_DOUBLE_EQ(dialog->devicePixelRatioF(), scale);
      ExpectTextsFit(dialog, *FindDialogTemplate(id));
      checked = true;
      dialog->close();
    });
    int result = 0;
    RunDialogById(id, result);
    EXPECT_TRUE(checked);
  }
  // Menus are scaled the same way.
  QMenu menu;
  menu.addAction(QStringLiteral("Show Pic no1"));
  // Unlike exec, popup returns at once; processing the events afterwards lets the menu be shown
  // before its ratio is read.
  menu.popup(QPoint(0, 0));
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(menu.devicePixelRatioF(), scale);
  // The 0.0 makes a menu without a native window fail the comparison instead of dereferencing
  // null.
  EXPECT_DOUBLE_EQ(menu.windowHandle() != nullptr ? menu.windowHandle()->devicePixelRatio() : 0.0, scale);
  menu.hide();
});

TEST(DialogTexts, FitTheirBoxesAtEveryScale) {
  for (const char* scale : {"1", "1.5", "2"}) {
    // Each scale gets a fresh process. The child's output goes into the failure message, since its
    // own checks are otherwise seen here just as an exit status.
    const testing::ChildRun run = testing::RunChildTest("DialogTextsFit", "xcb", {{"QT_SCALE_FACTOR", scale}});
    EXPECT_EQ(run.exitStatus, 0) << "at scale " << scale << ":\n" << run.output;
  }
}

}  // namespace
}  // namespace zandrel
