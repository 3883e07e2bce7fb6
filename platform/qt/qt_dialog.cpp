// Real modal dialogs from the dialog templates: the widgets show and collect the values, the
// CDialog decides. Push buttons, Esc and the close box go to the CDialog; the window closes
// once the CDialog has ended.
#include "platform/qt/qt_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStringList>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/dialog.h"
#include "platform/session.h"
#include "platform/session_recording.h"
#include "platform/window.h"

namespace zandrel {
namespace {

// The Windows dialog fonts, replaced by the sans-serif font of the same size on Linux.
QFont DialogFont(const DialogTemplate& dialogTemplate) {
  const bool windowsDialogFont = dialogTemplate.fontName == "MS Sans Serif" || dialogTemplate.fontName == "MS Shell Dlg";
  QFont font(windowsDialogFont ? QStringLiteral("Sans Serif") : QString::fromStdString(dialogTemplate.fontName));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(dialogTemplate.pointSize);
  return font;
}

// Dialog units of a font: a quarter of its average character width across, an eighth of its
// character height down. The average width is taken over the 52 letters, as Windows does.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    charWidth_ = (letters / 26 + 1) / 2;
    charHeight_ = metrics.height();
  }
  int X(int dlu) const { return dlu * charWidth_ / 4; }
  int Y(int dlu) const { return dlu * charHeight_ / 8; }
  QRect Rect(const DialogControlTemplate& control) const {
    return {X(control.x), Y(control.y), X(control.cx), Y(control.cy)};
  }

 private:
  int charWidth_ = 0;
  int charHeight_ = 0;
};

// A static text's box on one line, wide enough for its text: where the text is wider than its
// box in this font, the box grows into the free space of its row, to the right first and then
// to the left, without reaching another control or the dialog's edge. The text is never
// wrapped, so nothing of it is hidden below its first line.
QRect FittedStaticRect(const DialogTemplate& dialogTemplate, const DialogControlTemplate& control, const QRect& box,
                       const DialogUnits& units, const QFontMetrics& metrics) {
  // The width a label needs for its text; one pixel more keeps a rounded advance inside.
  const int needed = metrics.horizontalAdvance(QString::fromStdString(control.text)) + 1;
  if (needed <= box.width()) return box;
  int leftLimit = 0;
  int rightLimit = units.X(dialogTemplate.cx);
  for (const DialogControlTemplate& other : dialogTemplate.controls) {
    if (&other == &control) continue;
    const QRect rect = units.Rect(other);
    const bool sameRow = rect.top() < box.bottom() + 1 && box.top() < rect.bottom() + 1;
    if (!sameRow || rect.contains(box)) continue;  // a group box around the text is no neighbour
    if (rect.left() >= box.right() + 1) rightLimit = std::min(rightLimit, rect.left());
    if (rect.right() + 1 <= box.left()) leftLimit = std::max(leftLimit, rect.right() + 1);
  }
  QRect fitted = box;
  fitted.setRight(std::min(box.left() + needed, rightLimit) - 1);
  if (fitted.width() < needed) fitted.setLeft(std::max(fitted.right() + 1 - needed, leftLimit));
  return fitted;
}

// The line edit that holds the text of an edit box or of an editable combo box, or nullptr.
QLineEdit* TextEdit(QWidget* control) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(control);
}

// The number of tab-separated fields of a list box's row, kept on its item, so that the row
// reads back as it was given, empty trailing fields included.
constexpr int kFieldCountRole = Qt::UserRole;

class QtDialogWindow;

// The dialogs made by RunQtDialog that are open now, innermost last.
std::vector<QtDialogWindow*>& OpenWindows() {
  static std::vector<QtDialogWindow*> windows;
  return windows;
}

class QtDialogWindow : public QDialog, public DialogControls {
 public:
  QtDialogWindow(CDialog& dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
    const DialogTemplate& dialogTemplate = dialog.Template();
    setWindowTitle(QString::fromStdString(dialogTemplate.caption));
    setFont(DialogFont(dialogTemplate));
    const DialogUnits units(font());
    setFixedSize(units.X(dialogTemplate.cx), units.Y(dialogTemplate.cy));
    for (const DialogControlTemplate& control : dialogTemplate.controls) AddControl(dialogTemplate, control, units);
    OpenWindows().push_back(this);
  }
  ~QtDialogWindow() override {
    std::vector<QtDialogWindow*>& windows = OpenWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  }

