/*
 * Lets ordinary script events through one by one, but holds back those of a saved session until
 * the whole session has been accepted. Take switches to holding when it meets the session mark,
 * and Finish then fills in the resolved files and releases the events.
 */
#include "session/saved_session_gate.h"

#include "platform/control_characters.h"
#include "platform/session.h"

namespace zandrel {

void SavedSessionGate::Refuse(int number, const std::string& error) const {
  throw SessionError(number, "this saved session cannot be opened: " + error +
                                 " (a saved session only loads files of its own folder; --allow-session-commands "
                                 "plays it as a script)");
}

std::optional<ScriptLine> SavedSessionGate::Take(std::string_view text, ParsedLine parsed, int number) {
  // The marking line itself falls through to the reader below. Once an event has passed, a later
  // mark is just a comment.
  if (!session_ && play_ == SavedSessionPlay::DataOnly && !eventSeen_ && IsBlankOrCommentScriptLine(text) &&
      IsSessionMarkLine(text))
    session_.emplace(folder_);
  if (session_) {
    std::string error;
    // The reader judges the line before its parse error is looked at, so a line foreign to
    // sessions gets the refusal even when malformed.
    if (!session_->Take(text, error)) Refuse(number, error);
    if (parsed.error) throw SessionError(parsed.error->line, parsed.error->message);
    if (parsed.event) held_.push_back(std::move(*parsed.event));
    return std::nullopt;
  }
  if (parsed.error) throw SessionError(parsed.error->line, parsed.error->message);
  if (parsed.event) eventSeen_ = true;
  return std::move(parsed.event);
}

std::vector<ScriptLine> SavedSessionGate::Finish(int lastLine) {
  if (!session_) return {};
  std::string error;
  const std::optional<SessionFileContents> contents = session_->Finish(error);
  if (!contents) Refuse(lastLine, error);
  const LoadedSource* source = &contents->source;
  // The held lines are those the reader took, in order: one scene line, or seven file answers and
  // the File Open; each takes its file as the reader resolved it.
  std::size_t nextBandFile = 0;
  for (ScriptLine& line : held_) {
    if (line.kind == ScriptLine::Kind::Scene) line.scene.paths = source->scene.files;
    auto* answer = line.kind == ScriptLine::Kind::Answer ? std::get_if<FileAnswer>(&line.answer.value) : nullptr;
    // Only file answers advance the index; the File Open line passes unchanged.
    if (answer != nullptr && nextBandFile < source->bandFiles.size()) answer->path = source->bandFiles[nextBandFile++];
  }
  return std::move(held_);
}

}  // namespace zandrel
