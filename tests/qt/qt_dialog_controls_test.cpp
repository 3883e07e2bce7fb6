// List boxes and combo boxes as real Qt widgets, in the test process's offscreen application:
// the rows in aligned columns, the combo's entries and its text, what the user types or
// chooses read back, Enter, Esc, a refusal that keeps the dialog open, and the replay's answers
// typed into the combo.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_modal_answers.h"
#include "platform/session.h"
#include "platform/window_system.h"
#include "tests/qt/window_test_support.h"
#include "tests/support/list_combo_dialog.h"

namespace zandrel::testing {
namespace {

// Runs dialogs as real Qt dialogs; a refusal is a warning box, told to the replay when there is
// one, as the window's own window system does.
class QtDialogWindowSystem : public WindowSystem {
 public:
  QtDialogWindowSystem() { InstallWindowSystem(this); }
  ~QtDialogWindowSystem() override { InstallWindowSystem(nullptr); }

  std::optional<std::string> RunFileChooser(FileChooserMode, const std::string&) override { return std::nullopt; }
  int RunDialog(CDialog& dialog) override { return RunQtDialog(dialog, nullptr); }
  void ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) override {
    refusals.push_back(message);
    if (replay != nullptr) replay->ValidationBoxOpening();
    ShowQtValidationFailure(dialog, message, controlId);
    if (replay != nullptr) replay->ValidationBoxClosed();
  }
  int ShowMessageBox(const MessageBoxRequest&) override { return IDOK; }
  void SetCursor(SystemCursor) override {}
  unsigned TrackPopupMenu(const MenuItem&, CPoint) override { return 0; }
  bool PrintPicture(const std::string&, const ClientPicture&) override { return false; }

  std::vector<std::string> refusals;
  QtModalAnswers* replay = nullptr;
};

bool IsOurDialog(QWidget* widget) { return QtDialogTemplateId(widget) == kListComboDialog; }
bool IsMessageBox(QWidget* widget) { return qobject_cast<QMessageBox*>(widget) != nullptr; }

QTreeWidget* List(QWidget* dialog) { return qobject_cast<QTreeWidget*>(QtDialogControl(dialog, kRowsList)); }
QComboBox* Combo(QWidget* dialog) { return qobject_cast<QComboBox*>(QtDialogControl(dialog, kFileCombo)); }
QLineEdit* PlaneEdit(QWidget* dialog) { return qobject_cast<QLineEdit*>(QtDialogControl(dialog, kPlaneEdit)); }
void PressOk(QWidget* dialog) { qobject_cast<QPushButton*>(QtDialogControl(dialog, IDOK))->click(); }

void SendKey(QWidget* target, Qt::Key key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

void TypeText(QWidget* target, const QString& text) {
  for (const QChar c : text) SendKey(target, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
}

class QtDialogControlsTest : public ::testing::Test {
 protected:
  QtDialogWindowSystem windowSystem;
};

TEST_F(QtDialogControlsTest, ListShowsTheRowsInAlignedColumns) {
  bool checked = false;
  WhenModal(IsOurDialog, [&](QWidget* dialog) {
    QTreeWidget* list = List(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isHeaderHidden());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // As many columns as the row with most fields, each field in its own column.
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(kRows.size()));
    EXPECT_EQ(list->columnCount(), 4);
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      SCOPED_TRACE(kRows[row]);
      const QStringList fields = QString::fromStdString(kRows[row]).split(QLatin1Char('\t'));
      QTreeWidgetItem* item = list->topLevelItem(row);
      for (int column = 0; column < list->columnCount(); ++column) {
        const QString expected = column < fields.size() ? fields[column] : QString();
        EXPECT_EQ(item->text(column).toStdString(), expected.toStdString()) << column;
        // Each column is wide enough for its fields.
        EXPECT_GE(list->columnWidth(column), metrics.horizontalAdvance(expected)) << column;
      }
    }
    // The columns lie side by side: a field starts where its column does in every row.
    for (int column = 1; column < list->columnCount(); ++column)
      EXPECT_EQ(list->header()->sectionPosition(column),
                list->header()->sectionPosition(column - 1) + list->columnWidth(column - 1));
    checked = true;
    PressOk(dialog);
  });
  ListComboDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(checked);
  // Read back from the widget as the dialog set them, empty last fields included.
  EXPECT_EQ(dialog.rowsAtOk, kRows);
}

TEST_F(QtDialogControlsTest, ComboIsEditableWithTheDialogsEntriesAndOpensFocusedOnItsText) {
  bool checked = false;
  WhenModal(IsOurDialog, [&](QWidget* dialog) {
    QComboBox* combo = Combo(dialog);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    ASSERT_EQ(combo->count(), static_cast<int>(kSuggestions.size()));
    for (int i = 0; i < combo->count(); ++i) EXPECT_EQ(combo->itemText(i).toStdString(), kSuggestions[i]);
    // The member's text, not the first entry; the first text box of the dialog has the focus
    // (the combo's, which hands its keys to its line edit).
    EXPECT_EQ(combo->currentText().toStdString(), "start.tif");
    EXPECT_EQ(combo->lineEdit()->text().toStdString(), "start.tif");
    EXPECT_EQ(dialog->focusWidget(), combo);
    EXPECT_EQ(combo->lineEdit()->selectedText().toStdString(), "start.tif");
    EXPECT_EQ(PlaneEdit(dialog)->text().toStdString(), "1");
    checked = true;
    dialog->close();
  });
  ListComboDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(checked);
  EXPECT_EQ(dialog.m_file, "start.tif");
}

struct UserCase {
  const char* name;
  std::function<void(QWidget* dialog)> act;
  int result;
  std::string file;
  int plane;
};

TEST_F(QtDialogControlsTest, WhatTheUserTypesOrChoosesIsTheValue) {
  const UserCase cases[] = {
      {"typed over the selected text, Enter",
       [](QWidget* dialog) {
         QLineEdit* edit = Combo(dialog)->lineEdit();
         TypeText(edit, "typed.tif");
         EXPECT_EQ(edit->text().toStdString(), "typed.tif");
         // Enter takes the text as it is and presses the default button; nothing is added.
         SendKey(edit, Qt::Key_Return);
         EXPECT_EQ(Combo(dialog)->count(), static_cast<int>(kSuggestions.size()));
       },
       IDOK, "typed.tif", 1},
      {"an entry chosen from the list",
       [](QWidget* dialog) {
         Combo(dialog)->setCurrentIndex(2);
         EXPECT_EQ(Combo(dialog)->lineEdit()->text().toStdString(), kSuggestions[2]);
         PressOk(dialog);
       },
       IDOK, kSuggestions[2], 1},
      {"a prefix of an entry stays a prefix",
       [](QWidget* dialog) {
         QLineEdit* edit = Combo(dialog)->lineEdit();
         edit->clear();
         TypeText(edit, "scene_B");
         EXPECT_EQ(edit->text().toStdString(), "scene_B");
         PressOk(dialog);
       },
       IDOK, "scene_B", 1},
      {"answer typed by the replay",
       [](QWidget* dialog) {
         DialogAnswer answer{kListComboDialog, {{kFileCombo, "from script.tif"}, {kPlaneEdit, "4"}}, {}, true};
         ApplyDialogAnswer(dialog, answer);
       },
       IDOK, "from script.tif", 4},
      {"Esc",
       [](QWidget* dialog) {
         Combo(dialog)->lineEdit()->setText("dropped.tif");
         SendKey(dialog, Qt::Key_Escape);
       },
       IDCANCEL, "start.tif", 1},
      {"Cancel button",
       [](QWidget* dialog) {
         Combo(dialog)->lineEdit()->setText("dropped.tif");
         qobject_cast<QPushButton*>(QtDialogControl(dialog, IDCANCEL))->click();
       },
       IDCANCEL, "start.tif", 1},
  };
  for (const UserCase& c : cases) {
    SCOPED_TRACE(c.name);
    WhenModal(IsOurDialog, c.act);
    ListComboDialog dialog;
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.m_file, c.file);
    EXPECT_EQ(dialog.m_plane, c.plane);
    if (c.result == IDOK) {
      EXPECT_EQ(dialog.suggestionsAtOk, kSuggestions);
    }
  }
  EXPECT_TRUE(windowSystem.refusals.empty());
}

