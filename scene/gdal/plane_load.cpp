/*
 * Fills one grey plane of a load from its band's samples. The constructor picks the way to read
 * (from blocks, by GDAL, or by moving the last step's samples) and cuts the work into pieces;
 * readers then call ReadPiece for them from any thread, sharing one sample buffer. A countdown of
 * pending pieces lets the thread that ends last run Finish, which stretches the samples into the
 * caller's plane and copies the greys. Only after that do Range and Keep have their results, and
 * Keep hands the buffers over for the next load.
 */
#include "scene/gdal/plane_load.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zandrel::gdal {
namespace {

constexpr int kSide = kPlaneSide;
// A strip read by GDAL is cut into pieces of at least this many rows, at most kMostPlaneParts.
constexpr int kLeastStripRows = 256;

// GDAL's callback form of the std::function that `data` points to, which must outlive the read. An
// empty function never stops it; FALSE makes GDAL abandon the read with an error.
int GdalProgress(double fraction, const char*, void* data) {
  const auto& progress = *static_cast<const std::function<bool(double)>*>(data);
  return !progress || progress(fraction) ? TRUE : FALSE;
}

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

bool DebugReads() {
  const char* value = std::getenv("ZANDREL_DEBUG_READ");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// The job is held by reference and the plane by pointer, so both must outlive this object. The
// plane may be written here already: moved greys go in at once, and a load with nothing to read is
// finished before the constructor returns.
PlaneLoad::PlaneLoad(const PlaneJob& job, const InspectedBand& band, const SceneStretch& stretch,
                     const std::optional<StretchRange>& fixed, std::uint8_t* plane, std::optional<KeptPlane> kept,
                     int parts, const std::uint8_t* excluded)
    : job_(job), stretch_(stretch), fixed_(fixed), plane_(plane), excluded_(excluded), identity_(IdentityOf(job.source)) {
  const std::size_t sampleBytes = static_cast<std::size_t>(GDALGetDataTypeSizeBytes(PlaneSampleType(job)));
  // Empty when the blocks can be read directly. A failed open counts as a refusal too, so the load
  // falls back to GDAL instead of failing in the constructor.
  std::optional<std::string> refusal;
  {
    std::string reason;
    const PooledDataset dataset(job.source, reason);
    refusal = dataset ? BlockReadRefusal(job, dataset.get()) : std::optional<std::string>("it could not be opened");
  }
  const auto addBlockRead = [&](const PlaneRect& rect) {
    // The block read gets the raw address of the samples, so samples_ must be set before this is
    // called, as both callers do.
    blockReads_.push_back(std::make_unique<BlockRead>(job, band.blockWidth, band.blockHeight, samples_.get(), rect));
    const int read = static_cast<int>(blockReads_.size()) - 1;
    for (int unit = 0; unit < blockReads_.back()->Units(); ++unit) pieces_.push_back({read, unit, {}});
    // The sum over all block reads, by which ReadPiece divides the blocks done.
    blocks_ += blockReads_.back()->Blocks();
  };
  std::optional<std::array<int, 2>> shift;
  // Without the same source and a usable shift, the kept plane is ignored and the whole window is
  // read anew.
  if (kept && SameSource(*kept, job, identity_)) shift = PlaneShift(kept->window, job.window);
  if (shift) {
    mode_ = Mode::kShifted;
    // The last step's buffer is taken over and moved in place; what the exposed strips hold is
    // stale until their pieces have been read.
    samples_ = std::move(kept->samples);
    const auto [dx, dy] = *shift;
    ShiftSamples(samples_.get(), sampleBytes, dx, dy);
    exposed_ = ExposedRects(dx, dy);
    const std::vector<PlaneRect>& rects = exposed_;
    // The greys of samples moved are the same under the same fixed range (the stretch maps each
    // sample on its own; a Byte band is stretched too under a fixed range).
    greysMoved_ = fixed && kept->fixed == fixed && kept->greys;
    if (greysMoved_) ShiftSamplesInto(kept->greys.get(), plane_, 1, dx, dy);
    for (const PlaneRect& rect : rects) {
      if (!refusal) {
        addBlockRead(rect);
        continue;
      }
      // A strip of 1000 rows gives 1000 / 256 = 3 pieces, if kMostPlaneParts allows as many, that
      // end at rows 333, 666 and 1000; one of 100 rows gives 0, raised to 1. A piece's end and the
      // next one's start come from the same expression, so rounding leaves no gap or overlap.
      const int pieces = std::clamp(rect.rows / kLeastStripRows, 1, kMostPlaneParts);
      for (int i = 0; i < pieces; ++i) {
        PlaneRect piece = rect;
        piece.row = rect.row + rect.rows * i / pieces;
        piece.rows = rect.row + rect.rows * (i + 1) / pieces - piece.row;
        // The refusal is the same for all strips, so only GDAL pieces are in the list here and the
        // slots count up from 0.
        pieces_.push_back({-1, 0, piece, static_cast<int>(pieces_.size())});
      }
    }
    how_ = rects.empty() ? std::string(greysMoved_ ? "the last step's samples and greys" : "the last step's samples, restretched")
                         : "the last step's samples moved by " + std::to_string(dx) + "," + std::to_string(dy) +
                               " plane samples; the " + Plural(static_cast<int>(rects.size()), "strip", "strips") +
                               " exposed " + (refusal ? "read by GDAL (" + *refusal + ")" : "from its blocks") +
                               (greysMoved_ ? ", their greys moved too" : "");
  } else if (!refusal) {
    mode_ = Mode::kBlocks;
    samples_.reset(new std::uint8_t[kPlaneSamples * sampleBytes]);
    addBlockRead(PlaneRect{});
    how_ = "from its blocks, " + Plural(blocks_, "block", "blocks") + " in " +
           Plural(static_cast<int>(pieces_.size()), "unit", "units");
  } else {
    mode_ = Mode::kGdal;
    gdalRead_ = std::make_unique<PlaneRead>(job, stretch, fixed, plane, parts);
    // The samples are asked for before any part is read, since Stretch takes them over for the
    // next step.
    gdalRead_->KeepSamples();
    if (excluded != nullptr) gdalRead_->ExcludeFromPercentiles(excluded);
    for (int part = 0; part < gdalRead_->Parts(); ++part) pieces_.push_back({-1, part, {}});
    how_ = "by GDAL in " + Plural(gdalRead_->Parts(), "part", "parts") + " (" + *refusal + ")";
  }
  // Noted now because Keep moves the samples out; in kGdal mode SampleBytes asks the PlaneRead
  // instead.
  if (mode_ != Mode::kGdal) sampleBytes_ = static_cast<std::int64_t>(kPlaneSamples * sampleBytes);
  pending_ = static_cast<int>(pieces_.size());
  // Samples that did not move expose no strip, so no ReadPiece call would come to trigger the
  // stretch.
  if (pieces_.empty()) Finish();
}

PlaneLoad::~PlaneLoad() = default;

// Parts and strips read by GDAL both have read == -1; a unit of a block read has its index there.
bool PlaneLoad::LongPiece(int piece) const { return pieces_[static_cast<std::size_t>(piece)].read < 0; }

std::int64_t PlaneLoad::SampleBytes() const { return gdalRead_ ? gdalRead_->SampleBytes() : sampleBytes_; }

// A failed piece still counts as ended, so the countdown reaches zero whatever happens. `stopped`
// reaches only the reads of whole parts by GDAL; blocks and strips stop through progress.
bool PlaneLoad::ReadPiece(int index, const std::function<bool(double)>& progress, const std::function<bool()>& stopped,
                          std::string& reason) {
  const Piece& piece = pieces_[static_cast<std::size_t>(index)];
  bool read = false;
  if (mode_ == Mode::kGdal) {
    read = gdalRead_->ReadPart(piece.unit, progress, stopped, reason);
  } else if (piece.read >= 0) {
    const PooledDataset dataset(job_.source, reason);
    const auto blockDone = [&] {
      // Counted over all threads, so the fraction is that of the plane's blocks: the third of 12
      // gives 0.25, whichever piece it belongs to.
      const int done = ++blocksDone_;
      return !progress || progress(static_cast<double>(done) / std::max(blocks_, 1));
    };
    read = dataset && blockReads_[static_cast<std::size_t>(piece.read)]->ReadUnit(piece.unit, dataset.get(),
                                                                                  blockDone, reason);
  } else {
    // A window narrower than the plane repeats pixels, so the strip can be read unscaled and its
    // samples picked from that.
    const bool enlargedByNearest =
        job_.window.width < kSide && PlaneResampling(job_.window) == GRIORA_NearestNeighbour;
    read = enlargedByNearest ? ReadStripNearest(piece.rect, piece.slot, reason)
                             : ReadStripByGdal(piece.rect, piece.slot, progress, reason);
  }
  // Set before the countdown, so that the thread that ends last sees a failure on any other.
  // fetch_sub gives the value before it, hence exactly one thread gets 1, and by then the others'
  // samples are visible to it. A plane with a failed piece is not stretched.
  if (!read) failed_ = true;
  if (pending_.fetch_sub(1) == 1 && !failed_) Finish();
  return read;
}

bool PlaneLoad::ReadStripByGdal(const PlaneRect& rect, int slot, const std::function<bool(double)>& progress,
                                std::string& reason) {
  const QuietGdalErrors quiet;
  const PooledDataset dataset(job_.source, reason, slot);
  if (!dataset) return false;
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), job_.source.band);
  // Made from the dataset above and declared after it, so it is destroyed first. The marked band
  // is the only one read from it, as band 1.
  Dataset fillMarked;
  if (ReadsFillAsNoData(job_)) {
    fillMarked = FillMarkedBand(dataset.get(), job_.source.band, reason);
    if (!fillMarked) return false;
    band = GDALGetRasterBand(fillMarked.get(), 1);
  }
  // The strip's part of the window, in whole pixels: a move of whole plane samples exposes strips
  // whose edges lie on them. The strip is resampled as the whole window is.
  const double across = job_.window.width / kSide, down = job_.window.height / kSide;
  // For a window 4096 pixels wide a plane sample is 2 pixels across, so a strip at column 2000
  // with 48 columns starts 4000 pixels into the window and is 96 wide.
  const double x = job_.window.x + rect.column * across, y = job_.window.y + rect.row * down;
  const double width = rect.columns * across, height = rect.rows * down;
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = PlaneResampling(job_.window);
  // Makes GDAL resample from the fractional window below; the whole-pixel window passed to the
  // call only has to enclose it.
  extra.bFloatingPointWindowValidity = TRUE;
  extra.dfXOff = x;
  extra.dfYOff = y;
  extra.dfXSize = width;
  extra.dfYSize = height;
  extra.pfnProgress = GdalProgress;
  extra.pProgressData = const_cast<std::function<bool(double)>*>(&progress);
  const int left = static_cast<int>(std::floor(x)), top = static_cast<int>(std::floor(y));
  // x + width can come out a hair above the band's edge by rounding, and ceil would then add a
  // pixel that does not exist, which GDAL refuses.
  const int right = std::min(static_cast<int>(std::ceil(x + width)), GDALGetRasterBandXSize(band));
  const int bottom = std::min(static_cast<int>(std::ceil(y + height)), GDALGetRasterBandYSize(band));
  const GDALDataType type = PlaneSampleType(job_);
  const int bytes = GDALGetDataTypeSizeBytes(type);
  // The strip's first sample in the plane. With the line spacing of a whole plane row, GDAL puts
  // the strip's rows in place without a copy between.
  std::uint8_t* out = samples_.get() + (static_cast<std::size_t>(rect.row) * kSide + rect.column) * bytes;
  if (GDALRasterIOEx(band, GF_Read, left, top, right - left, bottom - top, out, rect.columns, rect.rows, type, bytes,
                     static_cast<GSpacing>(kSide) * bytes, &extra) != CE_None) {
    reason = QuietGdalErrors::Reason("reading it failed");
    return false;
  }
  return true;
}