  CDialog& Dialog() const { return dialog_; }
  QWidget* Control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found != controls_.end() ? found->second : nullptr;
  }

  // A push button, or OK pressed for a script.
  void Press(int controlId) {
    if (SessionRecording* recording = TheSessionRecording()) recording->DialogButton(dialog_, *this, controlId);
    dialog_.PressButton(controlId);
    FinishIfEnded();
  }

  // Esc and the close box.
  void reject() override {
    if (SessionRecording* recording = TheSessionRecording()) recording->DialogButton(dialog_, *this, IDCANCEL);
    dialog_.Cancel();
    FinishIfEnded();
  }

  std::string GetText(int controlId) const override {
    const QLineEdit* edit = TextEdit(Control(controlId));
    return edit != nullptr ? edit->text().toStdString() : std::string();
  }
  // Typed into the line edit of a combo box too: its text, not the choice of an entry.
  void SetText(int controlId, const std::string& text) override {
    if (QLineEdit* edit = TextEdit(Control(controlId))) edit->setText(QString::fromStdString(text));
  }
  int GetRadioIndex(int firstId) const override {
    const auto found = groups_.find(firstId);
    return found != groups_.end() ? found->second->checkedId() : -1;
  }
  void SetRadioIndex(int firstId, int index) override {
    const auto found = groups_.find(firstId);
    if (found == groups_.end()) return;
    QButtonGroup* group = found->second;
    // An exclusive group cannot uncheck its checked button; -1 must leave none checked.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) button->setChecked(false);
    if (QAbstractButton* button = group->button(index)) button->setChecked(true);
    group->setExclusive(true);
  }
  void SetListItems(int controlId, const std::vector<std::string>& rows) override {
    auto* list = qobject_cast<QTreeWidget*>(Control(controlId));
    if (list == nullptr) return;
    list->clear();
    std::vector<QStringList> fields;
    int columns = 1;
    for (const std::string& row : rows) {
      fields.push_back(QString::fromStdString(row).split(QLatin1Char('\t')));
      columns = std::max(columns, static_cast<int>(fields.back().size()));
    }
    list->setColumnCount(columns);
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : fields) {
      auto* item = new QTreeWidgetItem(row);
      item->setData(0, kFieldCountRole, static_cast<int>(row.size()));
      items.append(item);
    }
    list->addTopLevelItems(items);
    // Each column as wide as its widest field: the columns line up as a table.
    for (int column = 0; column < columns; ++column) list->resizeColumnToContents(column);
  }
  std::vector<std::string> GetListItems(int controlId) const override {
    std::vector<std::string> rows;
    const auto* list = qobject_cast<const QTreeWidget*>(Control(controlId));
    if (list == nullptr) return rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = list->topLevelItem(i);
      QStringList fields;
      const int count = item->data(0, kFieldCountRole).toInt();
      for (int column = 0; column < count; ++column) fields.append(item->text(column));
      rows.push_back(fields.join(QLatin1Char('\t')).toStdString());
    }
    return rows;
  }
  void SetComboItems(int controlId, const std::vector<std::string>& items) override {
    auto* combo = qobject_cast<QComboBox*>(Control(controlId));
    if (combo == nullptr) return;
    // Filling the list would show its first entry as the text: the text is kept as it was.
    const QString text = combo->lineEdit()->text();
    combo->clear();
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(-1);
    combo->lineEdit()->setText(text);
  }
  std::vector<std::string> GetComboItems(int controlId) const override {
    std::vector<std::string> items;
    if (const auto* combo = qobject_cast<const QComboBox*>(Control(controlId)))
      for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
  }

 protected:
  void showEvent(QShowEvent* event) override {
    if (!opened_) {
      opened_ = true;
      dialog_.Open(*this);
      FocusFirstEditBox();
    }
    QDialog::showEvent(event);
  }

 private:
  void AddControl(const DialogTemplate& dialogTemplate, const DialogControlTemplate& control, const DialogUnits& units) {
    const QString text = QString::fromStdString(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::DefPushButton:
      case ControlKind::PushButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(control.kind == ControlKind::DefPushButton);
        const int id = control.id;
        connect(button, &QPushButton::clicked, this, [this, id] { Press(id); });
        widget = button;
        break;
      }
      case ControlKind::GroupBox:
        widget = new QGroupBox(text, this);
        break;
      case ControlKind::Static: {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(false);
        label->setGeometry(FittedStaticRect(dialogTemplate, control, units.Rect(control), units, QFontMetrics(font())));
        if (control.id >= 0) controls_[control.id] = label;
        return;
      }
      case ControlKind::Edit:
        widget = new QLineEdit(this);
        break;
      case ControlKind::ListBox: {
        auto* list = new QTreeWidget(this);
        list->setHeaderHidden(true);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setColumnCount(1);
        widget = list;
        break;
      }
      case ControlKind::ComboBox: {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        // What the user types is the value: Enter neither adds it to the list nor completes it
        // from an entry.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        widget = combo;
        break;
      }
      case ControlKind::AutoRadio: {
        auto* radio = new QRadioButton(text, this);
        radio->setAutoExclusive(false);
        const int first = dialogTemplate.RadioGroupStart(control.id);
        QButtonGroup*& group = groups_[first];
        if (group == nullptr) group = new QButtonGroup(this);
        const std::vector<int> members = dialogTemplate.RadioGroup(first);
        const auto position = std::find(members.begin(), members.end(), control.id);
        group->addButton(radio, static_cast<int>(position - members.begin()));
        widget = radio;
        break;
      }
    }
    widget->setGeometry(units.Rect(control));
    if (control.id >= 0) controls_[control.id] = widget;
  }

  // A dialog that asks for a value opens with the focus in its first edit box (or combo box)
  // and the box's text selected, so that what the user types at once replaces it and Enter
  // takes it. The tab order stays that of the template.
  void FocusFirstEditBox() {
    for (const DialogControlTemplate& control : dialog_.Template().controls) {
      if (!control.HoldsText()) continue;
      if (QLineEdit* edit = TextEdit(Control(control.id))) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
      }
      return;
    }
  }

  void FinishIfEnded() {
    if (dialog_.HasEnded()) done(dialog_.Result());
  }

  CDialog& dialog_;
  std::map<int, QWidget*> controls_;
  std::map<int, QButtonGroup*> groups_;  // by the first button of each group
  bool opened_ = false;
};

