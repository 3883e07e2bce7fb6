// The spectral index of a loaded scene (scene/spectral_index_source.h): the load planned again to
// know the planes' finest grid and square; the index's bands found by name in the source, each
// with its rule of physical values; the grid computation (grid_computation.h) over the finest of
// them, with the quality band when the scene is masked. The source kept for the readout and the
// export holds the same computation.
#include <cpl_conv.h>
#include <cpl_vsi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

#include "kernels/band_expression.h"
#include "kernels/plane.h"
#include "kernels/spectral_index.h"
#include "platform/atomic_file.h"
#include "platform/letter_case.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/grid_computation.h"
#include "scene/gdal/import_entries.h"
#include "scene/gdal/load_checks.h"
#include "scene/gdal/load_plan.h"
#include "scene/gdal/physical_rule.h"
#include "scene/gdal/quality_mask.h"
#include "scene/gdal/safe_open.h"

namespace zandrel::gdal {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The index's bands: each distinct band once, and the slot each variable reads.
struct IndexBands {
  std::vector<SourceBand> bands;
  std::vector<std::size_t> slotOfVariable;
  std::vector<std::string> bandNameOfVariable;  // as the formula shows it
};

// Linear search by file and band number, so two variables that read the same band share one slot,
// and the band is calibrated once. Bands are only appended, which keeps slots already handed out
// valid.
std::size_t SlotOf(IndexBands& found, const SourceBand& band) {
  for (std::size_t i = 0; i < found.bands.size(); ++i)
    if (found.bands[i].File() == band.File() && found.bands[i].band == band.band) return i;
  found.bands.push_back(band);
  return found.bands.size() - 1;
}

// Bands without names of their own are listed by position from 1, so three of them read "B1, B2,
// B3".
std::string BandList(const SourceBands& source) {
  std::string list;
  for (std::size_t i = 0; i < source.all.size(); ++i) {
    const std::string name = source.ByName() ? source.all[i].bandName : "B" + std::to_string(i + 1);
    list += (list.empty() ? "" : ", ") + name;
  }
  return list;
}

// The exact spelling goes first, so a band whose own name has small letters is still found; only
// then does "b8a" find "B8A".
const SourceBand* FindVariable(const SourceBands& source, const std::string& name) {
  if (const SourceBand* band = FindSourceBand(source, name)) return band;
  return FindSourceBand(source, UpperCase(name));
}

// A named index's roles resolved through the sensor table.
std::optional<std::string> ResolveNamed(const NamedIndex& index, const SourceBands& source, IndexBands& found) {
  // Roles become band names only through the sensor's table. The message names just the first
  // role, so an index must have at least one.
  if (source.sensor == nullptr)
    return "the scene's sensor is not known, so neither is its " + std::string(BandRoleWord(index.roles[0])) +
           " band: write the index as an expression over its bands (" + BandList(source) + ")";
  for (int j = 0; j < index.roleCount; ++j) {
    const std::string role(BandRoleWord(index.roles[j]));
    const std::string name(RoleBand(*source.sensor, index.roles[j]));
    if (name.empty())
      return std::string(source.sensor->title) + " has no " + role + " band, which " + std::string(index.name) + " needs";
    const SourceBand* band = FindVariable(source, name);
    if (band == nullptr)
      return std::string(index.name) + " needs " + name + " (" + role + "), which the scene does not hold";
    // The pushes must follow the order of the roles: computeRow gets its rows in this order, and
    // FormulaOver looks up the band name of role j at position j.
    found.slotOfVariable.push_back(SlotOf(found, *band));
    found.bandNameOfVariable.push_back(name);
  }
  return std::nullopt;
}

std::optional<std::string> ResolveExpression(const BandExpression& expression, const SourceBands& source,
                                             IndexBands& found) {
  // An expression of constants alone would leave no band to take the grid from, and the
  // computation needs at least one.
  if (expression.Names().empty()) return std::string("it names no band");
  for (const std::string& name : expression.Names()) {
    const SourceBand* band = FindVariable(source, name);
    if (band == nullptr) {
      // The name is the user's own text, so its control characters are escaped before it enters
      // the message.
      std::string reason = "\"" + EscapeControlCharacters(name) + "\" is neither an index (";
      // Comparing addresses spots the first entry, which gets no comma before it; this needs
      // NamedIndices() to give the same storage on every call.
      for (const NamedIndex& index : NamedIndices()) reason += (&index == NamedIndices().data() ? "" : ", ") + std::string(index.name);
      return reason + ") nor a band of the scene (" + BandList(source) + ")";
    }
    // Slots follow the order of Names(), the order in which Compute hands the values to the
    // evaluator.
    found.slotOfVariable.push_back(SlotOf(found, *band));
    found.bandNameOfVariable.push_back(name);
  }
  return std::nullopt;
}

// The formula with the roles' words replaced by the bands' names.
std::string FormulaOver(const NamedIndex& index, const IndexBands& found) {
  // The formula is cut into runs of letters and digits, and only a whole run can be replaced, so a
  // role word inside a longer word stays. With role words "nir" and "red" bound to B08 and B04,
  // "(nir - red) / (nir + red)" becomes "(B08 - B04) / (B08 + B04)".
  std::string formula(index.formula);
  std::string out;
  for (std::size_t i = 0; i < formula.size();) {
    std::size_t end = i;
    while (end < formula.size() && std::isalnum(static_cast<unsigned char>(formula[end]))) ++end;
    // No run starts here, so this is an operator, bracket or space: it is copied and i moves on by
    // one, without which the loop would not end.
    if (end == i) {
      out += formula[i++];
      continue;
    }
    const std::string word = formula.substr(i, end - i);
    std::string replaced = word;
    // The comparison is with the original word, not with the replacement, so a band name just put
    // in is not itself replaced.
    for (int j = 0; j < index.roleCount; ++j)
      if (word == BandRoleWord(index.roles[j])) replaced = found.bandNameOfVariable[static_cast<std::size_t>(j)];
    out += replaced;
    i = end;
  }
  return out;
}

// The index from the bands' DN: physical values, then the formula; the quality band, when the
// scene is masked, last.
struct IndexRuleParts {
  // Indexed by variable; the value is the row of dn, and of calibrations, that the variable reads.
  std::vector<std::size_t> slotOfVariable;
  std::vector<BandCalibration> calibrations;  // per band slot
  // Set for a named index, null for an expression; Compute chooses its branch by it, so exactly
  // one of named and expression must be set.
  const NamedIndex* named = nullptr;
  std::shared_ptr<const BandExpression> expression;
  // The quality band's place in the computation's bands, one past the last calibrated slot; empty
  // when nothing is masked, and then layout and maskFlags are not read.
  std::optional<std::size_t> qualitySlot;
  QualityLayout layout = QualityLayout::LandsatQaPixel;
  std::uint8_t maskFlags = 0;
};

// Each instance owns its row buffers and evaluator, so one instance must not compute two rows at
// the same time; makeRule builds a new one on each call. What the instances share through parts_
// is only read.
class IndexRule final : public GridRowRule {
 public:
  // The buffers are sized from the calibrations here, so the parts must be complete before the
  // first rule is made.
  explicit IndexRule(const IndexRuleParts& parts)
      : parts_(parts), physical_(parts.calibrations.size()),
        evaluator_(parts.expression ? parts.expression->MakeEvaluator() : nullptr) {
    if (parts.qualitySlot) masked_.emplace(parts.layout, parts.maskFlags);
  }

