// The inspection as a session sees it, against independent references: a histogram's figures
// against numpy over the dumped plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// The words NAME=VALUE of a printed line.
std::map<std::string, std::string> Fields(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  for (std::string word; words >> word;)
    if (const std::size_t equals = word.find('='); equals != std::string::npos)
      fields[word.substr(0, equals)] = word.substr(equals + 1);
  return fields;
}

// Runs a program with the system's python3 (whose numpy the set-up installs); its standard
// output, or nothing when python3 or numpy is missing.
std::optional<std::string> RunPython(const TempFolder& folder, const std::string& program) {
  std::ofstream(folder / "reference.py") << program;
  const std::string command = "cd '" + folder.Path().string() + "' && /usr/bin/python3 reference.py 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

bool HaveNumpy(const TempFolder& folder) { return RunPython(folder, "import numpy\n").has_value(); }

// numpy's figures of each dumped plane: minimum, maximum, mean, population standard deviation,
// median (of an even count the mean of the two middle samples) and the count of one grey value.
constexpr const char* kFigures = R"(import numpy, sys
for line in open('planes.txt'):
    name, grey = line.split()
    p = numpy.fromfile(name, dtype=numpy.uint8).astype(numpy.float64)
    print(name, int(p.min()), int(p.max()), repr(p.mean()), repr(p.std()), repr(numpy.median(p)),
          int((p == int(grey)).sum()))
)";

TEST(HistogramFiguresSession, AgreeWithNumpyOverTheWholePlane) {
  TempFolder folder;
  if (!HaveNumpy(folder)) GTEST_SKIP() << "python3 with numpy is not installed";
  // The demonstration's seven bands and an inverted band's result; then a band whose two middle
  // samples differ (its top half 10, its bottom half 20: the median is 15).
  std::string script;
  std::vector<std::string> planes;
  for (int k = 1; k <= 7; ++k) {
    script += "command \"Hist > Show Pic " + std::to_string(k) + " Histogram\"\nmove 500 400\n";
    script += "dump band " + std::to_string(k) + " b" + std::to_string(k) + ".raw\n";
    planes.push_back("b" + std::to_string(k) + ".raw");
  }
  script += "band 4\ncommand \"Image Processing > Invert > Histogram\"\nmove 700 300\ndump result r.raw\n";
  planes.push_back("r.raw");
  const SessionRun run = RunSession(folder, script, {"--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> lines = run.OutLines();
  std::vector<std::string> bandFiles;
  for (int k = 1; k <= 7; ++k) {
    std::vector<std::uint8_t> band(kPlaneSamples, static_cast<std::uint8_t>(k));
    if (k == 1) {
      std::fill(band.begin(), band.begin() + kPlaneSamples / 2, 10);
      std::fill(band.begin() + kPlaneSamples / 2, band.end(), 20);
    }
    bandFiles.push_back(folder / ("band" + std::to_string(k) + ".raw"));
    WriteFile(bandFiles.back(), band);
  }
  const SessionRun halves =
      RunSession(folder, FileOpenScript(bandFiles) + "command \"Hist > Show Pic 1 Histogram\"\nmove 900 100\n");
  ASSERT_EQ(halves.exitStatus, 0) << halves.err;
  for (const std::string& line : halves.OutLines()) lines.push_back(line);
  planes.push_back("band1.raw");
  ASSERT_EQ(lines.size(), planes.size()) << run.out;
  std::string list;
  std::vector<std::map<std::string, std::string>> printed;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    printed.push_back(Fields(lines[i]));
    ASSERT_TRUE(printed.back().contains("grey")) << lines[i];
    list += planes[i] + " " + printed.back()["grey"] + "\n";
  }
  std::ofstream(folder / "planes.txt") << list;
  const std::optional<std::string> reference = RunPython(folder, kFigures);
  ASSERT_TRUE(reference.has_value());
  std::istringstream rows(*reference);
  for (std::size_t i = 0; i < planes.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::string name;
    long minimum = 0, maximum = 0, count = 0;
    double mean = 0, deviation = 0, median = 0;
    ASSERT_TRUE(rows >> name >> minimum >> maximum >> mean >> deviation >> median >> count) << *reference;
    std::map<std::string, std::string>& shown = printed[i];
    EXPECT_EQ(std::stol(shown["minimum"]), minimum);
    EXPECT_EQ(std::stol(shown["maximum"]), maximum);
    // Printed to six significant figures.
    EXPECT_NEAR(std::stod(shown["mean"]), mean, 5e-6 * mean);
    EXPECT_NEAR(std::stod(shown["std"]), deviation, 5e-6 * deviation);
    EXPECT_NEAR(std::stod(shown["median"]), median, 5e-6 * median);
    EXPECT_EQ(std::stol(shown["count"]), count);
  }
}

}  // namespace
}  // namespace zandrel::testing
