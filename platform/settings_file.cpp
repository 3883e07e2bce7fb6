/*
 * Reads and edits an INI text line by line, for the recent-file list and for single values. The
 * parsing and rewriting functions work on strings alone; ReadText and WriteWholeFile do the file
 * access around them. A change takes the lock, reads the file again, builds the new text and
 * replaces the file, in that order, so that processes sharing the file do not undo each other's
 * changes. An empty settings path means that nothing is kept, which counts as success when
 * writing.
 */
#include "platform/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/control_characters.h"

namespace zandrel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSection = "Recent File List";
constexpr std::string_view kKeyPrefix = "File";

// A line of blanks alone gives an empty view; past that check the search from the end must find
// something too.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The views point into text, which must outlive them. A final line break adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // Without a further line break find gives npos, which min turns into the text's size; start
    // then passes the end and the loop stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// "[NAME]" gives NAME; a line that is no section header gives nothing.
bool SectionName(std::string_view line, std::string_view& name) {
  const std::string_view trimmed = Trim(line);
  // The length is tested first, since front and back of an empty view are undefined. "[]" is still
  // a header, with an empty name, and so ends the section before it.
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  name = Trim(trimmed.substr(1, trimmed.size() - 2));
  return true;
}

// The n of a line "Filen=..." with n in 1..size, the list's own keys; 0 for any other line.
int OwnedKey(std::string_view line, int size, std::string_view& value) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return 0;
  const std::string_view key = Trim(line.substr(0, equals));
  if (!key.starts_with(kKeyPrefix)) return 0;
  const std::string_view digits = key.substr(kKeyPrefix.size());
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The digits must fill the rest of the key: "File2x" stops the parse at x and is left alone as
  // somebody else's key.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 0;
  // With size 4, File5 is not the list's own, so a rewrite keeps that line.
  if (number < 1 || number > size) return 0;
  // Blanks after the equals sign are spacing (a full path starts with '/'); a trailing CR is a
  // line end of a file edited elsewhere.
  value = line.substr(equals + 1);
  // A value of blanks alone gives npos, and min keeps remove_prefix within the view. Trailing
  // blanks stay, since a file name may end in one.
  value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
  if (value.ends_with('\r')) value.remove_suffix(1);
  return number;
}

// The file's text; a missing file reads as empty. False when it exists but cannot be read, so
// that it is never replaced by a text that lost what it held.
bool ReadText(const std::string& path, std::string& text) {
  text.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // Only a file that does not exist counts as empty; a refused permission, say, must not look like
  // an empty file that may be overwritten.
  if (file == nullptr) return errno == ENOENT;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  const bool read = std::ferror(file) == 0;
  // fclose may change errno, and SayCannotKeep reports the reason from it after the return.
  const int reason = errno;
  std::fclose(file);
  errno = reason;
  return read;
}

// An exclusive lock on PATH.lock for as long as the object lives. The settings file itself
// cannot carry the lock: each write renames a new file over it.
class SettingsLock {
 public:
  // O_CLOEXEC keeps the descriptor out of programs this process starts; one that inherited it
  // would keep the lock held after this object is gone.
  explicit SettingsLock(const std::string& settingsPath)
      : fd_(::open((settingsPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ < 0) return;
    // Waits until the other holder lets go. A signal may interrupt the wait, which is then simply
    // taken up again.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~SettingsLock() {
    // Closing the descriptor releases the lock; the lock file itself stays on disk for the next
    // holder.
    if (fd_ >= 0) ::close(fd_);
  }
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A settings file that cannot be kept is said once: a session that loads a hundred scenes with
// an unwritable configuration folder says it once, not a hundred times.
void SayCannotKeep(const char* what, const std::string& path) {
  // Taken before anything else here can change errno.
  const int reason = errno;
  static std::atomic<bool> said{false};
  // exchange returns the old value, so just one caller gets through even among several threads.
  // The flag is shared by lock, read and write failures and by all paths.
  if (said.exchange(true)) return;
  std::cerr << "zandrel: cannot " << what << " the settings file " << EscapeControlCharacters(path) << ": "
            << WriteFailureReason(reason) << "; the settings are not kept\n";
}

// The choice is looked up when ChosenSettingsPath is called, and a RecentFileList keeps the path
// it was given. UseSettingsFile or UseNoSettingsFile must therefore run before the list is made.
enum class SettingsPlace { User, File, None };
SettingsPlace g_place = SettingsPlace::User;
std::string g_chosenFile;

}  // namespace

void UseSettingsFile(const std::string& path) {
  g_place = SettingsPlace::File;
  g_chosenFile = path;
}

void UseNoSettingsFile() {
  g_place = SettingsPlace::None;
  g_chosenFile.clear();
}

std::string ChosenSettingsPath(const std::string& key, const std::string& title) {
  switch (g_place) {
    case SettingsPlace::File: return g_chosenFile;
    case SettingsPlace::None: return {};
    case SettingsPlace::User: break;
  }
  return UserSettingsPath(key, title);
}

std::string UserSettingsPath(const std::string& key, const std::string& title) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path base;
  // A variable that is set but empty counts as unset. With only HOME=/home/u, key K and title T
  // the result is /home/u/.config/K/T.conf.
  if (configHome != nullptr && *configHome != '\0') {
    base = configHome;
  } else if (home != nullptr && *home != '\0') {
    base = fs::path(home) / ".config";
  } else {
    return {};
  }
  return (base / key / (title + ".conf")).string();
}