  // Row by row: each band's physical values, then the formula over them (a not-a-number band
  // gives not a number), then the mask and the finite check.
  void Compute(const double* const* dn, std::size_t count, double* out) override {
    std::vector<const double*> rows;
    for (std::size_t slot = 0; slot < physical_.size(); ++slot) {
      // The buffers live on between rows, so rows of equal length allocate only the first time.
      physical_[slot].resize(count);
      PhysicalRow(parts_.calibrations[slot], dn[slot], count, physical_[slot].data());
    }
    // The pointers are taken only after every buffer has its size, since a resize may move the
    // data. Variables that share a slot get the same pointer.
    for (std::size_t slot : parts_.slotOfVariable) rows.push_back(physical_[slot].data());
    if (parts_.named != nullptr) {
      parts_.named->computeRow(rows.data(), count, out);
    } else {
      std::vector<double> values(rows.size());
      for (std::size_t i = 0; i < count; ++i) {
        bool valid = true;
        for (std::size_t v = 0; v < rows.size(); ++v) {
          values[v] = rows[v][i];
          // A value unequal to itself is not a number. The test stands ahead of the formula, so
          // the result is not a number whatever the expression would have made of such an input.
          valid = valid && values[v] == values[v];
        }
        out[i] = valid ? evaluator_->Evaluate(values.data()) : kNaN;
      }
    }
    if (masked_) {
      // The quality samples are taken straight from dn, without a calibration: they are codes or
      // flags, which scaling would destroy.
      const double* quality = dn[*parts_.qualitySlot];
      for (std::size_t i = 0; i < count; ++i)
        if (masked_->Masked(quality[i])) out[i] = kNaN;
    }
    KeepFinite(out, count);
  }