QtDialogWindow* OpenWindowOf(const CDialog& dialog) {
  for (QtDialogWindow* window : OpenWindows())
    if (&window->Dialog() == &dialog) return window;
  return nullptr;
}

}  // namespace

int RunQtDialog(CDialog& dialog, QWidget* owner) {
  QtDialogWindow window(dialog, owner);
  window.exec();
  // Closed some other way, as when the application quits: that counts as cancel.
  if (!dialog.HasEnded()) dialog.Cancel();
  return dialog.Result();
}

void ShowQtValidationFailure(CDialog& dialog, const std::string& message, int controlId, QMessageBox* box) {
  QtDialogWindow* window = OpenWindowOf(dialog);
  const QString caption = AfxGetApp() != nullptr ? QString::fromStdString(AfxGetApp()->Title()) : QString();
  if (box != nullptr) {
    box->setWindowTitle(caption);
    box->setText(QString::fromStdString(message));
    // Over the dialog while it shows, so that closing it goes back to the dialog; then back to
    // its keeper, since the dialog ends before the box does.
    QWidget* keeper = box->parentWidget();
    if (window != nullptr) box->setParent(window, box->windowFlags());
    box->exec();
    box->setParent(keeper, box->windowFlags());
  } else {
    QMessageBox::warning(window, caption, QString::fromStdString(message));
  }
  if (window == nullptr) return;
  QWidget* control = window->Control(controlId);
  if (control == nullptr) return;
  control->setFocus(Qt::OtherFocusReason);
  if (QLineEdit* edit = TextEdit(control)) edit->selectAll();
}

int QtDialogTemplateId(QWidget* widget) {
  const auto* window = dynamic_cast<QtDialogWindow*>(widget);
  return window != nullptr ? window->Dialog().Template().id : 0;
}

QWidget* QtDialogControl(QWidget* dialogWidget, int controlId) {
  const auto* window = dynamic_cast<QtDialogWindow*>(dialogWidget);
  return window != nullptr ? window->Control(controlId) : nullptr;
}

void ApplyDialogAnswer(QWidget* dialogWidget, const DialogAnswer& answer) {
  auto* window = dynamic_cast<QtDialogWindow*>(dialogWidget);
  if (window == nullptr) return;
  for (const auto& [controlId, text] : answer.texts) window->SetText(controlId, text);
  for (int radioId : answer.radios)
    if (auto* radio = qobject_cast<QRadioButton*>(window->Control(radioId))) radio->setChecked(true);
  if (!answer.ok) {
    window->reject();
  } else if (auto* ok = qobject_cast<QPushButton*>(window->Control(IDOK))) {
    ok->click();
  } else {
    window->Press(IDOK);
  }
}

}  // namespace zandrel
