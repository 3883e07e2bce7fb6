// The window system of the real window: Qt's file chooser, dialogs, message boxes, cursors,
// popup menus, printing, and what the inspection shows: the readout panes, the profile's dock and
// the clipboard. During a replay it prints the session's lines as the headless
// backend does and lets the replay answer what opens.
#pragma once
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <thread>

#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/window_system.h"

class QPrintDialog;
class QPrinter;
class QWidget;

namespace zandrel {

class QtMainWindow;
class QtModalAnswers;

class QtWindowSystem : public WindowSystem {
 public:
  QtWindowSystem();
  ~QtWindowSystem() override;
  QtWindowSystem(const QtWindowSystem&) = delete;
  QtWindowSystem& operator=(const QtWindowSystem&) = delete;

  // The owner of the modal windows that belong to the main window; none before it exists.
  void SetMainWindow(QtMainWindow* mainWindow);
  void SetReplay(QtModalAnswers* replay) { replay_ = replay; }

  std::optional<std::string> RunFileChooser(FileChooserMode mode, const std::string& folder) override;
  std::optional<std::string> RunTitledFileChooser(FileChooserMode mode, const std::string& folder,
                                                  const std::string& title) override;
  std::optional<std::string> RunFilteredFileChooser(FileChooserMode mode, const std::string& folder,
                                                    const std::string& title,
                                                    const std::vector<FileFilter>& filters) override;
  void RunWithProgress(const std::string& text, const std::function<void()>& work,
                       const std::function<double()>& fraction, const std::function<void()>& cancel) override;
  void SetStatusText(const std::string& text) override;
  int RunDialog(CDialog& dialog) override;
  void ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void SetCursor(SystemCursor cursor) override;
  unsigned TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) override;
  bool PrintPicture(const std::string& documentTitle, const ClientPicture& picture) override;
  // The readout panes, the profile's dock and the clipboard; during a replay the report's line
  // is printed as well.
  void ShowInspection(const InspectionReport& report) override;
  bool ProfileShown() const override;
  void ShowProfileDock(bool shown) override;
  bool InformationShown() const override;
  void ShowInformationDock(bool shown) override;
  // The work on a thread of its own; done comes through the event loop.
  void RunInBackground(std::function<void()> work, std::function<void()> done) override;
  void WaitForBackground() override;

 private:
  bool Logging() const;
  QWidget* Owner() const;
  // Before a modal window opens over the view, the view shows what the handler drew so far.
  void ShowDrawing() const;

  // While a modal window is open the pointer is the normal arrow, as over any window that
  // answers the mouse; the wait cursor of a drawing comes back when it closes.
  class ModalCursor {
   public:
    explicit ModalCursor(QtWindowSystem& windowSystem);
    ~ModalCursor();
    ModalCursor(const ModalCursor&) = delete;
    ModalCursor& operator=(const ModalCursor&) = delete;

   private:
    QtWindowSystem& windowSystem_;
  };
  // Shows the wait cursor while a drawing waits and no modal window is open.
  void ApplyCursor();

  QPointer<QtMainWindow> mainWindow_;
  // Kept for the whole run, so that they are built once; those owned by the main window die
  // with it.
  QPointer<QtFileChooser> openChooser_;
  QPointer<QtFileChooser> saveChooser_;
  std::unique_ptr<QPrinter> printer_;  // outlives its dialog
  QPointer<QPrintDialog> printDialog_;
  QtMessageBoxes boxes_;
  QtModalAnswers* replay_ = nullptr;
  // The threads of the work in the background, by number, and how many have not had their done.
  std::map<int, std::thread> background_;
  int backgroundStarted_ = 0;
  // What the workers' dones are sent to; gone with the window system, so that none runs after it.
  QObject backgroundReceiver_;
  SystemCursor cursor_ = SystemCursor::Arrow;
  int openModals_ = 0;
  bool waitShown_ = false;
};

}  // namespace zandrel
