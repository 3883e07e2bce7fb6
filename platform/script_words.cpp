/*
 * Splits a script line into tokens in one left-to-right pass, and does the reverse for a single
 * word. ScriptWord leaves the quoting to session_log::Quote, which writes just the three escapes
 * that the tokenizer undoes. A failed split drops the tokens gathered so far.
 */
#include "platform/script_words.h"

#include "platform/session.h"

namespace zandrel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::optional<std::vector<ScriptToken>> TokenizeScriptLine(std::string_view line, std::string& error) {
  std::vector<ScriptToken> tokens;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    ScriptToken token;
    while (i < line.size() && !IsBlank(line[i])) {
      // A quote may open in the middle of a word: ab"c d"e is one token with the text abc de.
      if (line[i] != '"') {
        token.text += line[i++];
        continue;
      }
      // Marked at the opening quote, so a bare "" still gives a token, empty but quoted.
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
  // An empty text needs quotes too, or it would vanish between the blanks.
  const bool plain = !text.empty() && text.find_first_of(" \t\r\n\"\\") == std::string::npos && text != "cancel" &&
                     text != "none" && text != "ok";
  return plain ? text : session_log::Quote(text);
}

}  // namespace zandrel