// GDAL's nearest resampling of a window of whole pixels narrower than the plane gives sample j
// the pixel its centre x + (j + 0.5) w / 2048 falls in (less 1e-10, which moves no centre: with w
// below 4096 none lies on a pixel's edge), that is x + floor((2j + 1) w / 4096) in whole numbers.
// A strip is read at its own resolution (a copy of the blocks GDAL has cached since the last step)
// and each sample taken from it.
bool PlaneLoad::ReadStripNearest(const PlaneRect& rect, int slot, std::string& reason) {
  const QuietGdalErrors quiet;
  const PooledDataset dataset(job_.source, reason, slot);
  if (!dataset) return false;
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), job_.source.band);
  // The pixel of a sample, counted from the window's start: with a size of 1024, sample 5 gives 11
  // * 1024 / 4096 = 2.75, so pixel 2. The size is cut to a whole number, so the window must be one
  // of whole pixels.
  const auto pixelOf = [](int sample, double size) {
    return static_cast<int>((2 * static_cast<std::int64_t>(sample) + 1) * static_cast<std::int64_t>(size) /
                            (2 * kSide));
  };
  // The bounds are half-open. With a width of 1024, ten columns from 1000 run from pixel 500 to
  // pixel 504, so right is 505 and five pixels are read across.
  const int left = pixelOf(rect.column, job_.window.width);
  const int right = pixelOf(rect.column + rect.columns - 1, job_.window.width) + 1;
  const int top = pixelOf(rect.row, job_.window.height);
  const int bottom = pixelOf(rect.row + rect.rows - 1, job_.window.height) + 1;
  const GDALDataType type = PlaneSampleType(job_);
  const std::size_t bytes = static_cast<std::size_t>(GDALGetDataTypeSizeBytes(type));
  const std::size_t width = static_cast<std::size_t>(right - left);
  std::vector<std::uint8_t> pixels(width * static_cast<std::size_t>(bottom - top) * bytes);
  // The buffer has the size of the window read, so GDAL resamples nothing here. The bounds count
  // from the window, whose own offset is added only now.
  if (GDALRasterIO(band, GF_Read, static_cast<int>(job_.window.x) + left, static_cast<int>(job_.window.y) + top,
                   right - left, bottom - top, pixels.data(), right - left, bottom - top, type, 0, 0) != CE_None) {
    reason = QuietGdalErrors::Reason("reading it failed");
    return false;
  }
  // The columns' pixels are the same for every row, so they are worked out once.
  std::vector<std::size_t> columns(static_cast<std::size_t>(rect.columns));
  for (int j = 0; j < rect.columns; ++j)
    columns[static_cast<std::size_t>(j)] = static_cast<std::size_t>(pixelOf(rect.column + j, job_.window.width) - left);
  // Samples are copied by their bits, so only their size matters: an unsigned integer stands for a
  // float of the same width, and NaN or nodata patterns pass unchanged.
  const auto pick = [&](auto sample) {
    using Sample = decltype(sample);
    for (int i = 0; i < rect.rows; ++i) {
      const Sample* line = reinterpret_cast<const Sample*>(pixels.data()) +
                           static_cast<std::size_t>(pixelOf(rect.row + i, job_.window.height) - top) * width;
      Sample* out = reinterpret_cast<Sample*>(samples_.get()) + static_cast<std::size_t>(rect.row + i) * kSide + rect.column;
      for (int j = 0; j < rect.columns; ++j) out[j] = line[columns[static_cast<std::size_t>(j)]];
    }
  };
  switch (bytes) {
    case 1: pick(std::uint8_t{}); break;
    case 2: pick(std::uint16_t{}); break;
    case 4: pick(std::uint32_t{}); break;
    default: pick(std::uint64_t{}); break;
  }
  return true;
}

