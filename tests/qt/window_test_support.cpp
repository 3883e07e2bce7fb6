/*
 * Runs the program on a script in a child process, and gives in-process window tests a Qt
 * application and fakes that record what reaches them. RunReplay checks for a display, points the
 * environment into the test's folder, writes the script and starts the program, in that order. The
 * environment variables are process-wide, so IsolateEnvironment's settings outlast the test that
 * made them.
 */
#include "tests/qt/window_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/menu.h"
#include "platform/session_recording.h"
#include "tests/qt/child_process.h"

namespace zandrel::testing {

void IsolateEnvironment(const TempFolder& folder) {
  const std::filesystem::path runtime = folder.Path() / "runtime";
  // The folder has to exist before chmod; mode 0700, access for the owner alone, is what XDG asks
  // of a runtime directory.
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("HOME", (folder.Path() / "home").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void WriteShortBands(const TempFolder& folder, int rows, const std::function<std::uint8_t(int, int, int)>& sample) {
  constexpr int kSide = 2048;
  std::filesystem::create_directories(folder.Path() / "scene");
  for (int k = 1; k <= 7; ++k) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rows) * kSide);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kSide; ++c) bytes[static_cast<std::size_t>(r) * kSide + c] = sample(k, r, c);
    WriteFile(folder / ("scene/band" + std::to_string(k) + ".raw"), bytes);
  }
}

void WhenModal(std::function<bool(QWidget*)> isWanted, std::function<void(QWidget*)> action) {
  // Set up before the modal opens: the modal's own event loop then delivers the ticks.
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && isWanted(modal)) {
      // Stopping first keeps an event loop inside action from firing the timer again; deleteLater
      // keeps this lambda and its captures alive while action runs.
      timer->stop();
      timer->deleteLater();
      action(modal);
      return;
    }
    // A modal that isWanted refuses counts as a miss too; the 1000th miss, at 5 ms a tick, gives
    // up.
    if (++*tries < 1000) return;
    timer->stop();
    timer->deleteLater();
    ADD_FAILURE() << "the expected modal widget never opened";
    if (modal != nullptr) modal->close();
  });
  timer->start(5);
}

SessionRun RunReplay(const TempFolder& folder, const std::string& script, const std::vector<std::string>& args) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    ADD_FAILURE() << "window tests need a display: run them under Xvfb with DISPLAY set";
    return {};
  }
  IsolateEnvironment(folder);
  const std::filesystem::path scriptPath = folder.Path() / "session.txt";
  // The temporary stream closes at the end of this statement, so the script is written out before
  // the program starts.
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::vector<std::string> arguments = args;
  arguments.insert(arguments.end(), {"--replay", scriptPath.string(), "--exit"});
  return RunProgram(folder, arguments);
}

FakeWindowSystem::FakeWindowSystem() { InstallWindowSystem(this); }

// Installs null, not the system that was there before, so the lifetimes of two fakes must not
// overlap.
FakeWindowSystem::~FakeWindowSystem() { InstallWindowSystem(nullptr); }

int FakeWindowSystem::ShowMessageBox(const MessageBoxRequest& request) {
  messages.push_back(request.text);
  return IDOK;
}

unsigned FakeWindowSystem::TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) {
  popups.push_back({popup.text, screenPoint});
  if (recording != nullptr) recording->PopupChosen(popupChoice);
  return popupChoice;
}

std::string Describe(const InspectionEvent& event) {
  // Indexed by the numeric value of kind, so the order must follow the enumerators: value 4 prints
  // "Pan".
  static const char* const kNames[] = {"Move", "Leave", "ZoomIn", "ZoomOut", "Pan", "Home", "Pin"};
  return std::string(kNames[static_cast<int>(event.kind)]) + " (" + std::to_string(event.point.x) + ", " +
         std::to_string(event.point.y) + ") by (" + std::to_string(event.dx) + ", " + std::to_string(event.dy) + ")";
}

void InspectedView::OnInspect(const InspectionEvent& event) {
  events.push_back(event);
  log.push_back(Describe(event));
  if (onInspect) onInspect(event);
}

void InspectedView::OnLButtonUp(unsigned, CPoint point) {
  log.push_back("click " + std::to_string(point.x) + " " + std::to_string(point.y));
}

void InspectedView::OnContextMenu(CPoint screenPoint) {
  log.push_back("popup " + std::to_string(screenPoint.x) + " " + std::to_string(screenPoint.y));
}

bool InspectedView::OnViewCommand(unsigned id, CommandAction action) {
  // An id outside handled is reported as not taken; for a handled one, actions other than Run
  // return true without calling onCommand.
  if (!handled.contains(id)) return false;
  if (action == CommandAction::Run && onCommand) onCommand(id);
  return true;
}

namespace {

// The offscreen application of the test process (in a child run, on the platform the parent
// asked for), made before the first test.
class OffscreenApplication : public ::testing::Environment {
 public:
  // Qt reads QT_QPA_PLATFORM while QApplication is constructed, so the variable is set first.
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", ChildPlatform().c_str(), 1);
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  // QApplication keeps a reference to argc and uses argv for its whole life, so both are members,
  // declared before application_ and destroyed after it.
  int argc_ = 1;
  char name_[21] = "zandrel_window_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};
[[maybe_unused]] ::testing::Environment* const kOffscreenApplication =
    ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

}  // namespace

}  // namespace zandrel::testing
