// The Landsat metadata reader's work grows with the length of the file, not with its square,
// measured without a clock. This program links a copy of the reader built with a call at every
// branch of its code (-fsanitize-coverage=trace-pc; tests/CMakeLists.txt), which counts the
// branches taken, and replaces the global operator new, which counts the allocations and their
// bytes inside the reader and inside the GDAL calls it makes. Ten times the entries may cost
// about ten times the work (a little more for the sorted map of scale factors); a reader that
// compares each entry with those before it, or fetches a list afresh for each of its items,
// costs about a hundred times. Each larger file is read with an allocation budget, so that such a
// reader stops early instead of running on for minutes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "scene/gdal/landsat_metadata.h"

namespace {

std::atomic<std::uint64_t> branchesTaken{0};

// Allocations are counted only while `counting` is set, on any thread.
std::atomic<bool> counting{false};
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> allocatedBytes{0};
// Beyond this many allocations a counted read is stopped with std::bad_alloc; 0 for no limit.
std::atomic<std::uint64_t> allocationBudget{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) {
    const std::uint64_t made = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    const std::uint64_t budget = allocationBudget.load(std::memory_order_relaxed);
    if (budget != 0 && made > budget) throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

// Called by the counted copy of the reader at every branch it takes.
extern "C" void __sanitizer_cov_trace_pc() { branchesTaken.fetch_add(1, std::memory_order_relaxed); }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace zandrel::gdal {
namespace {

// A folder of its own under the temporary folder, removed with everything in it.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-work-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

enum class Form { Text, Json };
enum class Entries { BandFiles, ScaleFactors, OtherKeys };

// A metadata file of `count` entries of one kind, beside the two band files every file names.
std::string Metadata(Form form, Entries entries, int count) {
  std::ostringstream text;
  const auto entry = [&](const std::string& key, const std::string& value, bool last) {
    if (form == Form::Text)
      text << "    " << key << " = " << value << "\n";
    else
      text << "    \"" << key << "\": " << value << (last ? "\n" : ",\n");
  };
  const auto quoted = [](const std::string& value) { return "\"" + value + "\""; };
  const auto group = [&](const std::string& name, auto body, bool last) {
    if (form == Form::Text)
      text << "  GROUP = " << name << "\n";
    else
      text << "  \"" << name << "\": {\n";
    body();
    if (form == Form::Text)
      text << "  END_GROUP = " << name << "\n";
    else
      text << (last ? "  }\n" : "  },\n");
  };
  text << (form == Form::Text ? "GROUP = LANDSAT_METADATA_FILE\n" : "{\"LANDSAT_METADATA_FILE\": {\n");
  group(
      "PRODUCT_CONTENTS",
      [&] {
        entry("SPACECRAFT_ID", quoted("LANDSAT_8"), false);
        entry("FILE_NAME_BAND_2", quoted("LC08_B2.TIF"), false);
        entry("FILE_NAME_BAND_3", quoted("LC08_B3.TIF"), entries != Entries::BandFiles);
        if (entries == Entries::BandFiles)
          for (int i = 0; i < count; ++i)
            entry("FILE_NAME_BAND_" + std::to_string(100000 + i), quoted("LC08_B" + std::to_string(i) + ".TIF"),
                  i + 1 == count);
      },
      entries == Entries::BandFiles);
  if (entries == Entries::ScaleFactors)
    group(
        "LEVEL2_SURFACE_REFLECTANCE_PARAMETERS",
        [&] {
          for (int i = 0; i < count; ++i)
            entry("REFLECTANCE_MULT_BAND_" + std::to_string(100000 + i),
                  form == Form::Text ? "2.75E-05" : quoted("2.75E-05"), i + 1 == count);
        },
        true);
  if (entries == Entries::OtherKeys)
    group(
        "IMAGE_ATTRIBUTES",
        [&] {
          for (int i = 0; i < count; ++i)
            entry("CLOUD_COVER_" + std::to_string(100000 + i), quoted(std::to_string(i % 100) + ".25"), i + 1 == count);
        },
        true);
  text << (form == Form::Text ? "END_GROUP = LANDSAT_METADATA_FILE\nEND\n" : "}}\n");
  return text.str();
}

struct Work {
  std::uint64_t branches = 0;
  std::uint64_t allocations = 0;
  std::uint64_t bytes = 0;
  bool withinBudget = true;
};

// Reads the file once with the counters running; the result must be the one the entries make.
Work Read(const std::string& path, Entries entries, int count, std::uint64_t budget) {
  LandsatMetadata metadata;
  std::string error;
  Work work;
  branchesTaken = 0;
  allocations = 0;
  allocatedBytes = 0;
  allocationBudget = budget;
  counting = true;
  bool read = false;
  try {
    read = ReadLandsatMetadata(path, metadata, error);
  } catch (const std::bad_alloc&) {
    work.withinBudget = false;
  }
  counting = false;
  allocationBudget = 0;
  work.branches = branchesTaken;
  work.allocations = allocations;
  work.bytes = allocatedBytes;
  if (!work.withinBudget) return work;
  EXPECT_TRUE(read) << error;
  EXPECT_EQ(metadata.spacecraft, "LANDSAT_8");
  EXPECT_EQ(metadata.bands.size(), entries == Entries::BandFiles ? static_cast<std::size_t>(count) + 2 : 2u);
  EXPECT_EQ(metadata.level2Scales.size(), entries == Entries::ScaleFactors ? static_cast<std::size_t>(count) : 0u);
  return work;
}

struct WorkCase {
  const char* name;
  Form form;
  Entries entries;
};

void PrintTo(const WorkCase& c, std::ostream* out) { *out << c.name; }

class MetadataWork : public ::testing::TestWithParam<WorkCase> {};

// Each file holds ten times the entries of the one before: at most twice the tenfold work of a
// linear reader each time. A reader whose work grows with the square of the entries does about
// a hundred times the work, and stops at the allocation budget if its allocations grow so.
constexpr int kEntries[] = {200, 2000, 20000};
constexpr std::uint64_t kMostGrowth = 20;

TEST_P(MetadataWork, GrowsWithTheFileNotWithItsSquare) {
  const WorkCase c = GetParam();
  Folder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string name = c.form == Form::Text ? "LC08_X_MTL.txt" : "LC08_X_MTL.json";
  Work before;
  int entriesBefore = 0;
  for (const int entries : kEntries) {
    SCOPED_TRACE(std::to_string(entries) + " entries");
    const std::filesystem::path path = folder.Path() / std::to_string(entries) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << Metadata(c.form, c.entries, entries);
    const Work work = Read(path.string(), c.entries, entries, kMostGrowth * before.allocations);
    if (entriesBefore == 0) {
      ASSERT_GT(work.branches, static_cast<std::uint64_t>(entries)) << "the reader is not the counted copy";
      ASSERT_GT(work.allocations, 0u);
    } else {
      ASSERT_TRUE(work.withinBudget) << "ten times the entries made more than " << kMostGrowth
                                     << " times the allocations (" << before.allocations << " for " << entriesBefore
                                     << " entries)";
      EXPECT_LE(work.branches, kMostGrowth * before.branches)
          << before.branches << " branches for " << entriesBefore << " entries, " << work.branches;
      EXPECT_LE(work.allocations, kMostGrowth * before.allocations)
          << before.allocations << " allocations for " << entriesBefore << " entries, " << work.allocations;
      EXPECT_LE(work.bytes, kMostGrowth * before.bytes)
          << before.bytes << " bytes allocated for " << entriesBefore << " entries, " << work.bytes;
    }
    before = work;
    entriesBefore = entries;
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, MetadataWork,
                         ::testing::Values(WorkCase{"TextBandFiles", Form::Text, Entries::BandFiles},
                                           WorkCase{"TextScaleFactors", Form::Text, Entries::ScaleFactors},
                                           WorkCase{"TextOtherKeys", Form::Text, Entries::OtherKeys},
                                           WorkCase{"JsonBandFiles", Form::Json, Entries::BandFiles},
                                           WorkCase{"JsonScaleFactors", Form::Json, Entries::ScaleFactors},
                                           WorkCase{"JsonOtherKeys", Form::Json, Entries::OtherKeys}),
                         [](const ::testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::gdal