// Sorts the values into slots by key number, then closes the gaps and drops duplicates. With size
// 4, the lines File3=/b, File1=/a and File4=/a fill slots 3, 1 and 4 and give /a, /b.
std::vector<std::string> ReadRecentFiles(const std::string& text, int size) {
  // A negative size would otherwise convert to a huge count.
  std::vector<std::string> values(static_cast<std::size_t>(std::max(size, 0)));
  std::vector<bool> seen(values.size(), false);
  bool inSection = false;
  for (const std::string_view line : SplitLines(text)) {
    std::string_view name;
    if (SectionName(line, name)) {
      inSection = name == kSection;
      continue;
    }
    std::string_view value;
    const int number = inSection ? OwnedKey(line, size, value) : 0;
    // The test for 0 comes first, as it guards the index. The first line of a repeated key wins,
    // even when its value is empty.
    if (number == 0 || seen[number - 1]) continue;
    seen[number - 1] = true;
    values[number - 1] = value;
  }
  std::vector<std::string> entries;
  for (std::string& value : values)
    if (!value.empty() && std::find(entries.begin(), entries.end(), value) == entries.end())
      entries.push_back(std::move(value));
  return entries;
}

// Copies the text line by line, leaving out the list's old keys and putting the new ones in once.
// With entries /b and /a, a section holding File1=/a and Colour=1 becomes File1=/b, File2=/a,
// Colour=1.
std::string WithRecentFiles(const std::string& text, const std::vector<std::string>& entries, int size) {
  std::string listed;
  for (std::size_t i = 0; i < entries.size(); ++i)
    listed += std::string(kKeyPrefix) + std::to_string(i + 1) + "=" + entries[i] + "\n";
  std::string out;
  bool inSection = false;
  bool placed = false;
  for (const std::string_view line : SplitLines(text)) {
    std::string_view name;
    std::string_view value;
    if (SectionName(line, name)) {
      inSection = name == kSection;
      out.append(line).append("\n");
      // The list goes right below the first header of its section.
      if (inSection && !placed) out += listed;
      placed = placed || inSection;
      continue;
    }
    // Old keys go from every section of this name, including a repeated one further down, so none
    // can come back on the next read.
    if (inSection && OwnedKey(line, size, value) != 0) continue;
    out.append(line).append("\n");
  }
  if (!placed) out += "[" + std::string(kSection) + "]\n" + listed;
  return out;
}

