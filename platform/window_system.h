// What the program asks of the window system: modal UI, cursors, popup menus and printing.
// The Qt backend shows real windows; the headless backend takes the answers of a session script.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework_ids.h"
#include "platform/geometry.h"
#include "platform/inspection.h"

namespace zandrel {

class CDialog;
class ClientPicture;
struct MenuItem;

enum class SystemCursor { Arrow, Wait };

// Message box styles and results, with their usual values.
enum : unsigned {
  MB_OK = 0x00,
  MB_YESNO = 0x04,  // a question: Yes gives IDYES, No IDNO
  MB_TYPEMASK = 0x0F,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
};

// The caption of a box that names none and has no owner window.
inline constexpr const char* kSystemDefaultCaption = "Error";

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  unsigned style = MB_OK;
  bool owned = false;  // owned by the main window (the view's box) or ownerless
};

enum class FileChooserMode { Open, SaveAs };

// One entry of a file chooser's list of file types: its name and its name patterns.
struct FileFilter {
  std::string name;                   // "GeoTIFF"
  std::vector<std::string> patterns;  // "*.tif", "*.tiff"
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Runs a modal file chooser that starts in folder; gives the full path of the chosen
  // file, or nothing when the user cancels.
  virtual std::optional<std::string> RunFileChooser(FileChooserMode mode, const std::string& folder) = 0;
  // The same chooser with a title of its own, such as the band it is for; where a window system
  // shows no titles, the title is left out.
  virtual std::optional<std::string> RunTitledFileChooser(FileChooserMode mode, const std::string& folder,
                                                          const std::string& title) {
    (void)title;
    return RunFileChooser(mode, folder);
  }
  // The same chooser listing the files of the filters' types, the first filter chosen at first;
  // where a window system shows no filters, they are left out. A save-as chooser asks before it
  // gives the name of a file that exists.
  virtual std::optional<std::string> RunFilteredFileChooser(FileChooserMode mode, const std::string& folder,
                                                            const std::string& title,
                                                            const std::vector<FileFilter>& filters) {
    (void)filters;
    return RunTitledFileChooser(mode, folder, title);
  }
  // Runs a dialog modally until it ends; gives IDOK or IDCANCEL.
  virtual int RunDialog(CDialog& dialog) = 0;
  // Tells the user that a dialog refused its values; the dialog stays open.
  virtual void ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) = 0;
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  virtual void SetCursor(SystemCursor cursor) = 0;
  // Shows a popup menu at a point in screen coordinates; gives the chosen command, or 0.
  virtual unsigned TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) = 0;
  // Runs work, which may take seconds, while a modal window shows text, how far it has come
  // (fraction() gives 0 to 1) and a Cancel button, which calls cancel(); work runs on another
  // thread meanwhile and must stop soon after cancel. A window system that shows nothing runs it
  // on the calling thread.
  virtual void RunWithProgress(const std::string& text, const std::function<void()>& work,
                               const std::function<double()>& fraction, const std::function<void()>& cancel) {
    (void)text, (void)fraction, (void)cancel;
    work();
  }
  // Runs work on another thread, then done on this thread once work has ended, and gives back at
  // once, so that the window answers meanwhile (a zoom step's read). A window system without an
  // event loop runs both before it gives back.
  virtual void RunInBackground(std::function<void()> work, std::function<void()> done) {
    work();
    done();
  }
  // Runs the event loop until every work given to RunInBackground has ended and its done has run.
  virtual void WaitForBackground() {}
  // The status bar's message pane shows text until a menu is used; nothing where there is none.
  virtual void SetStatusText(const std::string& text) { (void)text; }
  // What the view shows after an inspection event or command: the readout panes, the profile's
  // picture, the clipboard; a session prints the report's line.
  virtual void ShowInspection(const InspectionReport& report) { (void)report; }
  // Whether the spectral profile's dock is shown, and showing or hiding it.
  virtual bool ProfileShown() const { return false; }
  virtual void ShowProfileDock(bool shown) { (void)shown; }
  // The same for the pixel information dock.
  virtual bool InformationShown() const { return false; }
  virtual void ShowInformationDock(bool shown) { (void)shown; }
  // The print dialog, then one page titled documentTitle that shows picture scaled to fit the
  // page's printable area, its aspect ratio kept, centred in it (platform/printed_page.h);
  // false when the user cancels.
  virtual bool PrintPicture(const std::string& documentTitle, const ClientPicture& picture) = 0;
};

// The one window system of the process, installed by the backend before the application starts.
WindowSystem& TheWindowSystem();
void InstallWindowSystem(WindowSystem* windowSystem);

// The cursor calls of the drawing code.
void SetCursor(SystemCursor cursor);
// The status bar's message pane, where there is a window system (drawing code may run without).
void SetStatusText(const std::string& text);

// The ownerless message box: without a caption of its own it shows the system's default caption.
int MessageBox(const std::string& text, const char* caption = nullptr, unsigned style = MB_OK);

}  // namespace zandrel
