/*
 * Splits a script line into tokens and, in the other direction, writes a text as a single word for
 * such a line. Splitting, trimming and the choice to quote all use kScriptBlanks, so they agree on
 * what separates words.
 */
#include "platform/script_words.h"

#include "platform/session.h"

namespace zandrel {

bool IsScriptBlank(char c) { return kScriptBlanks.find(c) != std::string_view::npos; }

bool IsBlankOrCommentScriptLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(kScriptBlanks);
  return first == std::string_view::npos || line[first] == '#';
}

std::string_view TrimScriptBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kScriptBlanks);
  if (first == std::string_view::npos) return {};
  // The last non-blank exists because first was found; with first 1 and last 2 the length is 2.
  return text.substr(first, text.find_last_not_of(kScriptBlanks) - first + 1);
}

// On failure returns nullopt and sets error; on success error stays untouched, and a blank line
// gives an empty list.
std::optional<std::vector<ScriptToken>> TokenizeScriptLine(std::string_view line, std::string& error) {
  std::vector<ScriptToken> tokens;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsScriptBlank(line[i])) ++i;
    if (i >= line.size()) break;
    ScriptToken token;
    // Quoted and bare pieces that touch join: a"b c"d becomes one token, ab cd, marked quoted, and
    // "" yields an empty token.
    while (i < line.size() && !IsScriptBlank(line[i])) {
      if (line[i] != '"') {
        token.text += line[i++];
        continue;
      }
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          token.text += c;
          continue;
        }
        // A backslash ending the line leaves closed false, so it is reported as an unclosed text.
        if (i >= line.size()) break;
        const char escaped = line[i++];
        if (escaped == 'n') token.text += '\n';
        else if (escaped == '"' || escaped == '\\') token.text += escaped;
        else {
          error = std::string("unknown escape \\") + escaped + " in a quoted text";
          return std::nullopt;
        }
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return std::nullopt;
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::string ScriptWord(const std::string& text) {
  // Blanks would split the word; a line feed, a quote or a backslash need an escape.
  static const std::string kQuotedCharacters = std::string(kScriptBlanks) + "\n\"\\";
  // An empty text would vanish unquoted; cancel, none and ok are quoted so the token's quoted flag
  // tells them from the bare words.
  const bool plain = !text.empty() && text.find_first_of(kQuotedCharacters) == std::string::npos && text != "cancel" &&
                     text != "none" && text != "ok";
  return plain ? text : session_log::Quote(text);
}

}  // namespace zandrel