namespace {

// The value of KEY in SECTION of an INI text, its first one.
std::optional<std::string> ValueIn(const std::string& text, const std::string& section, const std::string& key) {
  bool inSection = false;
  for (const std::string_view line : SplitLines(text)) {
    std::string_view name;
    if (SectionName(line, name)) {
      inSection = name == section;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inSection && equals != std::string_view::npos && Trim(line.substr(0, equals)) == key)
      return std::string(Trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace

// The new line goes right below the first matching header and old lines of the key are dropped
// from all sections of that name, so ValueIn finds the new value first.
std::string WithSettingsValue(const std::string& text, const std::string& section, const std::string& key,
                              const std::string& value) {
  std::string out;
  bool inSection = false, placed = false;
  for (const std::string_view line : SplitLines(text)) {
    std::string_view name;
    if (SectionName(line, name)) {
      inSection = name == section;
      out.append(line).append("\n");
      if (inSection && !placed) out += key + "=" + value + "\n";
      placed = placed || inSection;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inSection && equals != std::string_view::npos && Trim(line.substr(0, equals)) == key) continue;
    out.append(line).append("\n");
  }
  if (!placed) out += "[" + section + "]\n" + key + "=" + value + "\n";
  return out;
}

std::optional<std::string> ReadSettingsValue(const std::string& settingsPath, const std::string& section,
                                             const std::string& key) {
  std::string text;
  // A missing file reads as empty text and so ends as nothing too; callers cannot tell it from an
  // unreadable file or an absent key.
  if (settingsPath.empty() || !ReadText(settingsPath, text)) return std::nullopt;
  return ValueIn(text, section, key);
}

bool WriteSettingsValue(const std::string& settingsPath, const std::string& section, const std::string& key,
                        const std::string& value) {
  // A line break in the value would start a new line of the file, so such a value is left out
  // without counting as a failure.
  if (settingsPath.empty() || value.find_first_of("\r\n") != std::string::npos) return true;
  std::error_code error;
  // The folder must exist before the lock, whose file lies in it. The error is not looked at here,
  // because opening the lock file then fails and is reported.
  fs::create_directories(fs::path(settingsPath).parent_path(), error);
  // Held until the return, across reading, comparing and writing. Otherwise two processes could
  // start from the same old text, and the later rename would lose the earlier change.
  const SettingsLock lock(settingsPath);
  if (!lock.Held()) {
    SayCannotKeep("lock", settingsPath);
    return false;
  }
  std::string text;
  if (!ReadText(settingsPath, text)) {
    SayCannotKeep("read", settingsPath);
    return false;
  }
  // An absent key gives nothing, which differs from every value, even an empty one, so it is
  // written.
  if (ValueIn(text, section, key) == value) return true;
  if (!WriteWholeFile(settingsPath, WithSettingsValue(text, section, key, value))) {
    SayCannotKeep("write", settingsPath);
    return false;
  }
  return true;
}

RecentFileList::RecentFileList(std::string settingsPath, int size)
    : settingsPath_(std::move(settingsPath)), size_(size) {
  // Read without the lock: the file is only ever replaced whole, never changed in place.
  std::string text;
  if (!settingsPath_.empty() && ReadText(settingsPath_, text)) entries_ = ReadRecentFiles(text, size_);
}

bool RecentFileList::Add(const std::string& path) {
  if (path.empty()) return true;
  std::error_code error;
  // In the folder /work, "a/../b.txt" becomes /work/b.txt. The dots are resolved in the text
  // alone, without following symbolic links. Should the current folder be unavailable, the path is
  // used as given.
  const fs::path absolute = fs::absolute(path, error);
  return AddEntry((error ? fs::path(path) : absolute).lexically_normal().string());
}

bool RecentFileList::AddEntry(const std::string& entry) {
  // A default-made list has size 0 and so takes no entries.
  if (size_ <= 0 || entry.empty() || entry.find_first_of("\r\n") != std::string::npos) return true;
  std::error_code error;
  const std::string& full = entry;
  // Works on a copy, so that the old list can still be compared. With size 3 and /a, /b, /c,
  // adding /b gives /b, /a, /c, while adding /d gives /d, /a, /b.
  const auto withFirst = [&](std::vector<std::string> list) {
    std::erase(list, full);
    list.insert(list.begin(), full);
    if (static_cast<int>(list.size()) > size_) list.resize(static_cast<std::size_t>(size_));
    return list;
  };
  // Memory is changed before the file, so the entry stays listed when locking or reading fails.
  entries_ = withFirst(entries_);
  if (settingsPath_.empty()) return true;

  fs::create_directories(fs::path(settingsPath_).parent_path(), error);
  const SettingsLock lock(settingsPath_);
  if (!lock.Held()) {
    SayCannotKeep("lock", settingsPath_);
    return false;
  }
  // Read again under the lock: entries that other sessions added since the start are kept.
  std::string text;
  if (!ReadText(settingsPath_, text)) {
    SayCannotKeep("read", settingsPath_);
    return false;
  }
  const std::vector<std::string> before = ReadRecentFiles(text, size_);
  // The file's list now replaces the one in memory, with the new entry in front.
  entries_ = withFirst(before);
  // Adding the entry that is already first leaves the file untouched.
  if (entries_ == before) return true;
  if (!WriteWholeFile(settingsPath_, WithRecentFiles(text, entries_, size_))) {
    SayCannotKeep("write", settingsPath_);
    return false;
  }
  return true;
}

}  // namespace zandrel
