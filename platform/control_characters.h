// Text from outside (a file's name, a library's message) shown to the user or printed: control
// characters written out as escapes, so that such text cannot move the cursor, clear the
// terminal or forge a line of output.
#pragma once
#include <string>
#include <string_view>

namespace zandrel {

// Whether the text holds a control character (below 0x20, or 0x7F).
bool HasControlCharacters(std::string_view text);

// The text with a newline as \n, a tab as \t, a carriage return as \r and every other control
// character as \xHH; all other bytes (UTF-8 too) as they are.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace zandrel
