// A synthetic seven-band scene for a first run: land-cover patches with per-band signatures
// and noise, deterministic on every machine.
#pragma once
#include <string>

namespace zandrel {

class CZandrelDoc;

// Fills the seven band planes as if File Open had read seven files (all load flags 1).
void FillDemoScene(CZandrelDoc& document);
// Writes the same scene as DIR/band1.raw .. DIR/band7.raw; false with the reason when it cannot.
bool WriteDemoScene(const std::string& folder, std::string& error);

}  // namespace zandrel
