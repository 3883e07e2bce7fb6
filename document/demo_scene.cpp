// The demonstration scene: a 2048 x 2048 patch of land seen by a seven-band sensor of the
// thirty-metre class. Land cover comes from smooth random fields: a meandering river, a lake in
// the low ground, forest on the moist and high ground, bare rock on the hill tops, a town with
// a street grid and parks, a straight road, and a patchwork of crop, pasture and ploughed
// fields. Each cover type has its signature in the six reflective bands (blue, green, red,
// near-infrared, two short-wave infrared), scaled by a smooth illumination field, plus sensor
// noise and a dark offset per band. Band 6 (thermal) is the cover's temperature averaged over
// 8 x 8 blocks and interpolated back, so it is smooth and coarse like a low-resolution channel.
// Everything is integer arithmetic on a fixed-seed hash: the same bytes on every machine.
#include "document/demo_scene.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

#include "kernels/parallel_tasks.h"
#include "platform/atomic_file.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

constexpr int kSide = kPlaneSide;

// A 32-bit integer hash of a lattice point and a seed.
constexpr std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ (seed + 1) * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

constexpr int Square(int v) { return v * v; }

// Smoothstep of t / 256, times 256, for t in 0..255.
constexpr int Fade(int t) { return (t * t * (768 - 2 * t)) >> 16; }

// Value noise: random values 0..1023 on lattices of several spacings, each interpolated with a
// smooth fade, summed with weights that add up to 16. Gives 0..1023, a row at a time.
class SmoothField {
 public:
  struct Octave {
    int shift;   // lattice spacing 1 << shift, at most 1 << 9
    int weight;  // the weights of a field add up to 16
  };

  SmoothField(std::uint32_t seed, std::initializer_list<Octave> octaves) {
    for (const Octave& octave : octaves) {
      Layer layer;
      layer.shift = octave.shift;
      layer.weight = octave.weight;
      layer.stride = (kSide >> octave.shift) + 2;
      layer.values.resize(static_cast<std::size_t>(layer.stride) * layer.stride);
      for (int j = 0; j < layer.stride; ++j)
        for (int i = 0; i < layer.stride; ++i)
          layer.values[static_cast<std::size_t>(j) * layer.stride + i] =
              static_cast<int>(Hash(i, j, seed * 16 + octave.shift) & 1023);
      const int spacing = 1 << octave.shift;
      layer.fade.resize(spacing);
      for (int f = 0; f < spacing; ++f) layer.fade[f] = Fade((f << 8) >> octave.shift);
      layers_.push_back(std::move(layer));
    }
  }

  // The field along row y, into out[0 .. kSide-1].
  void Row(int y, int* out) const {
    std::array<int, kSide> sum{};
    std::array<int, (kSide >> 1) + 2> column{};
    for (const Layer& layer : layers_) {
      const int ty = layer.fade[y & ((1 << layer.shift) - 1)];
      const int* v = layer.values.data() + static_cast<std::size_t>(y >> layer.shift) * layer.stride;
      for (int i = 0; i < layer.stride; ++i) column[i] = v[i] * (256 - ty) + v[i + layer.stride] * ty;
      // One lattice cell at a time, so that the inner loop runs over consecutive samples.
      const int spacing = 1 << layer.shift;
      for (int i = 0; i < (kSide >> layer.shift); ++i) {
        const int left = column[i] * 256, rise = column[i + 1] - column[i];
        int* cellSum = sum.data() + i * spacing;
        for (int f = 0; f < spacing; ++f) cellSum[f] += ((left + rise * layer.fade[f]) >> 16) * layer.weight;
      }
    }
    for (int x = 0; x < kSide; ++x) out[x] = sum[x] >> 4;
  }

 private:
  struct Layer {
    int shift = 0;
    int weight = 0;
    int stride = 0;
    std::vector<int> values;
    std::vector<int> fade;
  };
  std::vector<Layer> layers_;
};

enum Cover { kWater, kForest, kCrop, kPasture, kSoil, kRock, kUrban, kAsphalt, kCoverCount };

struct Cell {
  Cover cover;
  int variant;    // 0..31: crop growth, soil wetness, roof brightness, water turbidity
  int elevation;  // 0..1023
};

// Where each cover type lies.
class Landscape {
 public:
  Landscape()
      : elevation_(11, {{9, 6}, {8, 4}, {7, 3}, {6, 2}, {5, 1}}),
        moisture_(23, {{8, 8}, {7, 4}, {6, 3}, {5, 1}}),
        townEdge_(37, {{6, 12}, {5, 4}}) {
    // The river's centre line and half width along the rows: two profiles of smooth noise.
    SmoothField(41, {{9, 10}, {8, 4}, {7, 2}}).Row(0, riverCentre_.data());
    SmoothField(43, {{7, 10}, {6, 6}}).Row(0, riverWidth_.data());
  }

