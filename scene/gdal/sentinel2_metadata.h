// A Sentinel-2 product's metadata file, MTD_MSIL1C.xml (Level-1C) or MTD_MSIL2A.xml (Level-2A),
// at the root of its SAFE folder: the band files it names below that folder, the quantification
// value and each band's radiometric offset, and, for Level-2A, the scene classification band.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace zandrel::gdal {

struct Sentinel2BandFile {
  std::string name;  // as the sensor table names it: "B02", "B8A"
  std::string path;  // below the metadata file's folder
  int metres = 0;    // the resolution its name or folder gives (R10m, _20m); 0 where none
};

struct Sentinel2Metadata {
  bool level2A = false;
  std::string baseline;  // PROCESSING_BASELINE, "04.00"
  // QUANTIFICATION_VALUE (Level-1C) or BOA_QUANTIFICATION_VALUE (Level-2A).
  double quantification = 10000;
  // RADIO_ADD_OFFSET (Level-1C) or BOA_ADD_OFFSET (Level-2A) by band name; a band without one
  // (every band before baseline 04.00) has offset 0.
  std::map<std::string, double> offsets;
  // Each spectral band once, at the finest resolution the product holds it, in the order of the
  // sensor table (B01 ... B8A ... B12); Level-2A lacks B10.
  std::vector<Sentinel2BandFile> bands;
  std::string sceneClassificationPath;  // Level-2A's SCL at its finest resolution; empty for none
};

// Reads the metadata file (real: its canonical path, already checked as the user's choice).
// Every band file must be named by a relative path below the file's folder without "." or ".."
// parts or control characters, and be there as NAME.jp2 (or NAME.tif); false with the reason
// otherwise, or when the file is not a Sentinel-2 product's metadata or names no band.
bool ReadSentinel2Metadata(const std::string& real, Sentinel2Metadata& metadata, std::string& error);

}  // namespace zandrel::gdal
