// The layers of the tree: a file includes only files of its own folder and of lower layers, the
// folders of one layer never include each other both ways, the pixel kernels include nothing of
// the program, only the Qt backend sees Qt and only the scene import's own files see GDAL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <set>
#include <string>
#include <vector>

namespace zandrel {
namespace {

namespace fs = std::filesystem;

// Lowest first. The framework, then the pixel kernels and the resource tables, the real scene's
// rules and its import, the document (which holds what a scene load gives) and the dialogs, the
// displays, the operations' commands, histogram picking (which serves the operations' clicks),
// the inspection of a scene, the application and, on top, the session tools.
const std::map<std::string, int> kLayers = {
    {"platform", 0}, {"kernels", 1}, {"res", 1},     {"scene", 2},   {"document", 3}, {"dialogs", 3},
    {"display", 4},  {"ops", 5},     {"picking", 6}, {"inspect", 7}, {"app", 8},      {"session", 9},
};

struct Include {
  std::string from;  // the including file, relative to the source folder
  std::string to;    // what it includes
};

// What an #include line names, with its quotes or angle brackets; empty for other lines.
std::string_view IncludeTarget(std::string_view line) {
  const auto skipBlanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (line.substr(0, 1) != "#") return {};
  line.remove_prefix(1);
  skipBlanks();
  if (line.substr(0, 7) != "include") return {};
  line.remove_prefix(7);
  skipBlanks();
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return {};
  const char close = line.front() == '"' ? '"' : '>';
  const std::size_t end = line.find(close, 1);
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

// GDAL's headers: the library's, its portability layer's and its vector library's.
bool IsGdalHeader(std::string_view target) {
  for (std::string_view prefix : {"<gdal", "<cpl_", "<ogr_", "<ogrsf_", "<gnm", "<vrtdataset"})
    if (target.substr(0, prefix.size()) == prefix) return true;
  return false;
}

struct SeenLibraries {
  std::map<std::string, bool> qt;
  std::map<std::string, bool> gdal;
};

std::vector<Include> ProjectIncludes(SeenLibraries& seen) {
  const fs::path root = ZANDREL_SOURCE_DIR;
  std::vector<Include> includes;
  for (const auto& [folder, layer] : kLayers) {
    (void)layer;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      const std::string from = fs::relative(entry.path(), root).generic_string();
      std::ifstream file(entry.path());
      std::string line;
      while (std::getline(file, line)) {
        const std::string_view target = IncludeTarget(line);
        if (target.size() > 2 && target.front() == '"' && target.find('/') != std::string_view::npos)
          includes.push_back({from, std::string(target.substr(1, target.size() - 2))});
        if (target.substr(0, 2) == "<Q") seen.qt[from] = true;
        if (IsGdalHeader(target)) seen.gdal[from] = true;
      }
    }
  }
  return includes;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

TEST(Layering, NoIncludeRunsUpOrInACircle) {
  SeenLibraries seen;
  const std::vector<Include> includes = ProjectIncludes(seen);
  ASSERT_GT(includes.size(), 100u);
  std::set<std::pair<std::string, std::string>> arrows;
  for (const Include& include : includes) {
    const std::string from = FolderOf(include.from);
    const std::string to = FolderOf(include.to);
    const auto layer = kLayers.find(to);
    if (layer == kLayers.end()) continue;  // a library's header, such as Highway's
    EXPECT_LE(layer->second, kLayers.at(from)) << include.from << " includes " << include.to << " of a higher layer";
    if (from != to) arrows.insert({from, to});
  }
  for (const auto& [from, to] : arrows)
    EXPECT_EQ(arrows.count({to, from}), 0u) << from << " and " << to << " include each other";
}

TEST(Layering, KernelsIncludeNothingOfTheProgram) {
  SeenLibraries seen;
  int kernelIncludes = 0;
  for (const Include& include : ProjectIncludes(seen)) {
    if (FolderOf(include.from) != "kernels" || !kLayers.contains(FolderOf(include.to))) continue;
    ++kernelIncludes;
    EXPECT_EQ(FolderOf(include.to), "kernels") << include.from << " includes " << include.to;
  }
  EXPECT_GT(kernelIncludes, 10);
}

TEST(Layering, OnlyTheQtBackendSeesQt) {
  SeenLibraries seen;
  ProjectIncludes(seen);
  ASSERT_FALSE(seen.qt.empty());
  for (const auto& [file, sees] : seen.qt)
    EXPECT_EQ(file.rfind("platform/qt/", 0), 0u) << file << " includes a Qt header";
}

TEST(Layering, OnlyTheSceneImportSeesGdal) {
  SeenLibraries seen;
  ProjectIncludes(seen);
  ASSERT_FALSE(seen.gdal.empty());
  for (const auto& [file, sees] : seen.gdal)
    EXPECT_EQ(file.rfind("scene/gdal/", 0), 0u) << file << " includes a GDAL header";
}

// A folder of the program's sources is one of the layers, and the README's Layout table names each,
// so that a new folder cannot come without its place in the order and in the table.
TEST(Layering, EveryFolderIsALayerTheReadmeNames) {
  const fs::path root = ZANDREL_SOURCE_DIR;
  const std::set<std::string> outsideTheProgram = {"tests", "bench", "fuzz", "cmake", "scripts", "desktop"};
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with(".") || name.starts_with("build") || outsideTheProgram.contains(name))
      continue;
    bool hasSources = false;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(entry.path()))
      hasSources = hasSources || file.path().extension() == ".cpp" || file.path().extension() == ".h";
    if (hasSources) {
      EXPECT_TRUE(kLayers.contains(name)) << name << "/ holds sources but is no layer";
    }
  }
  std::ifstream readme(root / "README.md");
  std::string line, table;
  bool inLayout = false;
  while (std::getline(readme, line)) {
    if (line.starts_with("## ")) inLayout = line == "## Layout";
    if (inLayout && line.starts_with("| `")) table += line.substr(0, line.find(" |", 2)) + "\n";
  }
  for (const auto& [folder, layer] : kLayers)
    EXPECT_NE(table.find("`" + folder + "/`"), std::string::npos) << folder << "/ is missing from the README's Layout";
}

