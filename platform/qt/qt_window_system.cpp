#include "platform/qt/qt_window_system.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/dialog.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_modal_answers.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/session.h"
#include "platform/session_recording.h"

namespace zandrel {
namespace {

QMessageBox::Icon BoxIcon(unsigned style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QString LocalPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

void QtWindowSystem::SetMainWindow(QtMainWindow* mainWindow) { mainWindow_ = mainWindow; }

bool QtWindowSystem::Logging() const { return replay_ != nullptr && replay_->Logging(); }

QWidget* QtWindowSystem::Owner() const { return mainWindow_.data(); }

void QtWindowSystem::ShowDrawing() const {
  if (!mainWindow_.isNull()) mainWindow_->ViewWidget()->update();
}

QtWindowSystem::ModalCursor::ModalCursor(QtWindowSystem& windowSystem) : windowSystem_(windowSystem) {
  ++windowSystem_.openModals_;
  windowSystem_.ApplyCursor();
}

QtWindowSystem::ModalCursor::~ModalCursor() {
  --windowSystem_.openModals_;
  windowSystem_.ApplyCursor();
}

void QtWindowSystem::ApplyCursor() {
  const bool wait = cursor_ == SystemCursor::Wait && openModals_ == 0;
  if (wait == waitShown_) return;
  waitShown_ = wait;
  // The override shows at once: the drawing that follows runs no event loop, and none is needed.
  if (wait) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

std::optional<std::string> QtWindowSystem::RunFileChooser(FileChooserMode mode, const std::string& folder) {
  ShowDrawing();
  const ModalCursor arrow(*this);
  const bool open = mode == FileChooserMode::Open;
  QFileDialog chooser(Owner(), open ? QStringLiteral("Open") : QStringLiteral("Save As"), LocalPath(folder));
  // Qt's own chooser looks and behaves the same on every desktop, and a replay can type into it.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Any name is taken; a file that cannot be read is the loader's to report.
  chooser.setFileMode(QFileDialog::AnyFile);
  std::optional<std::string> chosen;
  if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
    chosen = QFile::encodeName(QFileInfo(chooser.selectedFiles().front()).absoluteFilePath()).toStdString();
  if (SessionRecording* recording = TheSessionRecording()) recording->FileChosen(chosen);
  return chosen;
}

int QtWindowSystem::RunDialog(CDialog& dialog) {
  ShowDrawing();
  const ModalCursor arrow(*this);
  const int result = RunQtDialog(dialog, Owner());
  if (SessionRecording* recording = TheSessionRecording()) recording->DialogEnded(dialog);
  return result;
}

void QtWindowSystem::ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) {
  if (Logging()) session_log::Refused(dialog.Template().id, message);
  if (SessionRecording* recording = TheSessionRecording()) recording->DialogRefused(dialog);
  if (replay_ != nullptr) replay_->ValidationBoxOpening();
  ShowQtValidationFailure(dialog, message, controlId);
  if (replay_ != nullptr) replay_->ValidationBoxClosed();
}

int QtWindowSystem::ShowMessageBox(const MessageBoxRequest& request) {
  ShowDrawing();
  if (Logging()) session_log::Message(request.text, request.caption, request.style);
  QMessageBox box(BoxIcon(request.style), QString::fromStdString(request.caption), QString::fromStdString(request.text),
                  QMessageBox::Ok, request.owned ? Owner() : nullptr);
  box.setTextFormat(Qt::PlainText);
  if (replay_ != nullptr) replay_->ProgramBoxOpening(box);
  const ModalCursor arrow(*this);
  box.exec();
  return IDOK;
}

void QtWindowSystem::SetCursor(SystemCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (Logging()) session_log::Cursor(cursor == SystemCursor::Wait);
  ApplyCursor();
}

unsigned QtWindowSystem::TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) {
  if (mainWindow_.isNull()) return 0;
  ShowDrawing();
  const ModalCursor arrow(*this);
  const std::unique_ptr<QMenu> menu(BuildQtMenu(popup, mainWindow_->MenuBehaviour(), mainWindow_.data()));
  if (replay_ != nullptr) replay_->PopupOpening(*menu);
  const unsigned command = ActionCommand(menu->exec(QPoint(screenPoint.x, screenPoint.y)));
  if (SessionRecording* recording = TheSessionRecording()) recording->PopupChosen(command);
  return command;
}

bool QtWindowSystem::PrintBlankPage(const std::string& documentTitle) {
  ShowDrawing();
  QPrinter printer;
  printer.setDocName(QString::fromStdString(documentTitle));
  QPrintDialog dialog(&printer, Owner());
  {
    const ModalCursor arrow(*this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (SessionRecording* recording = TheSessionRecording()) {
      if (accepted && printer.outputFileName().isEmpty()) {
        recording->PrintedOnPrinter(printer.printerName().toStdString());
      } else {
        recording->FileChosen(accepted ? std::optional(QFile::encodeName(printer.outputFileName()).toStdString())
                                       : std::nullopt);
      }
    }
    if (!accepted) return false;
  }
  // The view's paint routine draws nothing: the page stays blank. A file printed to is written
  // whole or not at all: the printer writes a temporary file that then takes the file's place.
  const QString target = printer.outputFileName();
  AtomicFile file;
  const bool toFile = !target.isEmpty();
  bool printed = !toFile || file.Open(QFile::encodeName(target).toStdString());
  if (printed && toFile) printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(file.WritePath())));
  QPainter painter;
  printed = printed && painter.begin(&printer) && painter.end() && (!toFile || file.Commit());
  if (toFile) printer.setOutputFileName(target);
  if (printed) return true;
  const std::string where = printer.outputFileName().isEmpty() ? printer.printerName().toStdString()
                                                               : QFile::encodeName(printer.outputFileName()).toStdString();
  if (replay_ != nullptr) {
    replay_->Fail(replay_->PrintAnswerLine(), "cannot write the printed page to " + where, 1);
    return false;
  }
  zandrel::MessageBox("Cannot print to \"" + where + "\".", nullptr, MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace zandrel