 private:
  // A reference, not a share of ownership: the parts must outlive every rule.
  const IndexRuleParts& parts_;
  std::vector<std::vector<double>> physical_;  // per band slot
  std::unique_ptr<BandExpression::Evaluator> evaluator_;
  // Filled exactly when parts_.qualitySlot is, so Compute may dereference the slot after testing
  // only this.
  std::optional<MaskedValues> masked_;
};

// What the readout and the export keep.
class GdalIndexSource final : public SpectralIndexSource {
 public:
  GdalIndexSource(std::shared_ptr<const IndexRuleParts> parts, GridComputation computation, SceneWindow square,
                  std::string coordinateSystem)
      : parts_(std::move(parts)), square_(square), coordinateSystem_(std::move(coordinateSystem)),
        reader_(std::move(computation)) {}

  // The point is given in pixels of the planes' finest grid and carried in proportion into the
  // window of the index's own grid. With a square at x 1000 of size 2048 and a grid window at x
  // 500 of width 1024, fineX 1100 gives 500 + 100 * 1024 / 2048 = 550.
  std::optional<double> ValueAt(double fineX, double fineY) override {
    const GridComputation& computation = reader_.Computation();
    const SourceWindow& grid = computation.bands[computation.grid].window;
    const double size = static_cast<double>(square_.size);
    const double x = grid.x + (fineX - static_cast<double>(square_.x)) * grid.width / size;
    const double y = grid.y + (fineY - static_cast<double>(square_.y)) * grid.height / size;
    // Converting a value that is not finite to an integer is undefined, so it is turned away
    // first. Floor, unlike a cast, sends -0.5 to pixel -1 and not into pixel 0.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return reader_.ValueAt(static_cast<long long>(std::floor(x)), static_cast<long long>(std::floor(y)));
  }

  bool WriteGeoTiff(const std::string& path, std::string& error) override;

