#include "platform/qt/qt_window_system.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/dialog.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_modal_answers.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/printed_page.h"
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

// The picture's pixels as an RGB image of its own. Not the view's image over the picture's
// memory: that one's fourth bytes are 0, which a printer would take for transparency.
QImage PrintedImage(const ClientPicture& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB888);
  for (int y = 0; y < picture.Height(); ++y) {
    const COLORREF* pixels = picture.Row(y);
    uchar* row = image.scanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      row[3 * x] = static_cast<uchar>(pixels[x] & 0xFF);
      row[3 * x + 1] = static_cast<uchar>((pixels[x] >> 8) & 0xFF);
      row[3 * x + 2] = static_cast<uchar>((pixels[x] >> 16) & 0xFF);
    }
  }
  return image;
}

}  // namespace

QtWindowSystem::QtWindowSystem() = default;

QtWindowSystem::~QtWindowSystem() {
  // Work still running ends first; its done, still to come through the event loop, never runs.
  for (auto& [number, thread] : background_) thread.join();
  // Those made while there was no main window have no owner to delete them.
  for (QWidget* kept : {static_cast<QWidget*>(openChooser_.data()), static_cast<QWidget*>(saveChooser_.data()),
                        static_cast<QWidget*>(printDialog_.data())})
    if (kept != nullptr && kept->parentWidget() == nullptr) delete kept;
}

void QtWindowSystem::SetMainWindow(QtMainWindow* mainWindow) { mainWindow_ = mainWindow; }

bool QtWindowSystem::Logging() const { return replay_ != nullptr && replay_->Logging(); }

QWidget* QtWindowSystem::Owner() const { return mainWindow_.data(); }

void QtWindowSystem::ShowDrawing() const {
  if (!mainWindow_.isNull()) mainWindow_->ViewWidget()->ShowChanges();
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
  return RunTitledFileChooser(mode, folder, std::string());
}

std::optional<std::string> QtWindowSystem::RunTitledFileChooser(FileChooserMode mode, const std::string& folder,
                                                                const std::string& title) {
  return RunFilteredFileChooser(mode, folder, title, {});
}

std::optional<std::string> QtWindowSystem::RunFilteredFileChooser(FileChooserMode mode, const std::string& folder,
                                                                  const std::string& title,
                                                                  const std::vector<FileFilter>& filters) {
  ShowDrawing();
  const ModalCursor arrow(*this);
  QPointer<QtFileChooser>& chooser = mode == FileChooserMode::Open ? openChooser_ : saveChooser_;
  if (chooser.isNull()) chooser = new QtFileChooser(mode, Owner());
  if (replay_ != nullptr) replay_->Reopening(*chooser);
  const std::optional<std::string> chosen = chooser->Choose(folder, title, filters);
  if (SessionRecording* recording = TheSessionRecording()) recording->FileChosen(chosen);
  return chosen;
}

void QtWindowSystem::RunWithProgress(const std::string& text, const std::function<void()>& work,
                                     const std::function<double()>& fraction, const std::function<void()>& cancel) {
  ShowDrawing();
  constexpr int kSteps = 1000;
  // Shown only for work that lasts, so that a quick one does not flash a window.
  constexpr int kShowAfterMilliseconds = 300;
  constexpr int kPollMilliseconds = 30;
  QProgressDialog progress(QString::fromStdString(text), QStringLiteral("Cancel"), 0, kSteps, Owner());
  progress.setWindowTitle(QStringLiteral("Zandrel"));
  progress.setWindowModality(Qt::ApplicationModal);
  // Shown by the poll below once the work has lasted, whatever Qt's estimate of the rest.
  progress.setMinimumDuration(std::numeric_limits<int>::max());
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  // A replay has nothing to answer here: the window closes by itself.
  MarkNeedsNoAnswer(progress);
  std::atomic<bool> done{false};
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMilliseconds);
  QElapsedTimer lasted;
  lasted.start();
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done) {
      loop.quit();
      return;
    }
    progress.setValue(std::clamp(static_cast<int>(fraction() * kSteps), 0, kSteps - 1));
    if (progress.wasCanceled()) cancel();
    else if (!progress.isVisible() && lasted.elapsed() >= kShowAfterMilliseconds) progress.show();
  });
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { cancel(); });
  std::thread worker([&] {
    work();
    done = true;
  });
  poll.start();
  loop.exec();
  if (!done) {
    // The loop ended before the work: the application quits (File > Exit, the window closed).
    // The work is cancelled and waited for a while; work that does not stop would hold the
    // process for ever, so that the process then ends without it.
    progress.hide();
    cancel();
    constexpr auto kStopWait = std::chrono::seconds(5);
    const auto until = std::chrono::steady_clock::now() + kStopWait;
    while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
      std::cout << std::flush;
      std::_Exit(0);
    }
  }
  worker.join();
}

void QtWindowSystem::RunInBackground(std::function<void()> work, std::function<void()> done) {
  const int number = ++backgroundStarted_;
  background_[number] = std::thread([this, number, work = std::move(work), done = std::move(done)]() mutable {
    work();
    QMetaObject::invokeMethod(
        &backgroundReceiver_,
        [this, number, done = std::move(done)] {
          // The thread has nothing left to do but end.
          const auto found = background_.find(number);
          if (found != background_.end()) {
            found->second.join();
            background_.erase(found);
          }
          done();
        },
        Qt::QueuedConnection);
  });
}

