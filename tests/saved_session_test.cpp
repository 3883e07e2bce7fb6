// A saved session is data, however it is opened (`zandrel FILE`, `--script FILE`, `--script -`
// from a file or a pipe, the recent-file list): it loads a scene or band files from its own folder
// and nothing else, unless --allow-session-commands plays it as a script. Save Session names the
// files relative to the session's folder and writes no session that would not open again. A
// session of blank lines made of carriage returns opens; a pipe given as the document never
// blocks the start; several files on the command line are one scene.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/session_file.h"
#include "document/session_paths.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/support/piped_session.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMark = "# Zandrel session, written by zandrel 0.1.0\n";
constexpr const char* kSettingsName = "config/Local AppWizard-Generated Applications/Zandrel.conf";
constexpr const char* kFirstRecentEntry = "command 57616\n";
// A run that hangs is ended by this alarm in the program's process instead of hanging the test.
constexpr unsigned kHangGuardSeconds = 60;

void GuardAgainstHang() { ::alarm(kHangGuardSeconds); }

// Seven band files of 4096 bytes each, band k of value 30 k, in folder.
void WriteBandFiles(const fs::path& folder) {
  fs::create_directories(folder);
  for (int k = 1; k <= 7; ++k)
    WriteFile((folder / ("band" + std::to_string(k) + ".raw")).string(),
              std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(30 * k)));
}

// A one-band Byte raster of one value everywhere.
void WriteFlatRaster(const std::string& path, int value) {
  RasterLayout layout;
  layout.value = [value](int, int, int) { return static_cast<double>(value); };
  WriteRaster(path, layout);
}

std::string BandFileLines(const std::vector<std::string>& files) {
  std::string lines;
  for (const std::string& file : files) lines += "file \"" + file + "\"\n";
  return lines;
}

std::vector<std::string> BandNames(const std::string& prefix = "") {
  std::vector<std::string> names;
  for (int k = 1; k <= 7; ++k) names.push_back(prefix + "band" + std::to_string(k) + ".raw");
  return names;
}

// The ways a user opens a session file.
enum class Way { ScriptFile, ScriptRedirected, ScriptPiped, StartFile, RecentEntry };

std::string WayName(Way way) {
  switch (way) {
    case Way::ScriptFile: return "ScriptFile";
    case Way::ScriptRedirected: return "ScriptRedirected";
    case Way::ScriptPiped: return "ScriptPiped";
    case Way::StartFile: return "StartFile";
    case Way::RecentEntry: return "RecentEntry";
  }
  return {};
}

constexpr Way kWays[] = {Way::ScriptFile, Way::ScriptRedirected, Way::ScriptPiped, Way::StartFile, Way::RecentEntry};

