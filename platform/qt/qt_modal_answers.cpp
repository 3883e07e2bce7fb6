#include "platform/qt/qt_modal_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_menus.h"

namespace zandrel {
namespace {

// Marks a modal window that has had its answer, or that is the program's own message box.
constexpr const char* kAnswered = "zandrelAnswered";
constexpr const char* kProgramBox = "zandrelProgramBox";
constexpr const char* kQuestionBox = "zandrelQuestionBox";
constexpr const char* kNeedsNoAnswer = "zandrelNeedsNoAnswer";
// How often a new modal window is looked for.
constexpr int kPollMilliseconds = 5;
// An answered window still open after this long has stuck; the replay ends.
constexpr qint64 kStuckMilliseconds = 30000;

// Closes a modal window as Esc does.
void CloseAsEscape(QWidget& widget) {
  if (auto* box = qobject_cast<QMessageBox*>(&widget)) {
    QAbstractButton* button = box->escapeButton();
    if (button == nullptr && !box->buttons().isEmpty()) button = box->buttons().front();
    if (button != nullptr) {
      button->click();
      return;
    }
  }
  if (auto* dialog = qobject_cast<QDialog*>(&widget)) {
    dialog->reject();
  } else {
    widget.close();
  }
}

// The boxes that the file chooser and the print dialog open themselves, such as the question
// whether to replace a file: the path of the answer was meant, so they are answered yes.
bool OpenedByChooser(const QWidget& widget) {
  for (const QWidget* owner = widget.parentWidget(); owner != nullptr; owner = owner->parentWidget())
    if (qobject_cast<const QFileDialog*>(owner) != nullptr || qobject_cast<const QPrintDialog*>(owner) != nullptr)
      return true;
  return false;
}

void PressAffirmative(QMessageBox& box) {
  for (QMessageBox::StandardButton which : {QMessageBox::Yes, QMessageBox::Ok}) {
    if (QAbstractButton* button = box.button(which)) {
      button->click();
      return;
    }
  }
  CloseAsEscape(box);
}

std::string DialogName(int id) { return "dialog " + std::to_string(id); }

QString LocalPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

void MarkNeedsNoAnswer(QWidget& widget) { widget.setProperty(kNeedsNoAnswer, true); }

QtModalAnswers::QtModalAnswers(SessionAnswers& answers, QObject* parent) : QObject(parent), answers_(answers) {
  poll_.setInterval(kPollMilliseconds);
  connect(&poll_, &QTimer::timeout, this, &QtModalAnswers::Poll);
}

void QtModalAnswers::Start() { poll_.start(); }

void QtModalAnswers::Stop() { poll_.stop(); }

void QtModalAnswers::Fail(int line, const std::string& message, int exitStatus) {
  if (!error_) error_.emplace(line, message, exitStatus);
}

std::optional<SessionError> QtModalAnswers::TakeError() {
  std::optional<SessionError> error = std::move(error_);
  error_.reset();
  return error;
}

void QtModalAnswers::Reopening(QWidget& widget) {
  widget.setProperty(kAnswered, false);
  widget.setProperty(kProgramBox, false);
}

void QtModalAnswers::ProgramBoxOpening(QMessageBox& box) { box.setProperty(kProgramBox, true); }

void QtModalAnswers::QuestionBoxOpening(QMessageBox& box) { box.setProperty(kQuestionBox, true); }

void QtModalAnswers::ValidationBoxOpening() {
  ++validationBoxes_;
  refused_ = true;
}

void QtModalAnswers::ValidationBoxClosed() {
  if (validationBoxes_ > 0) --validationBoxes_;
}

void QtModalAnswers::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() || modal->property(kNeedsNoAnswer).toBool()) return;
  if (modal->property(kAnswered).toBool()) {
    if (modal == lastAnswered_ && QDateTime::currentMSecsSinceEpoch() - lastAnsweredAt_ > kStuckMilliseconds) {
      Fail(answers_.CurrentLine(), "a window that had its answer did not close: \"" + modal->windowTitle().toStdString() + "\"");
      CloseAsEscape(*modal);
    }
    return;
  }
  modal->setProperty(kAnswered, true);
  lastAnswered_ = modal;
  lastAnsweredAt_ = QDateTime::currentMSecsSinceEpoch();
  // Answered from the event loop rather than from this timer, so that the windows the answer
  // opens in turn are noticed by the next polls.
  QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(modal)] { Answer(target); });
}

void QtModalAnswers::Answer(QPointer<QWidget> widget) {
  if (widget.isNull() || !widget->isVisible()) return;
  if (Failed()) {
    CloseAsEscape(*widget);
    return;
  }
  if (auto* box = qobject_cast<QMessageBox*>(widget.data())) {
    AnswerMessageBox(*box);
  } else if (auto* chooser = qobject_cast<QFileDialog*>(widget.data())) {
    AnswerFileChooser(*chooser);
  } else if (auto* print = qobject_cast<QPrintDialog*>(widget.data())) {
    AnswerPrintDialog(*print);
  } else if (const int id = QtDialogTemplateId(widget.data()); id != 0) {
    AnswerDialog(*widget, id);
  } else {
    Fail(answers_.CurrentLine(), "a window opened that a script cannot answer: \"" + widget->windowTitle().toStdString() + "\"");
    CloseAsEscape(*widget);
  }
}

