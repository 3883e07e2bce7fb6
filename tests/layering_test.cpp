// The layers of the tree: a file includes only files of its own folder and of lower layers, the
// folders of one layer never include each other both ways, and only the Qt backend sees Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <set>
#include <string>

namespace zandrel {
namespace {

namespace fs = std::filesystem;

// Lowest first. The framework, then the pixel kernels and the resource tables, the document and
// the dialogs, the displays, the operations' commands, histogram picking (which serves the
// operations' clicks), the application and, on top, the session tools.
const std::map<std::string, int> kLayers = {
    {"platform", 0}, {"kernels", 1}, {"res", 1},  {"scene", 2}, {"dialogs", 2},
    {"display", 3},  {"ops", 4},     {"picking", 5}, {"app", 6},   {"session", 7},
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

std::vector<Include> ProjectIncludes(std::map<std::string, bool>& seesQt) {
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
        if (target.substr(0, 2) == "<Q") seesQt[from] = true;
      }
    }
  }
  return includes;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

TEST(Layering, NoIncludeRunsUpOrInACircle) {
  std::map<std::string, bool> seesQt;
  const std::vector<Include> includes = ProjectIncludes(seesQt);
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

TEST(Layering, OnlyTheQtBackendSeesQt) {
  std::map<std::string, bool> seesQt;
  ProjectIncludes(seesQt);
  for (const auto& [file, sees] : seesQt)
    EXPECT_EQ(file.rfind("platform/qt/", 0), 0u) << file << " includes a Qt header";
}

}  // namespace
}  // namespace zandrel
