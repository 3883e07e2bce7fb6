/*
 * Computes spectral indices from rows of band values and scales them to grey bytes. One constant
 * table ties each index's name to its role order, a scalar function and a row function, both built
 * from the same formula, so the two agree. The row functions leave a zero denominator's infinity
 * or NaN in the output; KeepFinite turns both into NaN, which IndexGrey maps to 0.
 */
#include "kernels/spectral_index.h"

#include "kernels/vector_clones.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace zandrel {
namespace {

using R = BandRole;

// Each formula over its roles' values, in the order of the entry's roles.
inline double NormalisedDifference(double a, double b) { return (a - b) / (a + b); }  // NDVI: nir, red; ...
// The added 1 here and the soil term in Savi make the result depend on the inputs' scale, so bands
// must be reflectances; a normalised difference is unchanged by a common factor.
inline double Evi(double nir, double red, double blue) { return 2.5 * (nir - red) / (nir + 6.0 * red - 7.5 * blue + 1.0); }
constexpr double kSaviSoil = 0.5;
inline double Savi(double nir, double red) { return (1.0 + kSaviSoil) * (nir - red) / (nir + red + kSaviSoil); }

// Adapts a formula to the table's single pointer signature; the formula's number of arguments
// selects this overload or the next.
template <double (*F)(double, double)>
double Of(const double* v) {
  return F(v[0], v[1]);
}
template <double (*F)(double, double, double)>
double Of(const double* v) {
  return F(v[0], v[1], v[2]);
}
// The row forms: plain loops over restricted pointers, which the compiler makes vector code of.
template <double (*F)(double, double)>
inline void RowOf(const double* const* rows, std::size_t count, double* out) {
  // The restrict promise makes overlap between out and an input row undefined behaviour.
  const double* __restrict a = rows[0];
  const double* __restrict b = rows[1];
  double* __restrict o = out;
  for (std::size_t i = 0; i < count; ++i) o[i] = F(a[i], b[i]);
}
template <double (*F)(double, double, double)>
inline void RowOf(const double* const* rows, std::size_t count, double* out) {
  const double* __restrict a = rows[0];
  const double* __restrict b = rows[1];
  const double* __restrict c = rows[2];
  double* __restrict o = out;
  for (std::size_t i = 0; i < count; ++i) o[i] = F(a[i], b[i], c[i]);
}
ZANDREL_VECTOR_CLONES void DifferenceRow(const double* const* rows, std::size_t count, double* out) {
  RowOf<NormalisedDifference>(rows, count, out);
}
ZANDREL_VECTOR_CLONES void EviRow(const double* const* rows, std::size_t count, double* out) { RowOf<Evi>(rows, count, out); }
ZANDREL_VECTOR_CLONES void SaviRow(const double* const* rows, std::size_t count, double* out) { RowOf<Savi>(rows, count, out); }

constexpr auto kDifference = Of<NormalisedDifference>;
constexpr auto kDifferenceRow = DifferenceRow;

// Role order is argument order and so sets the sign: NDWI lists green first to get green - nir.
// Two-role entries leave the third role value-initialised, which reads as Blue, so only the first
// roleCount roles count.
constexpr NamedIndex kIndices[] = {
    {"NDVI", "(nir - red) / (nir + red)", {R::Nir, R::Red}, 2, kDifference, kDifferenceRow},
    {"EVI", "2.5 * (nir - red) / (nir + 6 * red - 7.5 * blue + 1)", {R::Nir, R::Red, R::Blue}, 3, Of<Evi>, EviRow},
    {"SAVI", "(1 + 0.5) * (nir - red) / (nir + red + 0.5)", {R::Nir, R::Red}, 2, Of<Savi>, SaviRow},
    {"NDWI", "(green - nir) / (green + nir)", {R::Green, R::Nir}, 2, kDifference, kDifferenceRow},
    {"MNDWI", "(green - swir1) / (green + swir1)", {R::Green, R::Swir1}, 2, kDifference, kDifferenceRow},
    {"NBR", "(nir - swir2) / (nir + swir2)", {R::Nir, R::Swir2}, 2, kDifference, kDifferenceRow},
    {"NDBI", "(swir1 - nir) / (swir1 + nir)", {R::Swir1, R::Nir}, 2, kDifference, kDifferenceRow},
    {"NDSI", "(green - swir1) / (green + swir1)", {R::Green, R::Swir1}, 2, kDifference, kDifferenceRow},
    {"NDMI", "(nir - swir1) / (nir + swir1)", {R::Nir, R::Swir1}, 2, kDifference, kDifferenceRow},
};

}  // namespace

std::string_view BandRoleWord(BandRole role) {
  switch (role) {
    case R::Blue: return "blue";
    case R::Green: return "green";
    case R::Red: return "red";
    case R::Nir: return "nir";
    case R::Swir1: return "swir1";
    case R::Swir2: return "swir2";
  }
  return {};
}

// The table has static storage, so the span stays valid for the whole run.
std::span<const NamedIndex> NamedIndices() { return kIndices; }

void ComputeNamedIndexRow(const NamedIndex& index, const double* const* rows, std::size_t count, double* out) {
  index.computeRow(rows, count, out);
}

// An infinity minus itself is NaN, which fails the comparison as NaN does. The test relies on IEEE
// rules; finite-math compiler options could remove it.
ZANDREL_VECTOR_CLONES void KeepFinite(double* values, std::size_t count) {
  double* __restrict v = values;
  const double none = std::numeric_limits<double>::quiet_NaN();
  // v - v is 0 for a finite v only.
  for (std::size_t i = 0; i < count; ++i) v[i] = v[i] - v[i] == 0.0 ? v[i] : none;
}

std::uint8_t IndexGrey(double value, double low, double high) {
  // Must precede the cast: clamp lets NaN through, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  double g = (value - low) * 255.0;
  g = g / (high - low);
  // With low -1 and high 1, value 0 gives 127.5, which rounds up to 128.
  g = std::floor(g + 0.5);
  return static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
}

}  // namespace zandrel
