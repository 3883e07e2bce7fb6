/*
 * Keeps the process's window system as a plain pointer and forwards the free functions to it. The
 * pointer does not own the object, so whoever installs it must keep it alive while calls can still
 * come.
 */
#include "platform/window_system.h"

#include <cassert>

namespace zandrel {
namespace {
WindowSystem* g_windowSystem = nullptr;
}

WindowSystem& TheWindowSystem() {
  assert(g_windowSystem != nullptr);
  return *g_windowSystem;
}

void InstallWindowSystem(WindowSystem* windowSystem) { g_windowSystem = windowSystem; }

void SetCursor(SystemCursor cursor) { TheWindowSystem().SetCursor(cursor); }

void SetStatusText(const std::string& text) {
  if (g_windowSystem != nullptr) g_windowSystem->SetStatusText(text);
}

int MessageBox(const std::string& text, const char* caption, unsigned style) {
  return TheWindowSystem().ShowMessageBox(
      {text, caption != nullptr ? caption : kSystemDefaultCaption, style, false});
}

}  // namespace zandrel
