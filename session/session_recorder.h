// `zandrel --record FILE`: what the user does in the window, written as a session script that
// `--script` and `--replay` play back. A script queues answers ahead of the event that opens
// the modal UI, so each event is held back until it ends and then written after the answers
// given while it ran; each completed group goes to the file at once.
#pragma once
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/script_words.h"
#include "platform/session.h"
#include "platform/session_recording.h"

namespace zandrel {

class SessionRecorder : public SessionRecording {
 public:
  // Takes each completed group of lines; gives false when they could not be written, after
  // which nothing more is offered.
  using Writer = std::function<bool(const std::string& lines)>;
  // Whether a command's menu item shows its check mark once the command's handler has returned.
  using CheckedQuery = std::function<bool(unsigned command)>;

  // checked asks the main frame when left out.
  explicit SessionRecorder(Writer write, CheckedQuery checked = {});

  // The comment lines at the top: when (UTC) and with which version the session was recorded,
  // and the start-up arguments that shape the document, which a replay needs as well. False
  // when they could not be written.
  bool Start(const std::string& utcTime, const std::vector<std::string>& startArguments);
  // The view starts with the aspect ratio kept (the user's setting): the record says so first,
  // since a replay starts without it.
  void StartsWithAspectKept();
  // The same for View > Keep Picture, which a replay starts without too.
  void StartsWithPictureKept();
  // Writes a resize and a pointer move not written yet. An event still open never ended and is
  // left out.
  void Finish();

  void BeginMenuCommand(unsigned command) override;
  void BeginKey(const std::string& key, unsigned command) override;
  void BeginPopup(CPoint client) override;
  void PopupChosen(unsigned command) override;
  void BeginClick(CPoint client) override;
  void BeginDrop(const FileDrop& drop) override;
  void BeginInspection(const InspectionEvent& event) override;
  void EndEvent() override;
  void ClientResized(int width, int height) override;
  void FileChosen(const std::optional<std::string>& path) override;
  void PrintedOnPrinter(const std::string& printer) override;
  void DialogButton(const CDialog& dialog, const DialogControls& controls, int button) override;
  void DialogRefused(const CDialog& dialog) override;
  void DialogEnded(const CDialog& dialog) override;
  void BoxAnswered(bool yes) override;

 private:
  struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };
  // One event with the answers given while it ran.
  struct Group {
    std::string event;  // empty while a popup waits for its choice, for a dismissed popup, and
                        // for a pointer move or leave, which are written apart
    bool popup = false;
    CPoint client;
    std::vector<std::string> answers;
    // The event and its one dialog answer as one line of their own (`index ...`, `mask ...`),
    // written in their place when that answer is all the group holds.
    std::string ownLine;
  };
  // The presses of an open dialog, each an answer.
  struct OpenDialog {
    const CDialog* dialog = nullptr;
    std::vector<DialogAnswer> attempts;
    bool refused = false;
  };

  void Begin(Group group);
  // An event that has a line: the pending resize and pointer move go first.
  void BeginWritten(std::string event);
  // The line of a pointer move not written yet; empty when there is none.
  std::string TakeMove();
  void Answer(const std::string& line);
  OpenDialog& DialogEntry(const CDialog& dialog);
  // The size line when the client size differs from the one the script has reached.
  std::string SizeChange();
  void Write(const std::string& lines);

  Writer write_;
  CheckedQuery checked_;
  bool failed_ = false;
  // The last pointer move since the last written line: only it is written, before what follows.
  std::optional<CPoint> move_;
  // The move that a leave dropped, written after all before a pin at its point (the profile's
  // Pin button, pressed once the pointer has left the view for it).
  std::optional<CPoint> leftAt_;
  Size size_;
  Size written_;
  std::vector<Group> groups_;
  std::vector<OpenDialog> dialogs_;
};

// The time now as an ISO 8601 UTC date-time, such as 2024-05-01T09:30:00Z.
std::string UtcTimeNow();

// The file a recording goes to. An existing recording is replaced only once the window has
// started (Begin): until then the lines wait in memory, so that a start that fails leaves it as
// it was. Begin writes them to a new file beside the target and renames that over it; every
// later write is appended and reaches the file at once, so that a killed session keeps all its
// completed events. A write that fails is cut back, so that the file ends with the last
// complete write. A target that is no regular file (a device, a pipe) is written from the start.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // False with the reason when path cannot be written; a regular file is not changed yet.
  bool Open(const std::string& path, std::string& error);
  // False with the reason when the text did not reach the file; nothing more is written then.
  bool Write(const std::string& text, std::string& error);
  // Puts the lines written so far in place of the old file; false with the reason on failure.
  bool Begin(std::string& error);

 private:
  std::string Failure(int reason) const;

  int fd_ = -1;
  std::string path_;
  bool begun_ = false;
  bool failed_ = false;
  std::string held_;      // the lines before Begin
  std::size_t size_ = 0;  // the bytes in the file, all of them complete lines
};

}  // namespace zandrel