// Opens the session at folder/name (which holds text) the given way, followed by a state line
// where the way lets a script go on after the session. The settings live in folder/config.
SessionRun OpenSession(const TempFolder& folder, const std::string& name, const std::string& text, Way way,
                       const std::vector<std::string>& options = {}) {
  std::ofstream(folder / name, std::ios::binary) << text;
  std::ofstream(folder / "state.txt") << "state\n";
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
  std::vector<std::string> args = options;
  switch (way) {
    case Way::ScriptFile:
      args.insert(args.end(), {"--script", name});
      return RunProgram(folder, args, "", GuardAgainstHang);
    case Way::ScriptRedirected:
      args.insert(args.end(), {"--script", "-"});
      return RunProgram(folder, args, text, GuardAgainstHang);
    case Way::ScriptPiped: {
      args.insert(args.end(), {"--script", "-"});
      PipedSession piped(folder, args, {{"XDG_CONFIG_HOME", folder / "config"}});
      piped.Send(text);
      SessionRun run;
      run.exitStatus = piped.Finish();
      for (std::string line = piped.Receive(); !line.empty(); line = piped.Receive()) run.out += line + "\n";
      return run;
    }
    case Way::StartFile:
      args.insert(args.end(), {name, "--script", "state.txt"});
      return RunProgram(folder, args, "", GuardAgainstHang);
    case Way::RecentEntry:
      fs::create_directories(fs::path(folder / kSettingsName).parent_path());
      std::ofstream(folder / kSettingsName) << "[Recent File List]\nFile1=" << (folder / name) << "\n";
      args.insert(args.end(), {"--script", "recent.txt"});
      std::ofstream(folder / "recent.txt") << kFirstRecentEntry << "state\n";
      return RunProgram(folder, args, "", GuardAgainstHang);
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Which texts are sessions: the mark among the lines a script ignores, before any other line.

struct MarkCase {
  const char* name;
  std::string text;
  bool session;
};

const MarkCase kMarkCases[] = {
    {"MarkFirst", "# Zandrel session, written by zandrel 0.1.0\nscene \"a.tif\"\n", true},
    {"AfterAByteOrderMark", "\xEF\xBB\xBF# Zandrel session\n", true},
    {"AfterBlankLines", "\n\r\n \t\n# Zandrel session\n", true},
    {"AfterAComment", "#!/usr/bin/env zandrel\n# Zandrel session\nfile \"a\"\n", true},
    {"IndentedMark", "  \t# Zandrel session\n", true},
    {"WithCarriageReturns", "# Zandrel session\r\n\r\r\r\n", true},
    {"AfterAnEvent", "state\n# Zandrel session\n", false},
    {"MarkWithoutItsBlank", "#Zandrel session\n", false},
    {"OtherComment", "# Recorded 2024-05-01T09:30:00Z with zandrel 0.1.0\nstate\n", false},
    {"Empty", "", false},
};

class SessionMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SessionMark, IsSessionFileText) {
  EXPECT_EQ(IsSessionFileText(GetParam().text), GetParam().session);
}

INSTANTIATE_TEST_SUITE_P(SavedSessions, SessionMark, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The rule for a session's files, one file at a time.

struct RuleCase {
  const char* name;
  std::string named;    // as the session names it; FOLDER stands for the session's folder
  std::string folder;   // the session's folder below the test folder; "/" for the root
  std::string reason;   // a part of the reason it is refused; empty when it is taken
};

const RuleCase kRuleCases[] = {
    {"BesideTheSession", "a.raw", "proj", ""},
    {"InASubfolder", "sub/b.raw", "proj", ""},
    {"AbsoluteInTheFolder", "FOLDER/a.raw", "proj", ""},
    {"DotsThatStayInside", "sub/../a.raw", "proj", ""},
    {"LinkThatStaysInside", "inner-link.raw", "proj", ""},
    {"DotsOutOfTheFolder", "../outside.raw", "proj", "lies outside the session's folder"},
    {"AbsoluteOutside", "/etc/passwd", "proj", "lies outside the session's folder"},
    {"ShadowFile", "/etc/shadow", "proj", "lies outside the session's folder"},
    {"LinkOutOfTheFolder", "outer-link.raw", "proj", "lies outside the session's folder"},
    {"ProcessEnvironment", "/proc/self/environ", "proj", "lies outside the session's folder"},
    // A session at the root may name any file, but never a view of the system.
    {"ProcFromTheRoot", "proc/self/environ", "/", "a view of the system"},
    {"Fifo", "fifo", "proj", "not a regular file"},
    {"Folder", "sub", "proj", "Is a directory"},
    {"Missing", "missing.raw", "proj", "No such file or directory"},
    {"EmptyName", "", "proj", "No such file or directory"},
};

class SessionFileRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SessionFileRule, ResolveSessionFile) {
  const RuleCase& test = GetParam();
  TempFolder root;
  const fs::path proj = root.Path() / "proj";
  fs::create_directories(proj / "sub");
  std::ofstream(proj / "a.raw") << "a";
  std::ofstream(proj / "sub/b.raw") << "b";
  std::ofstream(root / "outside.raw") << "outside";
  fs::create_symlink("a.raw", proj / "inner-link.raw");
  fs::create_symlink("../outside.raw", proj / "outer-link.raw");
  ASSERT_EQ(::mkfifo((proj / "fifo").c_str(), 0600), 0);
  const std::string folder = test.folder == "/" ? "/" : SessionFolder((proj / "session.zan").string());
  const std::string named = ReplaceAll(test.named, "FOLDER", folder);
  std::string reason;
  const std::optional<std::string> resolved = ResolveSessionFile(named, folder, reason);
  if (test.reason.empty()) {
    ASSERT_TRUE(resolved.has_value()) << reason;
    EXPECT_EQ(*resolved, (named.starts_with('/') ? fs::path(named) : fs::path(folder) / named).lexically_normal().string());
  } else {
    EXPECT_FALSE(resolved.has_value()) << *resolved;
    EXPECT_NE(reason.find(test.reason), std::string::npos) << reason;
  }
}

INSTANTIATE_TEST_SUITE_P(SavedSessions, SessionFileRule, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Shared sessions that try to do more than load: refused every way they can be opened, with
// nothing written and nothing loaded.

struct SharedCase {
  const char* name;
  std::string text;     // after the mark; OUTSIDE stands for a folder beside the session's
  std::string refusal;  // a part of what the refusal says
};

std::string EvilLines(const std::string& bandOne) {
  std::vector<std::string> bands = BandNames();
  bands[0] = bandOne;
  return BandFileLines(bands) + "key Ctrl+O\n";
}

const SharedCase kSharedCases[] = {
    {"DumpOverAFile", EvilLines("band1.raw") + "dump band 1 victim.txt\n", "\"dump band 1 victim.txt\" is not one"},
    {"ScreenshotOverAFile", EvilLines("band1.raw") + "screenshot victim.ppm\n", "is not one that Zandrel writes"},
    {"SaveKey", "file victim.txt\nkey Ctrl+S\n", "\"key Ctrl+S\" is not one"},
    {"CancelledFileOpen", "file cancel\nkey Ctrl+O\n", "\"file cancel\" is not one"},
    {"OtherCommand", "command 32773\n", "\"command 32773\" is not one"},
    {"BandFileOfTheSystem", EvilLines("/proc/self/environ"), "\"/proc/self/environ\" cannot be opened"},
    {"BandFileOfAnotherUser", EvilLines("/etc/shadow"), "\"/etc/shadow\" cannot be opened"},
    {"BandFileOutOfTheFolder", EvilLines("OUTSIDE/outside.raw"), "outside.raw\" cannot be opened"},
    {"SceneThroughALink", "scene \"outer-link.tif\"\n", "\"outer-link.tif\" cannot be opened"},
    {"BandFileThatIsAPipe", EvilLines("fifo"), "\"fifo\" cannot be opened: it is not a regular file"},
    {"BandFilesNotOpened", BandFileLines(BandNames()), "names band files but does not open them"},
};

struct SharedTest {
  SharedCase shared;
  Way way;
};

void PrintTo(const SharedTest& test, std::ostream* out) { *out << test.shared.name << WayName(test.way); }

std::vector<SharedTest> SharedTests() {
  std::vector<SharedTest> tests;
  for (const SharedCase& shared : kSharedCases)
    for (Way way : kWays) tests.push_back({shared, way});
  return tests;
}

class SharedSession : public ::testing::TestWithParam<SharedTest> {};

// The session lies in the working folder, beside its band files and the user's file, so that the
// ways through standard input (which takes files in its file's folder, or the working folder for
// a pipe) read it in the same folder.
TEST_P(SharedSession, LoadsNothingAndWritesNothing) {
  const SharedTest& test = GetParam();
  TempFolder folder;
  TempFolder elsewhere;
  WriteBandFiles(folder.Path());
  const std::string kept = "the user's file\n";
  std::ofstream(folder / "victim.txt") << kept;
  std::ofstream(elsewhere / "outside.raw") << std::string(4096, 'x');
  WriteFlatRaster(elsewhere / "outside.tif", 7);
  fs::create_symlink(elsewhere / "outside.tif", folder.Path() / "outer-link.tif");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  const std::string text =
      kMark + ReplaceAll(test.shared.text, "OUTSIDE", "../" + elsewhere.Path().filename().string());
  const SessionRun run = OpenSession(folder, "session.zan", text, test.way);

  const bool recent = test.way == Way::RecentEntry;
  EXPECT_EQ(run.exitStatus, recent ? 0 : 2) << run.out << run.err;
  if (recent) {
    // The recent-file list says so in a message box, and the session goes on.
    EXPECT_NE(run.out.find("message \"Cannot open the session"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(ReplaceAll(test.shared.refusal, "\"", "\\\"")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("loaded=0000000"), std::string::npos) << run.out;
  } else {
    // A pipe's standard error is the test's own.
    if (test.way != Way::ScriptPiped) {
      EXPECT_NE(run.err.find(test.shared.refusal), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.out, "") << "something ran";
  }
  EXPECT_EQ(ReadText(folder / "victim.txt"), kept);
  EXPECT_FALSE(fs::exists(folder / "victim.ppm"));
}

INSTANTIATE_TEST_SUITE_P(SavedSessions, SharedSession, ::testing::ValuesIn(SharedTests()),
                         [](const auto& info) { return std::string(info.param.shared.name) + WayName(info.param.way); });

// The same session played as a script when the user says so: its dump is written.
TEST(SharedSession, AllowSessionCommandsPlaysItAsAScript) {
  TempFolder folder;
  WriteBandFiles(folder.Path());
  std::vector<std::string> bands;
  for (const std::string& name : BandNames()) bands.push_back(folder / name);
  std::ofstream(folder / "victim.txt") << "the user's file\n";
  const std::string text = kMark + BandFileLines(bands) + "key Ctrl+O\ndump band 2 victim.txt\n";
  for (Way way : {Way::ScriptFile, Way::ScriptRedirected}) {
    SCOPED_TRACE(WayName(way));
    const SessionRun run = OpenSession(folder, "session.zan", text, way, {"--allow-session-commands"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::uint8_t> dumped = ReadFile(folder / "victim.txt");
    ASSERT_EQ(dumped.size(), std::size_t{2048} * 2048);
    EXPECT_TRUE(std::equal(dumped.begin(), dumped.begin() + 4096, ReadFile(folder / "band2.raw").begin()));
  }
  // The option is for the players of scripts only.
  const SessionRun alone = RunProgram(folder, {"--allow-session-commands", "session.zan"});
  EXPECT_EQ(alone.exitStatus, 2);
  EXPECT_EQ(alone.err, "zandrel: --allow-session-commands works with --script or --replay only\n");
}

// ---------------------------------------------------------------------------------------------
// A session's files are taken in its own folder, whatever the working folder: a session in proj/
// opened from the folder above loads proj/scene.tif, not the working folder's scene.tif.

// The first sample of band 1 that a run dumped to folder/b1.raw.
int FirstSample(const TempFolder& folder) {
  const std::vector<std::uint8_t> dumped = ReadFile(folder / "b1.raw");
  fs::remove(folder / "b1.raw");
  return dumped.empty() ? -1 : dumped.front();
}

TEST(SessionFolder, FilesAreTakenInTheSessionsFolder) {
  TempFolder folder;
  fs::create_directories(folder.Path() / "proj/bands");
  WriteFlatRaster(folder / "scene.tif", 20);
  WriteFlatRaster(folder / "proj/scene.tif", 200);
  WriteBandFiles(folder.Path() / "proj/bands");
  WriteBandFiles(folder.Path() / "bands");
  WriteFile(folder / "bands/band1.raw", std::vector<std::uint8_t>(4096, 1));
  std::ofstream(folder / "proj/scene.zan") << kMark << "scene \"scene.tif\"\n";
  std::ofstream(folder / "proj/bands.zan") << kMark << BandFileLines(BandNames("bands/")) << "key Ctrl+O\n";
  std::ofstream(folder / "dump.txt") << "dump band 1 b1.raw\n";
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());

  // Opened as FILE, or from the recent-file list: the planes hold the session folder's files.
  ASSERT_EQ(RunProgram(folder, {"proj/scene.zan", "--script", "dump.txt"}).exitStatus, 0);
  EXPECT_EQ(FirstSample(folder), 200);
  ASSERT_EQ(RunProgram(folder, {"proj/bands.zan", "--script", "dump.txt"}).exitStatus, 0);
  EXPECT_EQ(FirstSample(folder), 30);
  fs::create_directories(fs::path(folder / kSettingsName).parent_path());
  std::ofstream(folder / kSettingsName) << "[Recent File List]\nFile1=" << (folder / "proj/scene.zan") << "\n";
  std::ofstream(folder / "recent.txt") << kFirstRecentEntry << "dump band 1 b1.raw\n";
  ASSERT_EQ(RunProgram(folder, {"--script", "recent.txt"}).exitStatus, 0);
  EXPECT_EQ(FirstSample(folder), 200);

  // Played with --script, it loads the same files, which the recent-file list then names.
  const SessionRun played = RunProgram(folder, {"--script", "proj/bands.zan"});
  ASSERT_EQ(played.exitStatus, 0) << played.err;
  EXPECT_EQ(played.out, "");
  EXPECT_NE(ReadText(folder / kSettingsName).find("File1=bands \"" + (folder / "proj/bands/band1.raw") + "\""),
            std::string::npos)
      << ReadText(folder / kSettingsName);
  ASSERT_EQ(RunProgram(folder, {"--script", "proj/scene.zan"}).exitStatus, 0);
  EXPECT_NE(ReadText(folder / kSettingsName).find("File1=" + (folder / "proj/scene.tif") + "\n"), std::string::npos)
      << ReadText(folder / kSettingsName);
  // A session read from a pipe has no folder of its own: its files are the working folder's.
  PipedSession piped(folder, {"--script", "-"}, {{"XDG_CONFIG_HOME", folder / "config"}});
  piped.Send(std::string(kMark) + "scene \"scene.tif\"\n");
  EXPECT_EQ(piped.Finish(), 0);
  EXPECT_NE(ReadText(folder / kSettingsName).find("File1=" + (folder / "scene.tif") + "\n"), std::string::npos)
      << ReadText(folder / kSettingsName);
}

// ---------------------------------------------------------------------------------------------
// Blank lines are what the word splitter says they are: a session of carriage returns opens,
// every way, and one written with Windows line ends loads its files.

struct BlankCase {
  const char* name;
  std::string blank;
};

const BlankCase kBlankCases[] = {
    {"CarriageReturns", "\r\r\r"}, {"Mixed", " \r\t\r"}, {"TabAndReturn", "\t\r"}, {"OneReturn", "\r"}};

struct BlankTest {
  BlankCase blank;
  Way way;
};

void PrintTo(const BlankTest& test, std::ostream* out) { *out << test.blank.name << WayName(test.way); }

std::vector<BlankTest> BlankTests() {
  std::vector<BlankTest> tests;
  for (const BlankCase& blank : kBlankCases)
    for (Way way : kWays) tests.push_back({blank, way});
  return tests;
}

class BlankSessionLine : public ::testing::TestWithParam<BlankTest> {};

TEST_P(BlankSessionLine, OpensTheMarkAlone) {
  TempFolder folder;
  const std::string text = "# Zandrel session\n" + GetParam().blank.blank + "\n" + GetParam().blank.blank;
  const SessionRun run = OpenSession(folder, "blank.zan", text, GetParam().way);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  if (GetParam().way == Way::StartFile || GetParam().way == Way::RecentEntry) {
    ASSERT_FALSE(run.OutLines().empty());
    EXPECT_EQ(run.OutLines().back().rfind("state lastOp=0", 0), 0u) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(SavedSessions, BlankSessionLine, ::testing::ValuesIn(BlankTests()),
                         [](const auto& info) { return std::string(info.param.blank.name) + WayName(info.param.way); });

TEST(BlankSessionLine, WindowsLineEndsLoadTheBandFiles) {
  TempFolder folder;
  WriteBandFiles(folder.Path());
  const std::string text =
      ReplaceAll(kMark + BandFileLines(BandNames()) + "key Ctrl+O\n", "\n", "\r\n") + " \r\n";
  for (Way way : {Way::StartFile, Way::RecentEntry}) {
    SCOPED_TRACE(WayName(way));
    const SessionRun run = OpenSession(folder, "crlf.zan", text, way);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("loaded=1111111 allLoaded=1 fileName=band7.raw"), std::string::npos) << run.out;
  }
  const SessionRun played = OpenSession(folder, "crlf.zan", text, Way::ScriptFile);
  EXPECT_EQ(played.exitStatus, 0) << played.err;
}

// ---------------------------------------------------------------------------------------------
// Save Session names the files relative to the session's folder, so that the session opens again
// from anywhere, its folder moved too; it saves no session whose files lie outside its folder.

TEST(SaveSession, NamesTheFilesRelativeToItsFolderAndOpensAgainFromElsewhere) {
  TempFolder folder;
  fs::create_directories(folder.Path() / "proj/bands");
  WriteFlatRaster(folder / "proj/scene.tif", 90);
  WriteBandFiles(folder.Path() / "proj/bands");
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
  std::vector<std::string> bands;
  for (const std::string& name : BandNames("proj/bands/")) bands.push_back(folder / name);
  std::string open;
  for (const std::string& band : bands) open += "file " + band + "\n";
  std::ofstream(folder / "save.txt") << "scene proj/scene.tif window=0,0,32\nfile proj/scene.zan\nkey Ctrl+S\n"
                                     << open << "key Ctrl+O\nfile " << (folder / "proj/bands.zan") << "\nkey Ctrl+S\n";
  const SessionRun saved = RunProgram(folder, {"--script", "save.txt"});
  ASSERT_EQ(saved.exitStatus, 0) << saved.err << saved.out;
  EXPECT_EQ(saved.out.find("message"), std::string::npos) << saved.out;
  const std::string scene = ReadText(folder / "proj/scene.zan");
  // The scene and the picture its view showed (the first picture: its one band in grey).
  EXPECT_EQ(scene.substr(scene.find('\n') + 1), "scene \"scene.tif\" window=0,0,32\ncommand \"Disp B/W > Show Pic no1\"\n");
  const std::string bandSet = ReadText(folder / "proj/bands.zan");
  EXPECT_EQ(bandSet.substr(bandSet.find('\n') + 1), BandFileLines(BandNames("bands/")) + "key Ctrl+O\n");

  // The folder moved, and opened from another working folder.
  fs::rename(folder.Path() / "proj", folder.Path() / "moved");
  fs::create_directories(folder.Path() / "elsewhere");
  std::ofstream(folder / "elsewhere/dump.txt") << "dump band 1 " << (folder / "b1.raw") << "\n";
  TempFolder other;
  for (const char* session : {"scene.zan", "bands.zan"}) {
    SCOPED_TRACE(session);
    const SessionRun run = RunProgram(other, {folder / ("moved/" + std::string(session)), "--script",
                                              folder / "elsewhere/dump.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err << run.out;
    EXPECT_EQ(FirstSample(folder), std::string(session) == "scene.zan" ? 90 : 30);
  }
}

TEST(SaveSession, RefusesASessionWhoseFilesLieOutsideItsFolder) {
  TempFolder folder;
  fs::create_directories(folder.Path() / "data");
  fs::create_directories(folder.Path() / "sessions");
  WriteFlatRaster(folder / "data/scene.tif", 90);
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
  std::ofstream(folder / "save.txt") << "scene data/scene.tif\nfile sessions/s.zan\nkey Ctrl+S\nstate\n";
  const SessionRun run = RunProgram(folder, {"--script", "save.txt"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("message \"The session would name \\\"" + (folder / "data/scene.tif") +
                         "\\\", which lies outside the folder \\\"" + (folder / "sessions") + "\\\""),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(fs::exists(folder / "sessions/s.zan"));
  // In the folder above both, it is saved, and opens.
  std::ofstream(folder / "save.txt") << "scene data/scene.tif\nfile s.zan\nkey Ctrl+S\n";
  ASSERT_EQ(RunProgram(folder, {"--script", "save.txt"}).exitStatus, 0);
  EXPECT_NE(ReadText(folder / "s.zan").find("\nscene \"data/scene.tif\"\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// A saved session quotes every file it names, the quotes and backslashes of a name escaped, so that
// names with blanks, quotes and backslashes read back as the very same files.

struct SavedNameCase {
  const char* name;
  bool scene;                      // a scene's files; else seven band files
  std::vector<std::string> files;  // relative to the session's folder
  std::string line;                // the line after the mark that names them (the first band file)
};

void PrintTo(const SavedNameCase& test, std::ostream* out) { *out << test.name; }

// Seven band file names: pattern with K replaced by 1..7.
std::vector<std::string> SevenNames(const std::string& pattern) {
  std::vector<std::string> names;
  for (int k = 1; k <= 7; ++k) names.push_back(ReplaceAll(pattern, "K", std::to_string(k)));
  return names;
}

const SavedNameCase kSavedNameCases[] = {
    {"BandFilesWithBlanksAndQuotes", false, SevenNames("with blank/band \"K\" of 7.raw"),
     R"(file "with blank/band \"1\" of 7.raw")"},
    {"BandFilesWithBackslashes", false, SevenNames("back\\slash K\\.raw"), R"(file "back\\slash 1\\.raw")"},
    {"SceneFileWithBlanksAndQuotes", true, {"my \"scene\" 1.tif"}, R"(scene "my \"scene\" 1.tif")"},
    {"SceneFilesEndingInAQuoteAndABackslash", true, {"a b\".tif", "c d\\"}, R"(scene "a b\".tif" "c d\\")"},
};

class SavedNames : public ::testing::TestWithParam<SavedNameCase> {};

TEST_P(SavedNames, AreQuotedAndReadBackAsTheSameFiles) {
  const SavedNameCase& test = GetParam();
  TempFolder root;
  const std::string folder = SessionFolder((root.Path() / "s.zan").string());
  std::vector<std::string> full;
  for (const std::string& file : test.files) {
    full.push_back((fs::path(folder) / file).string());
    fs::create_directories(fs::path(full.back()).parent_path());
    std::ofstream(full.back()) << "x";
  }
  SceneRequest request;
  request.files = test.files;
  const LoadedSource source = test.scene ? LoadedSource::Scene(request) : LoadedSource::BandFiles(test.files);
  const std::string text = SessionFileText(source);
  const std::string afterMark = text.substr(text.find('\n') + 1);
  EXPECT_EQ(afterMark.substr(0, afterMark.find('\n')), test.line) << text;
  std::string error;
  const std::optional<SessionFileContents> contents = ReadSessionFileText(text, folder, error);
  ASSERT_TRUE(contents.has_value()) << error << "\n" << text;
  EXPECT_EQ(test.scene ? contents->source.scene.files : contents->source.bandFiles, full) << text;
}

INSTANTIATE_TEST_SUITE_P(SavedSessions, SavedNames, ::testing::ValuesIn(kSavedNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same through the program: band files with blanks and quotes in their names, saved with
// Ctrl+S and opened again with `zandrel FILE`, load the same planes.
TEST(SaveSession, BandFilesWithBlanksAndQuotesOpenAgain) {
  TempFolder folder;
  const std::vector<std::string> names = SevenNames("odd \"names\"/band K.raw");
  fs::create_directories(folder.Path() / "odd \"names\"");
  std::string open;
  for (int k = 1; k <= 7; ++k) {
    WriteFile(folder / names[k - 1], std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(30 * k)));
    // Full paths: a relative answer is taken in the folder of the file chosen before.
    open += "file \"" + ReplaceAll(folder / names[k - 1], "\"", "\\\"") + "\"\n";
  }
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
  std::ofstream(folder / "save.txt") << open << "key Ctrl+O\nfile " << (folder / "s.zan") << "\nkey Ctrl+S\n";
  const SessionRun saved = RunProgram(folder, {"--script", "save.txt"});
  ASSERT_EQ(saved.exitStatus, 0) << saved.err << saved.out;
  const std::string text = ReadText(folder / "s.zan");
  EXPECT_NE(text.find("\nfile \"odd \\\"names\\\"/band 1.raw\"\n"), std::string::npos) << text;
  std::ofstream(folder / "dump.txt") << "dump band 1 " << (folder / "b1.raw") << "\nstate\n";
  TempFolder elsewhere;
  const SessionRun opened = RunProgram(elsewhere, {folder / "s.zan", "--script", folder / "dump.txt"});
  ASSERT_EQ(opened.exitStatus, 0) << opened.err << opened.out;
  EXPECT_NE(opened.out.find("loaded=1111111 allLoaded=1"), std::string::npos) << opened.out;
  EXPECT_EQ(FirstSample(folder), 30);
}

// ---------------------------------------------------------------------------------------------
// A pipe given as the document is refused at once, with a message, never opened for reading
// (which would wait for a writer for ever): at start and from the recent-file list.

TEST(DocumentFile, PipeIsRefusedWithoutWaiting) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::ofstream(folder / "state.txt") << "state\n";
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
  const SessionRun start = RunProgram(folder, {"pipe", "--script", "state.txt"}, "", GuardAgainstHang);
  EXPECT_EQ(start.exitStatus, 2) << start.err;
  EXPECT_EQ(start.out, "message \"Cannot open \\\"" + (folder / "pipe") +
                           "\\\":\\nit is not a regular file\" caption=\"Error\" icon=error\n");
  EXPECT_EQ(start.err, "zandrel: cannot start\n");

  fs::create_directories(fs::path(folder / kSettingsName).parent_path());
  std::ofstream(folder / kSettingsName) << "[Recent File List]\nFile1=" << (folder / "pipe") << "\n";
  std::ofstream(folder / "recent.txt") << kFirstRecentEntry << "state\n";
  const SessionRun recent = RunProgram(folder, {"--script", "recent.txt"}, "", GuardAgainstHang);
  EXPECT_EQ(recent.exitStatus, 0) << recent.err;
  EXPECT_NE(recent.out.find("it is not a regular file"), std::string::npos) << recent.out;
  EXPECT_NE(recent.out.find("\nstate lastOp=0"), std::string::npos) << recent.out;
}

// A file that starts as a raster but that GDAL cannot read (a TIFF cut short, as a file manager
// may hand one over) is a scene that cannot be loaded, said as such; a file of no raster kind
// still opens as the document, its planes black.
TEST(DocumentFile, BrokenRasterIsASceneThatCannotBeLoaded) {
  TempFolder folder;
  WriteFlatRaster(folder / "whole.tif", 60);
  const std::vector<std::uint8_t> whole = ReadFile(folder / "whole.tif");
  std::ofstream(folder / "cut.tif", std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), 64);
  std::ofstream(folder / "notes.txt") << "some notes\n";
  std::ofstream(folder / "state.txt") << "state\n";
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
  const SessionRun cut = RunProgram(folder, {"cut.tif", "--script", "state.txt"});
  EXPECT_EQ(cut.exitStatus, 2);
  EXPECT_EQ(cut.err.rfind("zandrel: cannot load the scene from " + (folder / "cut.tif") + ": ", 0), 0u) << cut.err;
  const SessionRun notes = RunProgram(folder, {"notes.txt", "--script", "state.txt"});
  EXPECT_EQ(notes.exitStatus, 0) << notes.err;
  EXPECT_NE(notes.out.find("loaded=0000000 allLoaded=0"), std::string::npos) << notes.out;
}

// ---------------------------------------------------------------------------------------------
// Several files on the command line, as a file manager passes them, load as one scene: what
// --scene loads of them.

TEST(CommandLineFiles, SeveralFilesAreOneScene) {
  TempFolder folder;
  WriteFlatRaster(folder / "b1.tif", 60);
  WriteFlatRaster(folder / "b2.tif", 120);
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
  std::ofstream(folder / "dump.txt") << "dump band 1 one.raw\ndump band 2 two.raw\nstate\n";
  const SessionRun files = RunProgram(folder, {"b1.tif", "b2.tif", "--script", "dump.txt"});
  ASSERT_EQ(files.exitStatus, 0) << files.err;
  const std::vector<std::uint8_t> one = ReadFile(folder / "one.raw"), two = ReadFile(folder / "two.raw");
  const SessionRun scene = RunProgram(folder, {"--scene", "b1.tif", "b2.tif", "--script", "dump.txt"});
  ASSERT_EQ(scene.exitStatus, 0) << scene.err;
  EXPECT_EQ(files.out, scene.out);
  EXPECT_TRUE(ReadFile(folder / "one.raw") == one);
  EXPECT_TRUE(ReadFile(folder / "two.raw") == two);
  EXPECT_NE(files.out.find("loaded=1100000 allLoaded=0 fileName=b1.tif"), std::string::npos) << files.out;
  const SessionRun mixed = RunProgram(folder, {"b1.tif", "b2.tif", "--demo", "--script", "dump.txt"});
  EXPECT_EQ(mixed.exitStatus, 2);
  EXPECT_EQ(mixed.err, "zandrel: several files load as a scene; they cannot be used with --scene, --demo or --bands\n");
}

}  // namespace
}  // namespace zandrel::testing