 private:
  // Declared ahead of reader_ and so destroyed after it, which keeps the rules' pointer valid as
  // long as the reader lives.
  std::shared_ptr<const IndexRuleParts> parts_;  // the computation's rules point into it
  // In pixels of the planes' finest grid, the units ValueAt receives.
  SceneWindow square_;
  std::string coordinateSystem_;
  GridPointReader reader_;
};

// GDAL's in-memory files share one namespace across the process, so the atomic counter keeps two
// exports running at once from writing to the same file.
std::string MemoryFileName() {
  static std::atomic<unsigned long> next{0};
  return "/vsimem/zandrel-index-" + std::to_string(next++) + ".tif";
}

// The GeoTIFF is built completely in memory and goes to the path only at the end, so a failed
// computation leaves an existing target untouched. The price is memory for the whole compressed
// file.
bool GdalIndexSource::WriteGeoTiff(const std::string& path, std::string& error) {
  std::error_code status;
  const std::filesystem::file_status target = std::filesystem::status(path, status);
  // A path that does not exist yet passes, and so does a directory, whose error is left to
  // WriteWholeFile.
  if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target) &&
      !std::filesystem::is_directory(target)) {
    error = "a GeoTIFF cannot be written to a pipe or a device";
    return false;
  }
  StartGdal();
  const QuietGdalErrors quiet;
  const GridComputation& computation = reader_.Computation();
  const GridBand& grid = computation.bands[computation.grid];
  const GridExtent extent = ExtentOf(grid.window);
  // The extent's ends are exclusive: columns 10 to 110 make a width of 100. GDALCreate takes int
  // sizes, hence the upper limit below.
  const long long width = extent.endColumn - extent.firstColumn, height = extent.endRow - extent.firstRow;
  if (width < 1 || height < 1 || width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max()) {
    error = "the index has no pixel to write";
    return false;
  }
  const std::string memory = MemoryFileName();
  // Declared before the dataset, so on every early return the dataset closes first and its memory
  // file is deleted after that.
  struct Unlink {
    const std::string& name;
    ~Unlink() { VSIUnlink(name.c_str()); }
  } unlink{memory};
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  // One row a strip, so that rows written in any order each complete their strip.
  const StringList options = MakeStringList({"COMPRESS=DEFLATE", "PREDICTOR=3", "ROWS_PER_STRIP=1", "BIGTIFF=IF_SAFER",
                                             "NUM_THREADS=ALL_CPUS"});
  Dataset dataset(driver != nullptr ? GDALCreate(driver, memory.c_str(), static_cast<int>(width), static_cast<int>(height),
                                                 1, GDT_Float32, options.get())
                                    : nullptr);
  if (!dataset) {
    error = QuietGdalErrors::Reason("GDAL could not make the GeoTIFF");
    return false;
  }
  if (grid.grid.georeferenced) {
    // The file starts at the extent's first pixel, so the origin moves there: with 10 m pixels, an
    // origin of 600000 and first column 50, t[0] becomes 600500. For rows t[5] is usually
    // negative, which lowers t[3].
    std::array<double, 6> t = grid.grid.geoTransform;
    t[0] += static_cast<double>(extent.firstColumn) * t[1];
    t[3] += static_cast<double>(extent.firstRow) * t[5];
    GDALSetGeoTransform(dataset.get(), t.data());
    if (!coordinateSystem_.empty()) GDALSetProjection(dataset.get(), coordinateSystem_.c_str());
  }
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  // The same value the sink writes for not a number, so that readers of the file see those pixels
  // as empty.
  GDALSetRasterNoDataValue(band, kIndexNoData);
  // The sink may be called by several workers, but a GDAL dataset must not be used by two threads
  // at once. Only the write is locked; the conversion to float runs in parallel on a buffer of
  // each call's own.
  std::mutex writing;
  const GridRowSink sink = [&](long long row, const double* values, std::string& why) {
    std::vector<float> samples(static_cast<std::size_t>(width));
    for (long long i = 0; i < width; ++i)
      samples[static_cast<std::size_t>(i)] = std::isnan(values[i]) ? kIndexNoData : static_cast<float>(values[i]);
    const std::lock_guard lock(writing);
    if (GDALRasterIO(band, GF_Write, 0, static_cast<int>(row), static_cast<int>(width), 1, samples.data(),
                     static_cast<int>(width), 1, GDT_Float32, 0, 0) != CE_None) {
      why = QuietGdalErrors::Reason("GDAL could not write the GeoTIFF");
      return false;
    }
    return true;
  };
  if (!ComputeGridRows(computation, sink, {}, error)) return false;
  // Closing flushes the remaining strips and the directory, so the memory file is complete only
  // now. release() keeps the destructor from closing the dataset again.
  GDALClose(dataset.release());
  // Errors met during the flush show up in GDAL's last error, so that is what is tested.
  if (CPLGetLastErrorType() >= CE_Failure) {
    error = QuietGdalErrors::Reason("GDAL could not make the GeoTIFF");
    return false;
  }
  vsi_l_offset length = 0;
  // FALSE leaves the buffer with the memory file: the bytes are valid only until the unlink at the
  // end of the function, after they have been written out.
  const GByte* bytes = VSIGetMemFileBuffer(memory.c_str(), &length, FALSE);
  if (bytes == nullptr) {
    error = "GDAL could not make the GeoTIFF";
    return false;
  }
  if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)))) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

