// The document's saved form: a small session file that loads the planes' source again. It is a
// session script, so `zandrel --script FILE` plays it too: a comment line that marks it, then a
// `scene` line (the scene's files with their load settings) or the seven `file` answers of a File
// Open and its `key Ctrl+O`. A document whose planes have no source to load again (the
// demonstration scene, a File Open that stopped short) saves the mark alone. After a scene line,
// the view it showed: the zoom window (`window X,Y,SIZE`), and the picture, a band's
// (`command "Disp B/W > Show Pic noK"`) or a composite's (`channels R G B` and `command "Disp
// Color > Choose Channels"`); the scene line's window is then the one the stretch was taken from.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "scene/loaded_source.h"

namespace zandrel {

// What a scene's view showed, beyond its source: its window, the window the stretch was taken
// from when a Stretch to View took it elsewhere, and the picture's bands (red, green, blue; all
// the same for a grey picture; none for another picture or a plot).
struct SessionView {
  std::optional<SceneWindow> window;
  std::optional<SceneWindow> stretchedAt;
  std::optional<std::array<int, 3>> bands;
};

// The file's text for a source, and what its view showed.
std::string SessionFileText(const LoadedSource& source, const SessionView& view = {});

// Whether a file's text is one of these: its first line is the mark.
bool IsSessionFileText(std::string_view text);

// The source a session file's text loads: nothing for the mark alone; an error for a text that
// is not one of these files or holds other lines.
struct SessionFileContents {
  LoadedSource source;
  SessionView view;
};
std::optional<SessionFileContents> ReadSessionFileText(std::string_view text, std::string& error);

// Whether the file at path may be replaced by a save: it does not exist, is empty, or is a
// session file. Any other file is the user's data, which a save never replaces. A folder is left
// to the save, which cannot write it and says so as for any other name it cannot write.
bool SaveMayReplace(const std::string& path);

}  // namespace zandrel
