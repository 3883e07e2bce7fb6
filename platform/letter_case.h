// Letters in any case, as ASCII defines them whatever the locale: the one rule wherever the
// program takes a name in any case (a file's extension, a metadata file's name, a band or index
// name, a word of a script or a file). Bytes other than A-Z and a-z stay as they are.
#pragma once
#include <string>
#include <string_view>

namespace zandrel {

char LowerAscii(char c);
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Whether the name ends in the extension (or any ending), letters in any case: "shot.PNG" has
// ".png". The format of every file the program writes, and the kind of a file it reads by its
// name, follow this rule.
bool HasExtension(std::string_view name, std::string_view extension);

}  // namespace zandrel