// The coordinate system of a band's file.
std::string CoordinateSystemOf(const SourceBand& band) {
  // A file that does not open gives an empty string and no error; the export then sets no
  // projection. The text belongs to the dataset and is copied into the result before the dataset
  // closes.
  std::string reason;
  const Dataset dataset = OpenSceneRaster(band.chosen, band.named, reason);
  const char* wkt = dataset ? GDALGetProjectionRef(dataset.get()) : nullptr;
  return wkt != nullptr ? wkt : "";
}

// The band's rule of physical values; the reason where it has none.
std::optional<BandCalibration> RuleOf(const SourceBand& band, const SourceBands& source, const std::string& name,
                                      std::string& reason) {
  std::string why;
  const Dataset dataset = OpenSceneRaster(band.chosen, band.named, why);
  // When the file or band cannot be opened, PhysicalRule is still asked, with a null raster.
  GDALRasterBandH raster = dataset ? GDALGetRasterBand(dataset.get(), band.band) : nullptr;
  if (std::optional<BandCalibration> rule = PhysicalRule(band, raster)) return rule;
  reason = "band " + name + " has no physical value: " +
           (source.withoutMetadata.empty() ? std::string("its product's metadata gives no factors for it")
                                           : source.withoutMetadata);
  return std::nullopt;
}

}  // namespace