// The README's guide to adding an operation, a sensor or an index names files that are there, and
// each test suite it names is in the file it names.
TEST(Layering, TheReadmesGuideNamesWhatIsInTheTree) {
  const fs::path root = ZANDREL_SOURCE_DIR;
  std::ifstream readme(root / "README.md");
  std::string line, guide;
  bool inGuide = false;
  while (std::getline(readme, line)) {
    if (line.starts_with("## ")) inGuide = line == "## Adding to the program";
    if (inGuide) guide += line + " ";
  }
  ASSERT_FALSE(guide.empty()) << "the README has no section \"Adding to the program\"";
  // The names between backquotes, in order, and the text that follows each up to the next.
  std::vector<std::string> quoted, between;
  for (std::size_t open = guide.find('`'); open != std::string::npos;) {
    const std::size_t close = guide.find('`', open + 1);
    if (close == std::string::npos) break;
    quoted.push_back(guide.substr(open + 1, close - open - 1));
    open = guide.find('`', close + 1);
    between.push_back(guide.substr(close + 1, open == std::string::npos ? std::string::npos : open - close - 1));
  }
  const auto isPath = [](const std::string& name) {
    return name.find('/') != std::string::npos && std::islower(static_cast<unsigned char>(name[0])) &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./") == std::string::npos;
  };
  const auto isSuite = [](const std::string& name) {
    return !name.empty() && std::isupper(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
  };
  int paths = 0, suites = 0;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (isPath(quoted[i])) {
      ++paths;
      EXPECT_TRUE(fs::exists(root / quoted[i])) << quoted[i] << ", which the guide names, is not in the tree";
    }
    // "`FilterRows` in `tests/table_rows_test.cpp`": the suite is in that file.
    if (i + 1 < quoted.size() && isSuite(quoted[i]) && between[i] == " in " && quoted[i + 1].starts_with("tests/")) {
      ++suites;
      std::ifstream file(root / quoted[i + 1]);
      const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(text.find("TEST(" + quoted[i] + ",") != std::string::npos ||
                  text.find("TEST_P(" + quoted[i] + ",") != std::string::npos)
          << "the guide's test " << quoted[i] << " is not in " << quoted[i + 1];
    }
  }
  EXPECT_GE(paths, 10);
  EXPECT_EQ(suites, 3);
}

}  // namespace
}  // namespace zandrel