TEST_F(QtDialogControlsTest, RefusedComboTextKeepsTheDialogOpenWithTheComboFocused) {
  WhenModal(IsOurDialog, [&](QWidget* dialog) {
    QLineEdit* edit = Combo(dialog)->lineEdit();
    edit->clear();
    std::string warning;
    WhenModal(IsMessageBox, [&](QWidget* box) {
      warning = qobject_cast<QMessageBox*>(box)->text().toStdString();
      qobject_cast<QMessageBox*>(box)->accept();
    });
    // The plane box has the focus when OK is pressed: the refusal takes it to the combo.
    PlaneEdit(dialog)->setFocus();
    PressOk(dialog);
    EXPECT_EQ(warning, "Please enter a file name.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), Combo(dialog));
    edit->setText("kept.tif");
    PressOk(dialog);
  });
  ListComboDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_file, "kept.tif");
  EXPECT_EQ(windowSystem.refusals, std::vector<std::string>{"Please enter a file name."});
}

// The replay's answers go into the combo's line edit; a refused answer leaves the dialog open
// for the next one.
TEST_F(QtDialogControlsTest, ReplayAnswersAreTypedIntoTheCombo) {
  struct ReplayCase {
    const char* name;
    std::vector<DialogAnswer> answers;
    int result;
    std::string file;
    std::vector<std::string> refusals;
  };
  const ReplayCase cases[] = {
      {"ok", {{kListComboDialog, {{kFileCombo, "replayed.tif"}}, {}, true}}, IDOK, "replayed.tif", {}},
      {"cancel", {{kListComboDialog, {{kFileCombo, "replayed.tif"}}, {}, false}}, IDCANCEL, "start.tif", {}},
      {"refused, then taken",
       {{kListComboDialog, {{kFileCombo, ""}}, {}, true}, {kListComboDialog, {{kFileCombo, "second.tif"}}, {}, true}},
       IDOK, "second.tif", {"Please enter a file name."}},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    SessionAnswers answers;
    int line = 0;
    for (const DialogAnswer& answer : c.answers) answers.Push({++line, "dialog", answer});
    QtModalAnswers replay(answers);
    windowSystem.replay = &replay;
    windowSystem.refusals.clear();
    replay.Start();
    ListComboDialog dialog;
    EXPECT_EQ(dialog.DoModal(), c.result);
    replay.Stop();
    windowSystem.replay = nullptr;
    EXPECT_FALSE(replay.Failed());
    EXPECT_TRUE(answers.Empty());
    EXPECT_EQ(dialog.m_file, c.file);
    EXPECT_EQ(windowSystem.refusals, c.refusals);
  }
}

}  // namespace
}  // namespace zandrel::testing
