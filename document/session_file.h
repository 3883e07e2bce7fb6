// The document's saved form: a small session file that loads the planes' source again. It is a
// session script in form: a comment line that marks it, then a `scene` line (the scene's files
// with their load settings) or the seven `file` answers of a File Open and its `key Ctrl+O`. A
// document whose planes have no source to load again (the demonstration scene, a File Open that
// stopped short) saves the mark alone. After a scene line, the view it showed: the zoom window
// (`window X,Y,SIZE`), and the picture, a band's (`command "Disp B/W > Show Pic noK"`) or a
// composite's (`channels R G B` and `command "Disp Color > Choose Channels"`); the scene line's
// window is then the one the stretch was taken from. Its files are named relative to its folder
// and must lie there or below (document/session_paths.h).
//
// A session is data: whoever opens one (`zandrel FILE`, the recent-file list, `--script` and
// `--replay`) reads it with the reader below, which takes these data lines only, so that a shared
// file that carries the mark can load a scene or band files and show them, but never run another
// command or write.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script_words.h"
#include "document/loaded_source.h"

namespace zandrel {

// What a scene's view showed, beyond its source: its window, the window the stretch was taken
// from when a Stretch to View took it elsewhere, and the picture's bands (red, green, blue; all
// the same for a grey picture; none for another picture or a plot).
struct SessionView {
  std::optional<SceneWindow> window;
  std::optional<SceneWindow> stretchedAt;
  std::optional<std::array<int, 3>> bands;
};

// The file's text for a source whose files are already named as the session names them
// (SourceForSession), and what its view showed.
std::string SessionFileText(const LoadedSource& source, const SessionView& view = {});

// Whether a line is the mark: a comment that starts with the mark's words.
bool IsSessionMarkLine(std::string_view line);
// Whether a file's text is a session's: the mark is among the lines it starts with that a script
// ignores (blanks and comments, after a UTF-8 byte-order mark), before any other line.
bool IsSessionFileText(std::string_view text);

// What a session's text loads: its source (nothing for the mark alone) and, for a scene, the
// view it showed.
struct SessionFileContents {
  LoadedSource source;
  SessionView view;
};

// Reads a session's lines one by one: its scene line and the view's lines after it, or its seven
// band files and the File Open that reads them, each file resolved in the session's folder by the
// rule of session_paths.h.
class SavedSessionReader {
 public:
  // folder: SessionFolder() of the session's file, or the working folder for one without a file.
  explicit SavedSessionReader(std::string folder) : folder_(std::move(folder)) {}

  // Takes the next line (blank lines and comments too); false, with the reason, for a line that
  // a session does not hold or a file that the rule refuses.
  bool Take(std::string_view line, std::string& error);
  // What the lines load, every file by its resolved path; an error when the lines stop short
  // (band files without their File Open, a composite's channels without the composite).
  std::optional<SessionFileContents> Finish(std::string& error) const;

 private:
  // A line of the view after the scene's: its window or its picture.
  bool TakeViewLine(std::string_view line, const std::vector<ScriptToken>& words, std::string& error);

  std::string folder_;
  std::optional<LoadedSource> scene_;
  std::vector<std::string> files_;
  bool opened_ = false;
  SessionView view_;
  std::optional<std::array<int, 3>> channels_;  // a composite's channels, before its command
};

// A whole session's text read as above; the error does not say which line.
std::optional<SessionFileContents> ReadSessionFileText(std::string_view text, const std::string& folder,
                                                       std::string& error);

// Whether the file at path may be replaced by a save: it does not exist, is empty, or is a
// session file. Any other file is the user's data, which a save never replaces. A folder is left
// to the save, which cannot write it and says so as for any other name it cannot write.
bool SaveMayReplace(const std::string& path);

}  // namespace zandrel
