// The commands of the operations: each chooses its band and parameters, sets the result's
// contract (m_selBand, m_lastOp, m_result), calls its kernel and plots. The view's handler
// table calls them; each is defined in the file of its operation.
#pragma once
#include <cstdint>
#include <string>

#include "kernels/colour_maps.h"

#include "document/op_code.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

// The Optimum Index Factor over all seven bands, or without band 6: names the best triple,
// then draws it with the lowest band in red.
void OifAllBands(CWnd& view, CZandrelDoc& document);
void OifWithoutBand6(CWnd& view, CZandrelDoc& document);

// Radiometric correction: arming, then the click that subtracts the picked grey value g.
void StartRadiometricCorrection(CWnd& view, CZandrelDoc& document);
void ApplyRadiometricCorrection(CWnd& view, CZandrelDoc& document, std::int32_t g);

void InvertBand(CWnd& view, CZandrelDoc& document);

// Density slicing: the slice dialogs and the band, computing silently; then its histogram.
void DensitySlice(CWnd& view, CZandrelDoc& document);
void DensitySliceHistogram(CWnd& view, CZandrelDoc& document);

// Contrast enhancement: arming, the click that picks the minimum (labelled at x), and the click
// that picks the maximum and stretches.
void StartContrastEnhancement(CWnd& view, CZandrelDoc& document);
void PickContrastMinimum(CWnd& view, CZandrelDoc& document, std::int32_t g, int x, std::int32_t& pickedMin);
void ApplyContrastStretch(CWnd& view, CZandrelDoc& document, std::int32_t g, std::int32_t pickedMin,
                          std::int32_t& pickedMax);

// The transfer functions y=f(x).
void TransferDivN(CWnd& view, CZandrelDoc& document);
void TransferPowN(CWnd& view, CZandrelDoc& document);
void TransferLog(CWnd& view, CZandrelDoc& document);
void TransferExpN(CWnd& view, CZandrelDoc& document);

// The 3 x 3 filters are rows of one table: ops/filter_table.h.

void EqualizeHistogram(CWnd& view, CZandrelDoc& document);

// Image Processing > Spectral Index...: the dialog, then the index into m_result.
void ComputeSpectralIndexCommand(CWnd& view, CZandrelDoc& document);
// "Cannot compute the index "EXPRESSION":\nREASON", as its message box says it.
std::string SpectralIndexMessage(const std::string& expression, const std::string& reason);
// Image Processing > Export Index...: the chooser, then the index as a Float32 GeoTIFF.
void ExportIndexCommand(CWnd& view, CZandrelDoc& document);
// The index last computed as a Float32 GeoTIFF; false with the reason (no index, a write that failed).
bool WriteSpectralIndex(const CZandrelDoc& document, const std::string& path, std::string& error);
// View > Mask...: the dialog, then the scene masked or unmasked.
void ChooseMaskCommand(CWnd& view, CZandrelDoc& document);
// View > Mask Overlay: the picture with its masked samples washed toward magenta.
void ShowMaskOverlay(CWnd& view, CZandrelDoc& document);
// View > Colour Map: the result plane through a colour map.
void ShowResultInColour(CWnd& view, const CZandrelDoc& document, ColourMap map);

// Every "Display Picture" command: draws m_result only while m_lastOp holds op.
void DisplayResultOf(CWnd& view, const CZandrelDoc& document, OpCode op);

// What the index commands say without a scene, and without an index.
inline constexpr const char* kIndexNeedsScene =
    "a spectral index is computed from a scene's bands, and these planes hold none (File > Open Scene loads one)";
inline constexpr const char* kNoIndexComputed =
    "No spectral index has been computed: Image Processing > Spectral Index... computes one.";

// What the OIF commands say when fewer than three of their bands vary.
inline constexpr const char* kNoOifTripleMessage = "No band triple can be chosen: fewer than three of the bands vary.";
// The text and caption of the error box for slices that do not cover the grey range.
inline constexpr const char* kSliceSizesTooSmallMessage = "Slice Sizes is less thatn 256\nTry Again.";
inline constexpr const char* kSliceSizesTooSmallCaption = "Error";

}  // namespace zandrel