  // The cover of every sample of row y.
  void Row(int y, Cell* cells) {
    elevation_.Row(y, elevationRow_.data());
    moisture_.Row(y, moistureRow_.data());
    const bool nearTown = std::abs(y - kTownY) < kTownReach;
    if (nearTown) townEdge_.Row(y, edgeRow_.data());
    const int centre = 620 + (riverCentre_[y] - 512) * 5 / 8;
    const int halfWidth = 9 + riverWidth_[y] / 64;
    // Fields: rows of parcels 80 pixels high, each row with its own parcel width and offset.
    const int parcelRow = y / 80;
    const int parcelWidth = 72 + static_cast<int>(Hash(parcelRow, 1, 61) % 96);
    const int parcelShift = static_cast<int>(Hash(parcelRow, 0, 61) % 128);
    int parcelColumn = parcelShift / parcelWidth;
    int parcelEnd = (parcelColumn + 1) * parcelWidth - parcelShift;  // the first x of the next parcel
    for (int x = 0; x < kSide; ++x) {
      if (x == parcelEnd) {
        ++parcelColumn;
        parcelEnd += parcelWidth;
      }
      const int elevation = Stretch(elevationRow_[x]);
      const int moisture = moistureRow_[x];
      const auto cell = [&](Cover cover, int variant) { cells[x] = Cell{cover, variant, elevation}; };
      const int fromRiver = std::abs(x - centre);
      if (fromRiver <= halfWidth) {
        cell(kWater, 20 - 16 * fromRiver / (halfWidth + 1));
        continue;
      }
      if (fromRiver <= halfWidth + 6 + moisture / 128) {
        cell(kForest, 8);
        continue;
      }
      if (elevation < kLakeLevel) {
        cell(kWater, 2);
        continue;
      }
      if (elevation < kLakeLevel + 16) {
        cell(kForest, 4);
        continue;
      }
      // A road from the lower left to the upper right, 7 pixels wide.
      const long long road = 1400LL * x + 2047LL * (y - 1700);
      if (road > -7440 && road < 7440) {
        cell(kAsphalt, 0);
        continue;
      }
      const int dx = x - kTownX, dy = y - kTownY;
      if (nearTown && dx * dx + dy * dy < Square(250 + (edgeRow_[x] - 512) / 5)) {
        const std::uint32_t block = Hash(x >> 6, y >> 6, 53);
        if ((x & 63) < 4 || (y & 63) < 4) cell(kAsphalt, 0);
        else if (block % 7 == 0) cell(kPasture, 16);
        else cell(kUrban, static_cast<int>((block >> 8) & 31));
        continue;
      }
      if (elevation > kRockLevel) {
        cell(kRock, 0);
        continue;
      }
      if (elevation > kHillLevel || moisture > kForestMoisture) {
        if (moisture > kHillForestMoisture || elevation <= kHillLevel) cell(kForest, 0);
        else cell(kSoil, 4);
        continue;
      }
      const std::uint32_t parcel = Hash(parcelColumn, parcelRow, 67);
      const int kind = static_cast<int>(parcel % 100);
      const int variant = static_cast<int>((parcel >> 8) & 31);
      if (kind < 45) cell(kCrop, variant);
      else if (kind < 70) cell(kSoil, variant);
      else cell(kPasture, variant);
    }
  }

 private:
  static constexpr int kTownX = 1480, kTownY = 560, kTownReach = 360;  // the edge lies within 250 +- 103
  static constexpr int kLakeLevel = 150, kHillLevel = 770, kRockLevel = 890;
  static constexpr int kForestMoisture = 610, kHillForestMoisture = 470;

  // Widens the elevation's spread around its middle, so that lakes and hill tops appear.
  static int Stretch(int elevation) { return std::clamp(512 + (elevation - 512) * 2, 0, 1023); }

  SmoothField elevation_;
  SmoothField moisture_;
  SmoothField townEdge_;
  std::array<int, kSide> riverCentre_{};
  std::array<int, kSide> riverWidth_{};
  std::array<int, kSide> elevationRow_{};
  std::array<int, kSide> moistureRow_{};
  std::array<int, kSide> edgeRow_{};
};

// The reflective bands in plane order: bands 1, 2, 3, 4, 5 and 7 (band 6 is thermal).
constexpr int kReflectiveBands[6] = {0, 1, 2, 3, 4, 6};

