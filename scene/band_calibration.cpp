/*
 * Turns a band's digital numbers into physical values. Four builders each fill a BandCalibration
 * with the factors of one rule and its unit, leaving the other fields at their defaults;
 * PhysicalValue then switches on the rule and reads just the fields that rule uses. RadianceValue
 * goes by the optional radiance factors instead of the rule, so a caller can attach them to a
 * reflectance calibration as well.
 */
#include "scene/band_calibration.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zandrel {

BandCalibration BandCalibration::Linear(double multiply, double add, std::string unit) {
  BandCalibration calibration;
  calibration.multiply = multiply;
  calibration.add = add;
  calibration.unit = std::move(unit);
  return calibration;
}

BandCalibration BandCalibration::LandsatReflectance(double multiply, double add, double sunElevation) {
  BandCalibration calibration;
  calibration.rule = Rule::LandsatReflectance;
  calibration.multiply = multiply;
  calibration.add = add;
  calibration.sunElevation = sunElevation;
  // The sine is worked out once here so that each pixel costs one division: 30 degrees gives 0.5,
  // which doubles the value. An elevation of 0 would make the divisor 0.
  calibration.sineOfSunElevation = std::sin(sunElevation * std::numbers::pi / 180.0);
  calibration.unit = "reflectance";
  return calibration;
}

BandCalibration BandCalibration::LandsatBrightnessTemperature(double radianceMultiply, double radianceAdd, double k1,
                                                              double k2) {
  BandCalibration calibration;
  calibration.rule = Rule::LandsatBrightnessTemperature;
  calibration.multiply = radianceMultiply;
  calibration.add = radianceAdd;
  calibration.k1 = k1;
  calibration.k2 = k2;
  calibration.radiance = std::array<double, 2>{radianceMultiply, radianceAdd};
  calibration.unit = "K";
  return calibration;
}

BandCalibration BandCalibration::Sentinel2Reflectance(double offset, double quantification) {
  BandCalibration calibration;
  calibration.rule = Rule::Sentinel2Reflectance;
  calibration.offset = offset;
  calibration.quantification = quantification;
  calibration.unit = "reflectance";
  return calibration;
}

double PhysicalValue(const BandCalibration& calibration, double dn) {
  switch (calibration.rule) {
    case BandCalibration::Rule::Linear: return dn * calibration.multiply + calibration.add;
    case BandCalibration::Rule::LandsatReflectance:
      return (calibration.multiply * dn + calibration.add) / calibration.sineOfSunElevation;
    case BandCalibration::Rule::LandsatBrightnessTemperature: {
      const double radiance = calibration.multiply * dn + calibration.add;
      // Written as a negation so that a DN that is not a number is caught here too, before the
      // division and the logarithm.
      if (!(radiance > 0)) return std::numeric_limits<double>::quiet_NaN();
      return calibration.k2 / std::log(calibration.k1 / radiance + 1.0);
    }
    case BandCalibration::Rule::Sentinel2Reflectance: return (dn + calibration.offset) / calibration.quantification;
  }
  // Reached when rule holds a value outside the enumerators.
  return std::numeric_limits<double>::quiet_NaN();
}

std::optional<double> RadianceValue(const BandCalibration& calibration, double dn) {
  if (!calibration.radiance) return std::nullopt;
  return (*calibration.radiance)[0] * dn + (*calibration.radiance)[1];
}

}  // namespace zandrel
