/*
 * Passes a session's events to the driver and the window system's calls to the real one, swapping
 * in other band files on the way. Each event first goes through StartEvent, which notes whether it
 * is a File Open and restarts the count. The choosers that the event opens then come back through
 * RunFileChooser, which uses that state to pick the next path.
 */
#include "session/band_file_choices.h"

#include "platform/cmd_target.h"

namespace zandrel {

// Both references are kept but not owned, so the window system and the driver must outlive this
// object.
BandFileChoices::BandFileChoices(WindowSystem& windowSystem, SessionDriver& driver, std::vector<std::string> bands)
    : windowSystem_(windowSystem), driver_(driver), bands_(std::move(bands)) {}

// Must run before the event reaches the driver, because the choosers may open while the driver is
// still handling it.
void BandFileChoices::StartEvent(unsigned command) {
  inFileOpen_ = command == ID_FILE_OPEN;
  accepted_ = 0;
}

std::optional<std::string> BandFileChoices::RunFileChooser(FileChooserMode mode, const std::string& folder) {
  std::optional<std::string> chosen = windowSystem_.RunFileChooser(mode, folder);
  // The real chooser has already run, so the script's answer is used up even when its path is
  // replaced. A cancel neither takes a path nor advances the count: accept, cancel, accept yields
  // the first and second band files. Once the list is used up, the script's own paths stand.
  if (chosen && inFileOpen_ && mode == FileChooserMode::Open && accepted_ < bands_.size()) chosen = bands_[accepted_++];
  return chosen;
}

int BandFileChoices::RunDialog(CDialog& dialog) { return windowSystem_.RunDialog(dialog); }

void BandFileChoices::ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) {
  windowSystem_.ReportValidationFailure(dialog, message, controlId);
}

int BandFileChoices::ShowMessageBox(const MessageBoxRequest& request) { return windowSystem_.ShowMessageBox(request); }

void BandFileChoices::SetCursor(SystemCursor cursor) { windowSystem_.SetCursor(cursor); }

unsigned BandFileChoices::TrackPopupMenu(const MenuItem& popup, CPoint screenPoint) {
  return windowSystem_.TrackPopupMenu(popup, screenPoint);
}

std::optional<std::string> BandFileChoices::RunFilteredFileChooser(FileChooserMode mode, const std::string& folder,
                                                                   const std::string& title,
                                                                   const std::vector<FileFilter>& filters) {
  // This bypasses the substitution and leaves accepted_ alone, even during a File Open.
  return windowSystem_.RunFilteredFileChooser(mode, folder, title, filters);
}

void BandFileChoices::RunWithProgress(const std::string& text, const std::function<void()>& work,
                                      const std::function<double()>& fraction, const std::function<void()>& cancel) {
  windowSystem_.RunWithProgress(text, work, fraction, cancel);
}

void BandFileChoices::SetStatusText(const std::string& text) { windowSystem_.SetStatusText(text); }

bool BandFileChoices::PrintPicture(const std::string& documentTitle, const ClientPicture& picture) {
  return windowSystem_.PrintPicture(documentTitle, picture);
}

void BandFileChoices::ShowInspection(const InspectionReport& report) { windowSystem_.ShowInspection(report); }

bool BandFileChoices::ProfileShown() const { return windowSystem_.ProfileShown(); }

void BandFileChoices::ShowProfileDock(bool shown) { windowSystem_.ShowProfileDock(shown); }

void BandFileChoices::Resize(int width, int height) {
  // Command 0 stands for an event that carries no command; it clears the File Open state left by
  // the event before.
  StartEvent(0);
  driver_.Resize(width, height);
}

void BandFileChoices::Expose(const CRect& rect) {
  StartEvent(0);
  driver_.Expose(rect);
}

void BandFileChoices::Command(unsigned id) {
  StartEvent(id);
  driver_.Command(id);
}

void BandFileChoices::Key(const std::string& key, unsigned command) {
  // A key or popup that carries ID_FILE_OPEN counts as a File Open just as the menu command does.
  StartEvent(command);
  driver_.Key(key, command);
}

void BandFileChoices::Popup(CPoint client, unsigned command) {
  StartEvent(command);
  driver_.Popup(client, command);
}

void BandFileChoices::Click(CPoint client) {
  StartEvent(0);
  driver_.Click(client);
}

void BandFileChoices::DropFiles(const FileDrop& drop) {
  StartEvent(0);
  driver_.DropFiles(drop);
}

void BandFileChoices::Inspect(const InspectionEvent& event) {
  StartEvent(0);
  driver_.Inspect(event);
}

// Not an event, so the count of accepted files is left as it is.
ClientPicture BandFileChoices::Screenshot() { return driver_.Screenshot(); }

SessionAnswers& BandFileChoices::Answers() { return driver_.Answers(); }

}  // namespace zandrel