// Runs in a fixed order: plan the load, resolve the variables to slots, give each slot its
// calibration and window, choose the grid, add the quality band, then reduce the index onto the
// plane. Any failure on the way returns before a result exists.
std::variant<IndexResult, SceneLoadError> ComputeSpectralIndex(const IndexRequest& request, SceneLoadProgress* progress) {
  if (request.scene.files.empty()) return SceneLoadError{"", "no file was given"};
  const std::string& first = request.scene.files.front();
  StartGdal();
  const QuietGdalErrors quiet;
  const CheckedFiles::LoadScope checkedOnce;
  std::variant<LoadPlan, SceneLoadError> planned = PlanLoad(request.scene);
  if (SceneLoadError* error = std::get_if<SceneLoadError>(&planned)) return std::move(*error);
  const LoadPlan& plan = std::get<LoadPlan>(planned);
  std::variant<SourceBands, SceneLoadError> listed = ListSourceBands(request.scene.files);
  if (SceneLoadError* error = std::get_if<SceneLoadError>(&listed)) return std::move(*error);
  const SourceBands& source = std::get<SourceBands>(listed);

  auto parts = std::make_shared<IndexRuleParts>();
  IndexBands found;
  std::optional<std::string> problem;
  std::string formula;
  const std::string expressionText = request.expression;
  // Index names are looked up first, so a text that matches one is never parsed as an expression.
  if (const NamedIndex* named = FindNamedIndex(expressionText)) {
    parts->named = named;
    problem = ResolveNamed(*named, source, found);
    if (!problem) formula = std::string(named->name) + " = " + FormulaOver(*named, found);
  } else {
    std::string error;
    parts->expression = BandExpression::Parse(expressionText, error);
    if (!parts->expression) return SceneLoadError{first, "it is not an expression: " + error};
    problem = ResolveExpression(*parts->expression, source, found);
    formula = expressionText;
  }
  if (problem) return SceneLoadError{first, *problem};
  parts->slotOfVariable = found.slotOfVariable;

  // Each band's physical values and grid, its window carried from the planes' square.
  const BandGrid& fine = plan.bands[plan.placed.finest].grid;
  GridComputation computation;
  computation.workers = request.scene.readers;
  // Calibrations and computation.bands grow together, one entry a slot, so that a slot number
  // means the same band in both and in the dn rows Compute gets.
  for (std::size_t slot = 0; slot < found.bands.size(); ++slot) {
    const SourceBand& band = found.bands[slot];
    // Only for the message: the name as the formula shows it, the last one where several variables
    // read the slot.
    std::string name = band.bandName;
    for (std::size_t v = 0; v < found.slotOfVariable.size(); ++v)
      if (found.slotOfVariable[v] == slot) name = found.bandNameOfVariable[v];
    std::string reason;
    std::optional<BandCalibration> rule = RuleOf(band, source, name, reason);
    if (!rule) return SceneLoadError{first, reason};
    parts->calibrations.push_back(*rule);
    std::optional<GridBand> grid = InspectGridBand(band, reason);
    if (!grid) return SceneLoadError{band.File(), reason};
    // A window can be carried between two grids only when both have map coordinates or neither
    // has.
    if (grid->grid.georeferenced != fine.georeferenced)
      return SceneLoadError{band.File(), "its georeferencing differs from that of the planes' bands"};
    const std::optional<SourceWindow> window = CarrySceneWindow(plan.placed.square, fine, grid->grid);
    if (!window) return SceneLoadError{band.File(), "its extent does not cover the window the planes hold"};
    grid->window = *window;
    computation.bands.push_back(std::move(*grid));
  }
  // The finest band's pixels are the grid (the first of equal ones).
  for (std::size_t j = 1; j < computation.bands.size(); ++j)
    if (std::fabs(computation.bands[j].grid.geoTransform[1]) < std::fabs(computation.bands[computation.grid].grid.geoTransform[1]))
      computation.grid = j;
  // Added after the finest band was chosen, so the quality band never becomes the index's grid,
  // however fine it is.
  if (request.maskFlags) {
    if (!plan.choice.quality) return SceneLoadError{first, "it has no quality band (QA_PIXEL, BQA or SCL) to mask with"};
    std::string reason;
    std::optional<GridBand> quality = PlaceQualityBand(*plan.choice.quality, fine, plan.placed.square, reason);
    if (!quality) return SceneLoadError{plan.choice.quality->band.File(), "its quality band cannot be read: " + reason};
    // The size before the push is the index the quality band will get: with two index bands it is
    // slot 2.
    parts->qualitySlot = computation.bands.size();
    parts->layout = plan.choice.quality->layout;
    parts->maskFlags = *request.maskFlags;
    computation.bands.push_back(std::move(*quality));
  }
  // A plain pointer to the heap object, which moving the computation does not disturb. The local
  // parts keeps it alive during the reduction, and GdalIndexSource does so afterwards.
  const IndexRuleParts* rules = parts.get();
  computation.makeRule = [rules] { return std::make_unique<IndexRule>(*rules); };

  if (progress != nullptr) progress->Start(1);
  // Returning false asks the computation to stop; without a progress object it always runs on.
  const GridProgress report = [progress](double fraction) {
    if (progress == nullptr) return true;
    progress->Report(0, fraction);
    return !progress->Cancelled();
  };
  IndexResult result;
  result.plane.resize(kPlaneSamples);
  result.noValue.resize(kPlaneSamples);
  // Each plane row on the fixed scale as soon as its sums are known: the weighted mean.
  const PlaneRowSink sink = [&](int row, const double* sum, const double* weight) {
    // Each call writes only its own row's stretch of both arrays, so the order in which rows
    // arrive does not matter.
    const std::size_t at = static_cast<std::size_t>(row) * kPlaneSide;
    for (int c = 0; c < kPlaneSide; ++c) {
      // Weight 0 means no valid pixel fell on the sample, and dividing would give no number. Its
      // grey is 0 as well, so only noValue tells it from a real dark value. Otherwise a sum of 1.2
      // over weight 4 gives the mean 0.3.
      const bool none = weight[c] == 0;
      result.noValue[at + c] = none ? 1 : 0;
      result.plane[at + c] = none ? 0 : IndexGrey(sum[c] / weight[c], request.scale.low, request.scale.high);
    }
  };
  std::string reason;
  if (!ReduceOntoPlane(computation, sink, report, reason)) {
    // Cancelling also ends the reduction with false, so it is tested first and marked by the third
    // field, which sets it apart from a real failure.
    if (progress != nullptr && progress->Cancelled()) return SceneLoadError{first, "the computation was cancelled", true};
    return SceneLoadError{first, reason};
  }
  result.formula = formula;
  // Read before the next line moves the computation away.
  const std::string coordinateSystem = CoordinateSystemOf(computation.bands[computation.grid].source);
  result.source = std::make_shared<GdalIndexSource>(parts, std::move(computation), plan.placed.square, coordinateSystem);
  return result;
}

}  // namespace zandrel::gdal
