// The session script: one event or answer per line.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/inspection.h"
#include "platform/script_words.h"
#include "platform/session.h"

namespace zandrel {

struct ScriptLine {
  enum class Kind {
    Size, Expose, Command, Key, Popup, Click, DumpResult, DumpBand, Screenshot, State, Answer, Scene, Inspect,
    Setting,          // aspect, keep, physical on|off: the view setting's command, when its check mark is not as asked
    DumpIndex,        // dump index FILE.tif
    AnsweredCommand,  // index ... and mask ...: the answer to the command's dialog, then the command
  };
  Kind kind;
  int line = 0;
  int width = 0, height = 0;  // size; the rectangle of expose is x, y, width, height
  CPoint point;               // expose, popup, click
  unsigned command = 0;       // command, key, popup
  std::string key;            // key
  int band = 0;               // dump band
  std::string file;           // dump, screenshot
  FileDrop scene;             // scene: its files and load settings
  SessionAnswer answer;       // answer
  InspectionEvent inspection;  // move, zoom, pan, home, pin
  bool settingOn = false;      // setting: the state its command's check mark must end in
};

// The dialog answers of `index NAME|EXPR [scale=LOW,HIGH]` and `mask LIST on|off`, as the script
// reader makes them; the recorder writes those lines where an answer reads back as one.
DialogAnswer SpectralIndexAnswer(const std::string& expression, const std::string& scale);
DialogAnswer MaskAnswer(const std::string& list, bool on);

struct ScriptParseError {
  int line;
  std::string message;
};

// The view settings that a command turns on and off, written as their word and the state they
// end in (`aspect on`, `keep off`, `physical on`): read so by the parser, written so by the recorder.
struct ViewSettingWord {
  const char* word;
  unsigned command;
};
const std::vector<ViewSettingWord>& ViewSettingWords();
// The setting's word of a command, or nothing for a command that is no such setting.
const char* ViewSettingWordOf(unsigned command);

struct ParsedScript {
  std::vector<ScriptLine> lines;
  std::optional<ScriptParseError> error;
};

// A whole script in memory, parsed up to its first error.
ParsedScript ParseSessionScript(std::string_view text);

// One line: its event or answer, nothing for a blank line or a comment, or what is wrong.
struct ParsedLine {
  std::optional<ScriptLine> event;
  std::optional<ScriptParseError> error;
};
ParsedLine ParseScriptLine(std::string_view text, int number);

// The script line of an inspection input that a script can hold (`move X Y`, `zoom in X Y`,
// `zoom out X Y`, `pan DX DY`, `home`, `pin X Y`, `unpin K`, `unpin all`, `window X,Y,SIZE`);
// empty for a leave, which no line holds.
std::string InspectionLine(const InspectionEvent& event);

}  // namespace zandrel
