/*
 * Brackets each user event for the installed recording: a factory function reports the start, and
 * the destructor of the object it returns reports the end. The recording is a plain process-wide
 * pointer that is not owned here.
 */
#include "platform/session_recording.h"

namespace zandrel {
namespace {
SessionRecording* g_recording = nullptr;
}

SessionRecording* TheSessionRecording() { return g_recording; }

void InstallSessionRecording(SessionRecording* recording) { g_recording = recording; }

RecordedEvent RecordedEvent::MenuCommand(unsigned command) {
  if (g_recording != nullptr) g_recording->BeginMenuCommand(command);
  // The caller must keep the returned object in a variable until the handlers are done; a
  // discarded result ends the event at once.
  return RecordedEvent(g_recording);
}

RecordedEvent RecordedEvent::Key(const std::string& key, unsigned command) {
  if (g_recording != nullptr) g_recording->BeginKey(key, command);
  return RecordedEvent(g_recording);
}

RecordedEvent RecordedEvent::Popup(CPoint client) {
  if (g_recording != nullptr) g_recording->BeginPopup(client);
  return RecordedEvent(g_recording);
}

RecordedEvent RecordedEvent::Click(CPoint client) {
  if (g_recording != nullptr) g_recording->BeginClick(client);
  return RecordedEvent(g_recording);
}

RecordedEvent RecordedEvent::Drop(const FileDrop& drop) {
  if (g_recording != nullptr) g_recording->BeginDrop(drop);
  return RecordedEvent(g_recording);
}

RecordedEvent RecordedEvent::Inspection(const InspectionEvent& event) {
  if (g_recording != nullptr) g_recording->BeginInspection(event);
  return RecordedEvent(g_recording);
}

RecordedEvent::~RecordedEvent() {
  // Uses the pointer taken at the start, so the end reaches the same recording even if another was
  // installed meanwhile.
  if (recording_ != nullptr) recording_->EndEvent();
}

}  // namespace zandrel