// Surface signal above the dark offset, per cover type, in the reflective bands.
constexpr int kSignature[kCoverCount][6] = {
    {12, 9, 5, 3, 2, 1},        // water
    {9, 9, 5, 76, 36, 11},      // forest
    {15, 16, 9, 96, 48, 15},    // crop (adjusted by growth)
    {22, 18, 19, 66, 66, 28},   // pasture
    {40, 30, 42, 52, 104, 72},  // soil (darkened when wet)
    {56, 40, 54, 58, 118, 84},  // rock
    {48, 34, 42, 44, 82, 64},   // urban (brightness per block)
    {30, 22, 26, 28, 58, 48},   // asphalt
};
// Path radiance and detector offset: what radiometric correction removes.
constexpr int kOffset[6] = {52, 20, 15, 12, 15, 13};
// Noise amplitude per reflective band, in quarters of the unit noise.
constexpr int kNoise[6] = {2, 2, 2, 4, 4, 3};
// How rough each cover type looks from sample to sample.
constexpr int kTexture[kCoverCount] = {0, 3, 1, 1, 2, 2, 4, 1};
// Surface temperature of each cover type as a band 6 value.
constexpr int kTemperature[kCoverCount] = {108, 118, 122, 128, 138, 134, 144, 148};

// The surface signal of a cell in reflective band i (index into kReflectiveBands).
int Signal(const Cell& cell, int i) {
  int value = kSignature[cell.cover][i];
  switch (cell.cover) {
    case kCrop:  // more growth: brighter near-infrared, darker red and short-wave infrared
      if (i == 3) value += 2 * cell.variant - 24;
      if (i == 2 || i == 4 || i == 5) value -= cell.variant / 4;
      break;
    case kSoil:  // wet soil is darker, most of all in the short-wave infrared
      value = value * (256 - (i < 3 ? 2 : i == 3 ? 3 : 5) * cell.variant) / 256;
      break;
    case kUrban:
      value = value * (200 + 3 * cell.variant) / 256;
      break;
    case kWater:  // suspended sediment brightens the visible bands
      if (i < 3) value += cell.variant / 4;
      break;
    default: break;
  }
  return value;
}

constexpr int kBlock = 8;
constexpr int kBlocks = kSide / kBlock;

// Rows are made in pieces at the same time, each a whole number of thermal blocks high, so that
// every piece adds to block temperatures of its own: 140 ms on one thread, some 15 on 15.
constexpr int kRowsPerPiece = 4 * kBlock;
constexpr int kPieces = kSide / kRowsPerPiece;

// What every sample of a cover type and variant, and every noise pattern, adds: the signals of
// every cover type and variant, and the noise of every 4-bit pattern (the sum of two values
// 0..3, centred, scaled to the band's amplitude).
struct SignalTables {
  int signals[kCoverCount][32][6];
  int noiseOf[6][16];
  SignalTables() {
    for (int cover = 0; cover < kCoverCount; ++cover)
      for (int variant = 0; variant < 32; ++variant)
        for (int i = 0; i < 6; ++i) signals[cover][variant][i] = Signal({static_cast<Cover>(cover), variant, 0}, i);
    for (int i = 0; i < 6; ++i)
      for (int bits = 0; bits < 16; ++bits) noiseOf[i][bits] = ((bits & 3) + (bits >> 2) - 3) * kNoise[i] / 4;
  }
};

// The reflective bands of rows top .. top + kRowsPerPiece - 1, and their cover's heat summed
// into blockHeat.
void MakeReflectiveRows(int top, const Landscape& made, const SmoothField& illumination, const SignalTables& tables,
                        BandPlane* bands, std::vector<int>& blockHeat) {
  // Each piece has a copy of the landscape, which keeps the row it was last asked for.
  const auto landscape = std::make_unique<Landscape>(made);
  std::uint8_t* planes[6];
  for (int i = 0; i < 6; ++i) planes[i] = bands[kReflectiveBands[i]].data();
  std::array<Cell, kSide> cells;
  std::array<int, kSide> light;
  for (int y = top; y < top + kRowsPerPiece; ++y) {
    landscape->Row(y, cells.data());
    illumination.Row(y, light.data());
    int* heat = blockHeat.data() + static_cast<std::size_t>(y / kBlock) * kBlocks;
    for (int x = 0; x < kSide; ++x) {
      const std::size_t index = static_cast<std::size_t>(y) * kSide + x;
      const Cell& cell = cells[x];
      const std::uint32_t noise = Hash(x, y, 97);
      // Illumination 0.9 .. 1.15, with a canopy, roof or surface texture common to all bands.
      const int texture = static_cast<int>((noise >> 26) & 15) - 8;
      const int shade = 232 + light[x] / 16 + texture * kTexture[cell.cover];
      const int* signal = tables.signals[cell.cover][cell.variant];
      for (int i = 0; i < 6; ++i) {
        const int value = kOffset[i] + ((signal[i] * shade) >> 8) + tables.noiseOf[i][(noise >> (4 * i)) & 15];
        planes[i][index] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      }
      // Higher ground is cooler.
      heat[x / kBlock] += kTemperature[cell.cover] - (cell.elevation - 512) / 48;
    }
  }
}