void QtModalAnswers::AnswerMessageBox(QMessageBox& box) {
  if (box.property(kQuestionBox).toBool()) {
    const std::string what = "a message box asking a question";
    const std::optional<SessionAnswer> answer = TakeAnswer(what);
    const auto* reply = answer ? std::get_if<ReplyAnswer>(&answer->value) : nullptr;
    if (answer && reply == nullptr) WrongAnswer(*answer, what);
    QAbstractButton* button = box.button(reply != nullptr && reply->yes ? QMessageBox::Yes : QMessageBox::No);
    if (button != nullptr) button->click();
    else CloseAsEscape(box);
  } else if (box.property(kProgramBox).toBool() || validationBoxes_ > 0) {
    CloseAsEscape(box);
  } else if (OpenedByChooser(box)) {
    PressAffirmative(box);
  } else {
    Fail(answers_.CurrentLine(), "a message box opened that a script cannot answer: \"" + box.text().toStdString() + "\"");
    CloseAsEscape(box);
  }
}

std::optional<SessionAnswer> QtModalAnswers::TakeAnswer(const std::string& whatOpened) {
  try {
    return answers_.Take(whatOpened);
  } catch (const SessionError& error) {
    Fail(error.Line(), error.what(), error.ExitStatus());
    return std::nullopt;
  }
}

void QtModalAnswers::WrongAnswer(const SessionAnswer& answer, const std::string& whatOpened) {
  Fail(answer.line, "answer '" + answer.kind + "' given, but " + whatOpened + " opened");
}

void QtModalAnswers::AnswerFileChooser(QFileDialog& chooser) {
  const std::string what = chooser.acceptMode() == QFileDialog::AcceptOpen ? "a file chooser" : "a save-as chooser";
  const std::optional<SessionAnswer> answer = TakeAnswer(what);
  const auto* file = answer ? std::get_if<FileAnswer>(&answer->value) : nullptr;
  if (answer && file == nullptr) WrongAnswer(*answer, what);
  if (file == nullptr || !file->path) {
    chooser.reject();
    return;
  }
  // The path is handed over as one name: typed into the name box, quotes would split it into
  // a list of names, and a folder's name would open that folder.
  if (auto* ours = dynamic_cast<QtFileChooser*>(&chooser)) ours->AcceptName(*file->path);
  if (chooser.isVisible()) {
    Fail(answer->line, what + " did not take " + *file->path);
    chooser.reject();
  }
}

void QtModalAnswers::AnswerPrintDialog(QPrintDialog& dialog) {
  const std::string what = "the print dialog";
  const std::optional<SessionAnswer> answer = TakeAnswer(what);
  const auto* file = answer ? std::get_if<FileAnswer>(&answer->value) : nullptr;
  if (answer && file == nullptr) WrongAnswer(*answer, what);
  if (file == nullptr || !file->path) {
    dialog.reject();
    return;
  }
  printAnswerLine_ = answer->line;
  // The print dialog would take a relative name in the home folder; a script means the
  // working folder, as the headless print does.
  const QString path = QDir::current().absoluteFilePath(LocalPath(*file->path));
  // Printing to a file is the last choice of the printer list; choosing it fills in a default
  // name, which the answer's path replaces.
  auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
  auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (printers != nullptr && fileName != nullptr) {
    printers->setCurrentIndex(printers->count() - 1);
    fileName->setText(path);
  } else {
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(path);
  }
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  QPushButton* print = buttons != nullptr ? buttons->button(QDialogButtonBox::Ok) : nullptr;
  if (print != nullptr) {
    print->click();
  } else {
    dialog.accept();
  }
  if (dialog.isVisible()) {
    Fail(answer->line, "cannot write the printed page to " + *file->path, 1);
    dialog.reject();
  }
}

void QtModalAnswers::AnswerDialog(QWidget& dialog, int id) {
  const std::optional<SessionAnswer> answer = TakeAnswer(DialogName(id));
  const auto* reply = answer ? std::get_if<DialogAnswer>(&answer->value) : nullptr;
  if (answer && (reply == nullptr || reply->dialogId != id)) WrongAnswer(*answer, DialogName(id));
  if (reply == nullptr || reply->dialogId != id) {
    CloseAsEscape(dialog);
    return;
  }
  QPointer<QWidget> guard(&dialog);
  refused_ = false;
  ApplyDialogAnswer(&dialog, *reply);
  // A refused value leaves the dialog open for the next answer.
  if (!guard.isNull() && guard->isVisible() && refused_) guard->setProperty(kAnswered, false);
  refused_ = false;
}

void QtModalAnswers::PopupOpening(QMenu& menu) {
  if (popupChoice_ == 0) return;
  const unsigned command = popupChoice_;
  popupChoice_ = 0;
  QTimer::singleShot(0, &menu, [this, &menu, command] { ChoosePopupItem(menu, command); });
}

void QtModalAnswers::ChoosePopupItem(QMenu& menu, unsigned command) {
  if (Failed()) {
    menu.close();
    return;
  }
  const std::vector<QAction*> path = FindCommandPath(menu.actions(), command);
  QMenu* current = &menu;
  for (std::size_t i = 0; i < path.size() && current != nullptr; ++i) {
    // Highlighting a popup's item opens its submenu at once.
    current->setActiveAction(path[i]);
    if (i + 1 < path.size()) {
      current = path[i]->menu();
      if (current != nullptr && !current->isVisible()) current = nullptr;
    }
  }
  if (path.empty() || current == nullptr || current->activeAction() != path.back()) {
    Fail(answers_.CurrentLine(), "the popup menu did not offer command " + std::to_string(command));
    menu.close();
    return;
  }
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(current, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  if (current->isVisible()) QCoreApplication::sendEvent(current, &release);
}

}  // namespace zandrel
