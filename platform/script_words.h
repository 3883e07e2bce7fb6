// The words of a session script's line: split at blanks, double quotes holding blanks, with the
// escapes \" \\ and \n. The script reader, the recorder and the files that hold script lines (a
// saved session, the recent-file list) share them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

// What separates the words of a script line and what a blank line holds: spaces, tabs and
// carriage returns (a line of a file written on Windows ends in one). Everything that reads
// script lines (the script reader, a saved session, the recent-file list) decides by these.
inline constexpr std::string_view kScriptBlanks = " \t\r";
bool IsScriptBlank(char c);
// Whether the line is one that a script ignores: blank, or a comment (its first word starts
// with #).
bool IsBlankOrCommentScriptLine(std::string_view line);
// The line without the blanks at its ends.
std::string_view TrimScriptBlanks(std::string_view text);

// One word of a line, with double-quoted parts joined in.
struct ScriptToken {
  std::string text;
  bool quoted = false;
};

// Splits a line into words; nothing, with the reason, when a quote is left open or an escape is
// unknown.
std::optional<std::vector<ScriptToken>> TokenizeScriptLine(std::string_view line, std::string& error);

// A word that reads back as text: as it is when it is plain, otherwise in double quotes. The
// answer words "cancel", "none" and "ok" are quoted too.
std::string ScriptWord(const std::string& text);

}  // namespace zandrel
