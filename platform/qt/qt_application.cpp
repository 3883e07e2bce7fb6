#include "platform/window_run.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#if ZANDREL_WITH_XKB
#include <xcb/xcb.h>
#endif

#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_session_driver.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/qt/qt_window_system.h"

namespace zandrel {
namespace {

constexpr QSize kStartClientSize{1004, 804};

// Plays the script in the window; gives its exit status.
int PlayReplay(QtMainWindow& window, QtWindowSystem& windowSystem, const WindowRunOptions& options) {
  QtSessionDriver driver(window, windowSystem);
  if (!driver.Prepare(kStartClientSize)) {
    std::cerr << "zandrel: the window did not take its client area of " << kStartClientSize.width() << " x "
              << kStartClientSize.height() << "\n";
    return 2;
  }
  try {
    // The start's load runs as the replay's first event would: its boxes are answered as theirs.
    if (options.afterShown) {
      options.afterShown();
      window.FinishHandler();
    }
    return options.replay(driver);
  } catch (const std::exception& error) {
    std::cout << std::flush;
    std::cerr << "zandrel: the replay stopped: " << error.what() << '\n';
    return 2;
  }
}

// Qt ends the process with abort() when it cannot open the window (no display, no platform
// plugin). While the application object is made, such an end is said in the program's words
// and is the exit status 2 of a failed start.
QtMessageHandler g_qtMessages = nullptr;

void StartMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    g_qtMessages(type, context, message);
    return;
  }
  std::cout << std::flush;
  std::cerr << "zandrel: cannot open the window: " << message.toStdString() << '\n' << std::flush;
  std::_Exit(2);
}

// Why the X display cannot take the window ("DISPLAY is not set", ...); nothing when it can, or
// when Qt may show the window elsewhere: on a platform other than xcb named in QT_QPA_PLATFORM
// (offscreen, vnc, a list to try in turn), or on Wayland when no platform is named.
std::string MissingDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string_view named = platform != nullptr ? platform : "";
  if (!named.empty() && named != "xcb" && !named.starts_with("xcb:")) return {};
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (named.empty() && wayland != nullptr && *wayland != '\0') return {};
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "DISPLAY is not set";
#if ZANDREL_WITH_XKB
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!reached) return "DISPLAY=" + std::string(display) + " cannot be reached";
#endif
  return {};
}

}  // namespace

int RunInWindow(CWinApp& app, int& argc, char** argv, const WindowRunOptions& options) {
  // Said before Qt starts, in one line: once started, Qt lists its platform plugins first.
  if (const std::string missing = MissingDisplay(); !missing.empty()) {
    std::cout << std::flush;
    std::cerr << "zandrel: no display to open the window on (" << missing << "); --script FILE runs without one\n";
    return 2;
  }
  // Qt scales the widgets for the screen as it does for any program; the view keeps its client
  // area in device pixels, one client pixel to one screen pixel.
  g_qtMessages = qInstallMessageHandler(StartMessages);
  QApplication application(argc, argv);
  qInstallMessageHandler(g_qtMessages);
  QApplication::setQuitOnLastWindowClosed(false);
  QtWindowSystem windowSystem;
  InstallWindowSystem(&windowSystem);
  if (!app.InitInstance()) {
    InstallWindowSystem(nullptr);
    std::cerr << "zandrel: cannot start\n";
    return 2;
  }
  if (options.afterStart) options.afterStart();

  int status = 0;
  {
    QtMainWindow window(app);
    windowSystem.SetMainWindow(&window);
    // A replay's client area is the script's, in device pixels; the user's window is as large on
    // a screen of any scale, in its logical pixels, and so are the texts drawn in its view.
    const qreal ratio = window.devicePixelRatioF();
    if (options.replay) {
      window.SetInitialClientSize(kStartClientSize);
    } else {
      window.SetInitialClientSize(kStartClientSize * ratio);
      window.ViewWidget()->FollowScreenScale(true);
    }
    window.show();
    // What the window waits for at start, then the replay, one after the other: the replay's
    // events come after the start's load, as a user's would.
    window.SetCloseDeferred(options.replay != nullptr);
    QTimer::singleShot(0, &window, [&] {
      if (!options.replay) {
        if (options.afterShown) {
          options.afterShown();
          window.FinishHandler();
        }
        return;
      }
      status = PlayReplay(window, windowSystem, options);
      if (options.exitAfterReplay) window.close();
      window.SetCloseDeferred(false);
    });
    QApplication::exec();
    windowSystem.SetMainWindow(nullptr);
  }
  app.ExitInstance();
  InstallWindowSystem(nullptr);
  return status;
}

}  // namespace zandrel
