// How a band's DN becomes a physical value, by its product's own metadata and the producers'
// published rules:
//   Linear: value = DN x multiply + add (Landsat Collection 2 Level-2 surface reflectance and
//     temperature by the MTL's REFLECTANCE_/TEMPERATURE_MULT/ADD; a file's own scale and offset);
//   Landsat Level-1 top-of-atmosphere reflectance, sun-corrected:
//     (REFLECTANCE_MULT x DN + REFLECTANCE_ADD) / sin(SUN_ELEVATION x pi / 180);
//   Landsat Level-1 brightness temperature (K): K2 / ln(K1 / L + 1), L = RADIANCE_MULT x DN + RADIANCE_ADD;
//   Sentinel-2 Level-1C and Level-2A reflectance: (DN + offset) / quantification, with the
//     product's RADIO_ADD_OFFSET or BOA_ADD_OFFSET of the band (-1000 from processing baseline
//     04.00 on, 0 before) and its QUANTIFICATION_VALUE or BOA_QUANTIFICATION_VALUE.
// Every value is computed in double in the order written. Fill and nodata are the caller's to
// leave out: a DN that has no physical value is never handed here.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace zandrel {

struct BandCalibration {
  enum class Rule { Linear, LandsatReflectance, LandsatBrightnessTemperature, Sentinel2Reflectance };
  Rule rule = Rule::Linear;
  // Linear: the factors; Landsat reflectance: REFLECTANCE_MULT and _ADD; brightness temperature:
  // RADIANCE_MULT and _ADD.
  double multiply = 1, add = 0;
  double sunElevation = 90;  // degrees
  double sineOfSunElevation = 1;  // sin(sunElevation x pi / 180)
  double k1 = 0, k2 = 0;
  double offset = 0, quantification = 10000;
  // RADIANCE_MULT and _ADD of a Landsat Level-1 band, where the metadata gives them.
  std::optional<std::array<double, 2>> radiance;
  std::string unit;  // "reflectance", "K", or a file's own unit

  static BandCalibration Linear(double multiply, double add, std::string unit);
  static BandCalibration LandsatReflectance(double multiply, double add, double sunElevation);
  static BandCalibration LandsatBrightnessTemperature(double radianceMultiply, double radianceAdd, double k1, double k2);
  static BandCalibration Sentinel2Reflectance(double offset, double quantification);
};

// The physical value of a DN; not a number where the rule has none (a radiance of 0 or less for
// a brightness temperature).
double PhysicalValue(const BandCalibration& calibration, double dn);

// PhysicalValue of count DN at once (not a number in, not a number out): what a computation over
// rows of pixels takes.
void PhysicalRow(const BandCalibration& calibration, const double* dn, std::size_t count, double* out);

// The band's radiance (W / (m2 sr um)) where its metadata gives the factors.
std::optional<double> RadianceValue(const BandCalibration& calibration, double dn);

// The unit of a radiance, as the readout writes it.
inline constexpr const char* kRadianceUnit = "W/(m2 sr um)";

}  // namespace zandrel
