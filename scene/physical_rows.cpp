// The physical values of rows of DN: the rules of band_calibration.cpp as loops that the
// compiler makes vector code of (this file is built at -O3: see CMakeLists.txt).
#include "kernels/vector_clones.h"
#include "scene/band_calibration.h"

namespace zandrel {

ZANDREL_VECTOR_CLONES void PhysicalRow(const BandCalibration& calibration, const double* dn, std::size_t count, double* out) {
  const double* __restrict in = dn;
  double* __restrict to = out;
  const double multiply = calibration.multiply, add = calibration.add;
  switch (calibration.rule) {
    case BandCalibration::Rule::Linear:
      for (std::size_t i = 0; i < count; ++i) to[i] = in[i] * multiply + add;
      return;
    case BandCalibration::Rule::LandsatReflectance: {
      const double sine = calibration.sineOfSunElevation;
      for (std::size_t i = 0; i < count; ++i) to[i] = (multiply * in[i] + add) / sine;
      return;
    }
    case BandCalibration::Rule::Sentinel2Reflectance: {
      const double offset = calibration.offset, quantification = calibration.quantification;
      for (std::size_t i = 0; i < count; ++i) to[i] = (in[i] + offset) / quantification;
      return;
    }
    case BandCalibration::Rule::LandsatBrightnessTemperature:
      for (std::size_t i = 0; i < count; ++i) to[i] = PhysicalValue(calibration, in[i]);
      return;
  }
}

}  // namespace zandrel
