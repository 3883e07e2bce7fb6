// What a session script gives the window system: queued answers for the modal UI that later
// events open, the lines the session prints, and the errors that end it.
#pragma once
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/client_picture.h"
#include "platform/exit_status.h"
#include "platform/geometry.h"
#include "platform/file_drop.h"
#include "platform/inspection.h"

namespace zandrel {

// Accepts a path, or cancels when there is none.
struct FileAnswer {
  std::optional<std::string> path;
};

// Presses Yes or No in a message box that asks a question.
struct ReplyAnswer {
  bool yes = false;
};

// Types texts into edit boxes and checks radio buttons, then presses OK or cancels.
struct DialogAnswer {
  int dialogId = 0;
  std::vector<std::pair<int, std::string>> texts;
  std::vector<int> radios;
  bool ok = false;
};

struct SessionAnswer {
  int line = 0;
  std::string kind;  // the answer's word in the script: "file", "dialog", "band", ...
  std::variant<FileAnswer, DialogAnswer, ReplyAnswer> value;
};

// The start of a script's text for an error message: at most 200 bytes (never half a UTF-8
// character), with "..." when there is more, so that a huge line is not echoed whole.
std::string MessageExcerpt(std::string_view text);

// Ends a session: the script line and what is wrong with it.
class SessionError : public std::runtime_error {
 public:
  SessionError(int line, const std::string& message, int exitStatus = kExitBadInput)
      : std::runtime_error(message), line_(line), exitStatus_(exitStatus) {}
  int Line() const { return line_; }
  int ExitStatus() const { return exitStatus_; }

 private:
  int line_;
  int exitStatus_;
};

class SessionAnswers {
 public:
  void Push(SessionAnswer answer) { queue_.push_back(std::move(answer)); }
  bool Empty() const { return queue_.empty(); }
  std::size_t Size() const { return queue_.size(); }
  const SessionAnswer& Front() const { return queue_.front(); }
  // Takes the next answer for a modal UI that has just opened; without one the session ends.
  SessionAnswer Take(const std::string& whatOpened);

  // The line of the event being carried out, for errors that it causes.
  int CurrentLine() const { return currentLine_; }
  void SetCurrentLine(int line) { currentLine_ = line; }

 private:
  std::deque<SessionAnswer> queue_;
  int currentLine_ = 0;
};

// The lines a session prints on standard output, in the order things happen.
namespace session_log {
// A text in double quotes, with \" \\ and \n escaped, as a session script reads it back.
std::string Quote(const std::string& text);
// A text in double quotes for a printed line: as Quote, and every other control character
// escaped too (\t, \r, \xHH), so that text from outside cannot forge or garble a line.
std::string QuotePrinted(const std::string& text);
std::string IconName(unsigned style);
void Message(const std::string& text, const std::string& caption, unsigned style);
void Refused(int dialogId, const std::string& text);
void Cursor(bool wait);
// Prints one line and flushes it. A line that cannot be written (standard output closed, as
// behind `| head -1`) is reported once on standard error, and the session goes on.
void Line(const std::string& line);
// Whether a line could not be written.
bool OutputFailed();
// A file that the session asked for and the program said in a message box it could not write (a
// saved session): the session goes on, as in the window, says so on standard error once the
// event has ended, and ends with status 1.
void NoteFailedWrite(const std::string& path, const std::string& reason);
// The writes that failed since the last call, each as "cannot write PATH: REASON".
std::vector<std::string> TakeFailedWrites();
// Whether any write failed so.
bool WriteFailed();
}  // namespace session_log

// The events of a session script that act on the window, carried out by a backend: headless
// on the client-area picture, or as real input in the window.
class SessionDriver {
 public:
  virtual ~SessionDriver() = default;
  virtual void Resize(int width, int height) = 0;
  virtual void Expose(const CRect& rect) = 0;
  virtual void Command(unsigned id) = 0;
  virtual void Key(const std::string& key, unsigned command) = 0;
  virtual void Popup(CPoint client, unsigned command) = 0;
  virtual void Click(CPoint client) = 0;
  // Files dropped on the view.
  virtual void DropFiles(const FileDrop& drop) = 0;
  // An inspection input: the pointer's move, the wheel's zoom, a pan, Home, a pin.
  virtual void Inspect(const InspectionEvent& event) { (void)event; }
  virtual ClientPicture Screenshot() = 0;
  virtual SessionAnswers& Answers() = 0;
};

}  // namespace zandrel