// Band 6 of rows firstRow .. firstRow + kRowsPerPiece - 1: bilinear interpolation between the centres of
// the smoothed blocks.
void MakeThermalRows(int firstRow, const std::vector<int>& smooth, BandPlane* bands) {
  for (int y = firstRow; y < firstRow + kRowsPerPiece; ++y) {
    const int v = std::clamp(y - kBlock / 2, 0, kSide - kBlock - 1);
    const int j = v / kBlock, fy = v % kBlock;
    for (int x = 0; x < kSide; ++x) {
      const int u = std::clamp(x - kBlock / 2, 0, kSide - kBlock - 1);
      const int i = u / kBlock, fx = u % kBlock;
      const int* row = smooth.data() + static_cast<std::size_t>(j) * kBlocks + i;
      const int top = row[0] * (kBlock - fx) + row[1] * fx;
      const int bottom = row[kBlocks] * (kBlock - fx) + row[kBlocks + 1] * fx;
      const int sixteenths = top * (kBlock - fy) + bottom * fy;  // times 64
      const int value = (sixteenths + 512) / 1024;
      bands[5][static_cast<std::size_t>(y) * kSide + x] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }
  }
}

// Fills the seven planes: reflective bands sample by sample, band 6 from block temperatures.
void MakeScene(BandPlane* bands) {
  const SignalTables tables;
  const auto landscape = std::make_unique<Landscape>();
  const SmoothField illumination(71, {{7, 8}, {6, 6}, {5, 2}});
  std::vector<int> blockHeat(static_cast<std::size_t>(kBlocks) * kBlocks, 0);
  RunTasksInParallel(kPieces, [&](int piece) {
    MakeReflectiveRows(piece * kRowsPerPiece, *landscape, illumination, tables, bands, blockHeat);
  });
  // Block means, smoothed with a 3 x 3 box (edges repeated), in sixteenths.
  std::vector<int> mean(blockHeat.size());
  for (std::size_t i = 0; i < blockHeat.size(); ++i) mean[i] = blockHeat[i] * 16 / (kBlock * kBlock);
  std::vector<int> smooth(blockHeat.size());
  const auto clampBlock = [](int i) { return std::clamp(i, 0, kBlocks - 1); };
  for (int j = 0; j < kBlocks; ++j)
    for (int i = 0; i < kBlocks; ++i) {
      int sum = 0;
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di)
          sum += mean[static_cast<std::size_t>(clampBlock(j + dj)) * kBlocks + clampBlock(i + di)];
      smooth[static_cast<std::size_t>(j) * kBlocks + i] = sum / 9;
    }
  RunTasksInParallel(kPieces, [&](int piece) { MakeThermalRows(piece * kRowsPerPiece, smooth, bands); });
}

}  // namespace

void FillDemoScene(CZandrelDoc& document) {
  MakeScene(document.m_band);
  document.BandsChanged();
  for (int k = 0; k < kBandCount; ++k) document.m_loaded[k] = 1;
  document.m_allLoaded = 1;
  document.m_fileName = "band7.raw";
  document.m_source = {};
  document.m_scene.reset();
}

bool WriteDemoScene(const std::string& folder, std::string& error) {
  std::error_code status;
  std::filesystem::create_directories(folder, status);
  if (status || !std::filesystem::is_directory(folder)) {
    error = "cannot create the folder " + folder + (status ? ": " + status.message() : ": it is not a folder");
    return false;
  }
  const std::unique_ptr<BandPlane[]> bands(new BandPlane[kBandCount]);
  MakeScene(bands.get());
  for (int k = 1; k <= kBandCount; ++k) {
    const std::string path = (std::filesystem::path(folder) / ("band" + std::to_string(k) + ".raw")).string();
    // Each band whole or not at all: a failure never leaves a short band that File Open would take.
    const char* samples = reinterpret_cast<const char*>(bands[k - 1].data());
    if (!WriteWholeFile(path, std::string_view(samples, kPlaneSamples))) {
      error = "cannot write " + path + ": " + WriteFailureReason(errno);
      return false;
    }
  }
  return true;
}

}  // namespace zandrel
