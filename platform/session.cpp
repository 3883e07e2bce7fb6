#include "platform/session.h"

#include <iostream>

#include "platform/window_system.h"

namespace zandrel {

SessionAnswer SessionAnswers::Take(const std::string& whatOpened) {
  if (queue_.empty())
    throw SessionError(currentLine_, whatOpened + " opened, but no answer is queued for it");
  SessionAnswer answer = std::move(queue_.front());
  queue_.pop_front();
  return answer;
}

namespace session_log {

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
  Line("message " + Quote(text) + " caption=" + Quote(caption) + " icon=" + IconName(style));
}

void Refused(int dialogId, const std::string& text) {
  Line("refused dialog " + std::to_string(dialogId) + " " + Quote(text));
}

void Cursor(bool wait) { Line(wait ? "cursor wait" : "cursor arrow"); }

void Line(const std::string& line) { std::cout << line << '\n' << std::flush; }

}  // namespace session_log
}  // namespace zandrel