// On the thread that read last: the stretch, and the copies the next step takes.
void PlaneLoad::Finish() {
  // The stretch comes first: it fills the plane that is copied below, and for a read by GDAL it
  // also takes over the samples.
  Stretch();
  if (!samples_) {
    // A Byte band read by GDAL: its samples are the plane.
    samples_.reset(new std::uint8_t[kPlaneSamples]);
    std::copy(plane_, plane_ + kPlaneSamples, samples_.get());
  }
  // A copy, as the plane itself belongs to the caller.
  greys_.reset(new std::uint8_t[kPlaneSamples]);
  std::copy(plane_, plane_ + kPlaneSamples, greys_.get());
}

void PlaneLoad::Stretch() {
  // PlaneRead was given the plane and the stretch, so only its range and samples are fetched here.
  if (mode_ == Mode::kGdal) {
    range_ = gdalRead_->Range();
    samples_ = gdalRead_->TakeSamples();
    return;
  }
  if (greysMoved_) {
    StretchExposed();
    return;
  }
  range_ = StretchPlane(job_, samples_.get(), kPlaneSamples, stretch_, fixed_, plane_, excluded_);
}

void PlaneLoad::StretchExposed() {
  // Each strip gathered, stretched between the fixed range and put in place.
  const std::size_t bytes = static_cast<std::size_t>(GDALGetDataTypeSizeBytes(PlaneSampleType(job_)));
  // Set when a strip holds a valid sample; if none does, the moved part may still, so the whole
  // plane is searched below.
  bool anyValid = false;
  for (const PlaneRect& rect : exposed_) {
    const std::size_t width = static_cast<std::size_t>(rect.columns);
    const std::size_t count = width * static_cast<std::size_t>(rect.rows);
    std::vector<std::uint8_t> samples(count * bytes), greys(count);
    for (int row = 0; row < rect.rows; ++row)
      std::memcpy(samples.data() + row * width * bytes,
                  samples_.get() + (static_cast<std::size_t>(rect.row + row) * kSide + rect.column) * bytes,
                  width * bytes);
    // With |= the call runs for each strip; a short-circuiting || would leave strips unstretched
    // after the first valid one. No exclusion mask is passed, as the range is fixed and no
    // percentiles are taken.
    anyValid |= StretchPlane(job_, samples.data(), count, stretch_, fixed_, greys.data(), nullptr).has_value();
    for (int row = 0; row < rect.rows; ++row)
      std::memcpy(plane_ + static_cast<std::size_t>(rect.row + row) * kSide + rect.column, greys.data() + row * width,
                  width);
  }
  // A valid sample has a grey of 1 or more: the range holds where any sample of the plane is valid.
  if (!anyValid) anyValid = std::any_of(plane_, plane_ + kPlaneSamples, [](std::uint8_t grey) { return grey != 0; });
  range_ = anyValid ? fixed_ : std::nullopt;
}

// Gives nothing after a failure or before Finish has made the greys. The buffers are moved out, so
// a second call gives nothing either. The fixed range goes along to let the next load tell whether
// the greys still hold.
std::optional<KeptPlane> PlaneLoad::Keep() {
  if (failed_ || !samples_ || !greys_) return std::nullopt;
  return MakeKeptPlane(job_, identity_, std::move(samples_), std::move(greys_), fixed_);
}

}  // namespace zandrel::gdal