void QtWindowSystem::WaitForBackground() {
  if (background_.empty()) return;
  // The user's input waits meanwhile: what runs is what the workers send.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (background_.empty()) loop.quit();
  });
  poll.start(2);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtWindowSystem::SetStatusText(const std::string& text) {
  if (!mainWindow_.isNull()) mainWindow_->ShowStatusText(text);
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
  QMessageBox& box = boxes_.Box(QMessageBox::Warning, Owner());
  if (replay_ != nullptr) replay_->Reopening(box);
  ShowQtValidationFailure(dialog, message, controlId, &box);
  if (replay_ != nullptr) replay_->ValidationBoxClosed();
}

int QtWindowSystem::ShowMessageBox(const MessageBoxRequest& request) {
  ShowDrawing();
  if (Logging()) session_log::Message(request.text, request.caption, request.style);
  if ((request.style & MB_TYPEMASK) == MB_YESNO) {
    // A question, which is rare: a box of its own, Yes and No.
    QMessageBox question(BoxIcon(request.style), QString::fromStdString(request.caption),
                         QString::fromStdString(request.text), QMessageBox::Yes | QMessageBox::No,
                         request.owned ? Owner() : nullptr);
    question.setDefaultButton(QMessageBox::Yes);
    question.setEscapeButton(QMessageBox::No);
    if (replay_ != nullptr) {
      replay_->Reopening(question);
      replay_->QuestionBoxOpening(question);
    }
    const ModalCursor arrow(*this);
    const bool yes = question.exec() == QMessageBox::Yes;
    if (SessionRecording* recording = TheSessionRecording()) recording->BoxAnswered(yes);
    return yes ? IDYES : IDNO;
  }
  QMessageBox& box = boxes_.Box(BoxIcon(request.style), request.owned ? Owner() : nullptr);
  box.setWindowTitle(QString::fromStdString(request.caption));
  box.setText(QString::fromStdString(request.text));
  if (replay_ != nullptr) {
    replay_->Reopening(box);
    replay_->ProgramBoxOpening(box);
  }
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

void QtWindowSystem::ShowInspection(const InspectionReport& report) {
  if (Logging() && !report.line.empty()) session_log::Line(report.line);
  if (report.clipboard) QGuiApplication::clipboard()->setText(QString::fromStdString(*report.clipboard));
  if (!mainWindow_.isNull()) mainWindow_->ShowInspection(report);
}

bool QtWindowSystem::ProfileShown() const { return !mainWindow_.isNull() && mainWindow_->ProfileShown(); }

void QtWindowSystem::ShowProfileDock(bool shown) {
  if (!mainWindow_.isNull()) mainWindow_->ShowProfileDock(shown);
}

bool QtWindowSystem::InformationShown() const { return !mainWindow_.isNull() && mainWindow_->InformationShown(); }

void QtWindowSystem::ShowInformationDock(bool shown) {
  if (!mainWindow_.isNull()) mainWindow_->ShowInformationDock(shown);
}

bool QtWindowSystem::PrintPicture(const std::string& documentTitle, const ClientPicture& picture) {
  ShowDrawing();
  // The picture as it is now, pixel for pixel: the view may change while the dialog is open.
  const QImage image = PrintedImage(picture);
  // One printer and one dialog for the whole run: the dialog keeps the last choice, and is not
  // built again for each print.
  if (printer_ == nullptr) printer_ = std::make_unique<QPrinter>();
  if (printDialog_.isNull()) printDialog_ = new QPrintDialog(printer_.get(), Owner());
  QPrinter& printer = *printer_;
  QPrintDialog& dialog = *printDialog_;
  printer.setDocName(QString::fromStdString(documentTitle));
  if (replay_ != nullptr) replay_->Reopening(dialog);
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
  // A file printed to is written whole or not at all: the printer writes a temporary file that
  // then takes the file's place.
  const QString target = printer.outputFileName();
  AtomicFile file;
  const bool toFile = !target.isEmpty();
  bool printed = !toFile || file.Open(QFile::encodeName(target).toStdString());
  if (printed && toFile) printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(file.WritePath())));
  QPainter painter;
  printed = printed && painter.begin(&printer);
  if (printed && !image.isNull()) {
    // The painter's origin is the top-left corner of the printable area, in device pixels. The
    // picture is scaled to fit it with its aspect ratio kept and centred, as the headless page
    // places it; its pixels are scaled as they are, without smoothing.
    const PageRect place = FitOnPage(image.width(), image.height(), printer.width(), printer.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Into a PDF, the image goes deflated instead of as a JPEG: its pixels stay exact.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.drawImage(QRectF(place.x, place.y, place.width, place.height), image);
  }
  printed = printed && painter.end() && (!toFile || file.Commit());
  if (toFile) printer.setOutputFileName(target);
  if (printed) return true;
  const std::string where = printer.outputFileName().isEmpty() ? printer.printerName().toStdString()
                                                               : QFile::encodeName(printer.outputFileName()).toStdString();
  if (replay_ != nullptr) {
    const std::string why = file.Error() != 0 ? std::string(": ") + WriteFailureReason(file.Error()) : std::string();
    replay_->Fail(replay_->PrintAnswerLine(), "cannot write the printed page to " + where + why, 1);
    return false;
  }
  zandrel::MessageBox("Cannot print to \"" + where + "\".", nullptr, MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace zandrel
