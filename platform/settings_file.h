// The per-user settings: an INI file in the user's configuration folder, under the settings
// key, named after the application title, with the recent-file list in its section
// "[Recent File List]" as the keys File1 .. FileN. The list owns those keys only: every other
// line, key and section of the file is kept as it stands.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zandrel {

// $XDG_CONFIG_HOME/KEY/TITLE.conf, with $HOME/.config when XDG_CONFIG_HOME is unset or empty;
// empty when neither is set.
std::string UserSettingsPath(const std::string& key, const std::string& title);

// Where the process keeps its settings: the user's file (the default), another file, or none at
// all, so that sessions run side by side share no file, no lock and no sync. With none, nothing
// is read or written: the recent-file list starts empty and lasts as long as the process.
void UseSettingsFile(const std::string& path);
void UseNoSettingsFile();
// The file chosen, or the user's when none was; empty for none.
std::string ChosenSettingsPath(const std::string& key, const std::string& title);

// The files a user opened or saved last, most recent first, at most `size` entries: full paths,
// or lines of words for what one path does not name (a scene with its load settings). The
// file is read at start and changed only when the list changes: the change is made to the file
// as it is then (another session may have changed it meanwhile), under a lock on a lock file
// beside it, and written whole or not at all. A file that cannot be locked, read or written is
// said once a process on standard error; the session goes on with the list in memory.
class RecentFileList {
 public:
  RecentFileList() = default;
  RecentFileList(std::string settingsPath, int size);

  // Puts the full path of path first, without a duplicate, and writes the file when that
  // changes it. A path with a line break has no place in a line of the file and is left out.
  // False when the file could not be written.
  bool Add(const std::string& path);
  // The same for an entry that is not a path (it does not start with '/'), as it stands: a line
  // of words that loads a scene or a set of band files again.
  bool AddEntry(const std::string& entry);
  const std::vector<std::string>& Entries() const { return entries_; }
  const std::string& SettingsPath() const { return settingsPath_; }

 private:
  std::string settingsPath_;
  int size_ = 0;
  std::vector<std::string> entries_;
};

// One value of the settings file, "[SECTION]" then "KEY=VALUE": read as the file is now, and
// written under the same lock as the list, the file's other lines kept. A write is made only when
// the value changes; false when the file cannot be written (said once, as for the list).
std::optional<std::string> ReadSettingsValue(const std::string& settingsPath, const std::string& section,
                                             const std::string& key);
bool WriteSettingsValue(const std::string& settingsPath, const std::string& section, const std::string& key,
                        const std::string& value);
// The text with KEY set in SECTION (the section added at the end when there is none).
std::string WithSettingsValue(const std::string& text, const std::string& section, const std::string& key,
                              const std::string& value);

// The list's section of an INI text, and the text with that list in place of the old one.
std::vector<std::string> ReadRecentFiles(const std::string& text, int size);
std::string WithRecentFiles(const std::string& text, const std::vector<std::string>& entries, int size);

}  // namespace zandrel
