// Answers the modal UI that opens during a replay with the script's queued answers: paths typed
// into the real file chooser and print dialog, answers typed into the real dialogs, the program's
// message boxes closed with their only button, the popup's item chosen in the real menu. A modal
// window is noticed by polling, since it runs its own event loop. Errors are recorded here and
// thrown by the driver once the event that caused them has returned: an exception must not cross
// Qt's event loop. After an error every modal window is closed as Esc does and nothing more is
// printed, so the handler unwinds as it would after a cancel.
#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <string>

#include "platform/session.h"

class QFileDialog;
class QMenu;
class QMessageBox;
class QPrintDialog;
class QWidget;

namespace zandrel {

// A modal window that a replay leaves alone, such as a progress window that closes by itself.
void MarkNeedsNoAnswer(QWidget& widget);

class QtModalAnswers : public QObject {
  Q_OBJECT

 public:
  explicit QtModalAnswers(SessionAnswers& answers, QObject* parent = nullptr);

  void Start();
  void Stop();

  // The session's lines are printed until an error ends the replay.
  bool Logging() const { return !error_.has_value(); }
  bool Failed() const { return error_.has_value(); }
  // Records the first error; later ones are consequences of it.
  void Fail(int line, const std::string& message, int exitStatus = 2);
  std::optional<SessionError> TakeError();
  // The line of the last file answer given to the print dialog.
  int PrintAnswerLine() const { return printAnswerLine_; }

  // A window kept between uses opens again: it takes a new answer.
  void Reopening(QWidget& widget);
  // The program's own message box is about to open: the window system has printed it; it is
  // closed with its only button.
  void ProgramBoxOpening(QMessageBox& box);
  // The program's message box that asks a question is about to open: a `reply` answers it.
  void QuestionBoxOpening(QMessageBox& box);
  // A dialog refused its values: the box that says so closes at once, and the dialog takes
  // the next answer.
  void ValidationBoxOpening();
  void ValidationBoxClosed();

  // The next popup menu chooses the item of this command once it shows.
  void SetPopupChoice(unsigned command) { popupChoice_ = command; }
  bool PopupChoicePending() const { return popupChoice_ != 0; }
  void ClearPopupChoice() { popupChoice_ = 0; }
  void PopupOpening(QMenu& menu);

 private:
  void Poll();
  void Answer(QPointer<QWidget> widget);
  void AnswerMessageBox(QMessageBox& box);
  void AnswerFileChooser(QFileDialog& chooser);
  void AnswerPrintDialog(QPrintDialog& dialog);
  void AnswerDialog(QWidget& dialog, int id);
  void ChoosePopupItem(QMenu& menu, unsigned command);
  // The next answer for what opened; nothing, with the error recorded, when there is none.
  std::optional<SessionAnswer> TakeAnswer(const std::string& whatOpened);
  void WrongAnswer(const SessionAnswer& answer, const std::string& whatOpened);

  SessionAnswers& answers_;
  QTimer poll_;
  std::optional<SessionError> error_;
  int validationBoxes_ = 0;
  bool refused_ = false;
  unsigned popupChoice_ = 0;
  int printAnswerLine_ = 0;
  QPointer<QWidget> lastAnswered_;
  qint64 lastAnsweredAt_ = 0;
};

}  // namespace zandrel
