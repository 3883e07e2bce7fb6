/*
 * Hands queued script answers to modal UI as it opens, and formats the lines that a session
 * prints. Message, Refused and Cursor all print through Line, which stops for the rest of the
 * process after its first failed write. Failed file writes take another path: NoteFailedWrite
 * collects them for TakeFailedWrites, and a separate flag outlives the collecting.
 */
#include "platform/session.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

#include "platform/control_characters.h"
#include "platform/window_system.h"

namespace zandrel {

// SetCurrentLine must have run for the event first, because the error carries that line.
SessionAnswer SessionAnswers::Take(const std::string& whatOpened) {
  if (queue_.empty())
    throw SessionError(currentLine_, whatOpened + " opened, but no answer is queued for it");
  SessionAnswer answer = std::move(queue_.front());
  queue_.pop_front();
  return answer;
}

std::string MessageExcerpt(std::string_view text) {
  constexpr std::size_t kMaxBytes = 200;
  if (text.size() <= kMaxBytes) return std::string(text);
  // text[end] is the first byte left out. With a two-byte character at 199 and 200, text[200] is a
  // continuation byte, so end moves to 199 and the whole character goes.
  std::size_t end = kMaxBytes;
  // Back to the start of a character: UTF-8 continuation bytes are 10xxxxxx.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

namespace session_log {
namespace {
bool g_outputFailed = false;
bool g_writeFailed = false;
std::vector<std::string> g_failedWrites;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out + '"';
}

std::string QuotePrinted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += EscapeControlCharacters(std::string_view(&c, 1));
    }
  }
  return out + '"';
}

std::string IconName(unsigned style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONERROR: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONWARNING: return "warning";
    case MB_ICONINFORMATION: return "information";
    default: return "none";
  }
}

void Message(const std::string& text, const std::string& caption, unsigned style) {
  Line("message " + QuotePrinted(text) + " caption=" + QuotePrinted(caption) + " icon=" + IconName(style));
}

void Refused(int dialogId, const std::string& text) {
  Line("refused dialog " + std::to_string(dialogId) + " " + QuotePrinted(text));
}

void Cursor(bool wait) { Line(wait ? "cursor wait" : "cursor arrow"); }

void Line(const std::string& line) {
  if (g_outputFailed) return;
  // Cleared so that an older error is not reported as the reason; EIO stands in when the stream
  // fails without setting errno.
  errno = 0;
  std::cout << line << '\n' << std::flush;
  if (std::cout) return;
  const int reason = errno != 0 ? errno : EIO;
  g_outputFailed = true;
  std::cerr << "zandrel: cannot write to standard output: " << std::strerror(reason)
            << "; the session goes on without printing\n";
}

bool OutputFailed() { return g_outputFailed; }

void NoteFailedWrite(const std::string& path, const std::string& reason) {
  g_writeFailed = true;
  // Only a session takes them; in the window without one they would pile up.
  constexpr std::size_t kMostFailuresKept = 16;
  // A 17th failure pushes out the oldest.
  if (g_failedWrites.size() >= kMostFailuresKept) g_failedWrites.erase(g_failedWrites.begin());
  g_failedWrites.push_back("cannot write " + EscapeControlCharacters(path) + ": " + EscapeControlCharacters(reason));
}

// Empties the list but leaves g_writeFailed set, so WriteFailed still answers true afterwards.
std::vector<std::string> TakeFailedWrites() { return std::exchange(g_failedWrites, {}); }

bool WriteFailed() { return g_writeFailed; }

}  // namespace session_log
}  // namespace zandrel
