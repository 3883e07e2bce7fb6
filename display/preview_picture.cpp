/*
 * Draws a provisional picture of the target window from planes already in memory. Rows and columns
 * are handled apart: SamplesOfLine turns client pixels into target samples, LayerIndex turns those
 * into samples of one layer, and DrawPreviewPicture joins both tables pixel by pixel, so the
 * geometry is worked out once per line and not per pixel. The target and the layers' windows must
 * share one coordinate system. The finished picture is noted as showing its three bands.
 */
#include "display/preview_picture.h"

#include <cmath>

#include "display/picture_layout.h"
#include "display/shown_content.h"
#include "platform/drawing.h"
#include "platform/window.h"

namespace zandrel {
namespace {

// For each client pixel of a line (0..length - 1), the sample of the target window's planes that
// it shows, or -1.
std::vector<int> SamplesOfLine(int length, bool across, int width, int height, bool keepAspect) {
  std::vector<int> samples(static_cast<std::size_t>(length), -1);
  const CRect part = PictureRect(width, height, keepAspect);
  for (int i = 0; i < length; ++i) {
    // The other coordinate stays at the middle of the picture, so that a miss comes from i; at 0
    // it could lie in a bar beside the picture and give -1 throughout.
    const CPoint point = across ? CPoint{i, part.top + part.Height() / 2} : CPoint{part.left + part.Width() / 2, i};
    if (const std::optional<PlaneSample> sample = SampleAt(point, width, height, keepAspect))
      samples[static_cast<std::size_t>(i)] = across ? sample->column : sample->row;
  }
  return samples;
}

// The layer's sample under each of the target's samples of a line, or -1 off the layer.
std::vector<int> LayerIndex(const std::vector<int>& samples, long long targetStart, long long targetSize,
                            long long layerStart, long long layerSize) {
  std::vector<int> index(samples.size(), -1);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] < 0) continue;
    // The half takes the sample's centre. With a target at 1000 of size 2048 and a layer at 0 of
    // size 4096, sample 0 lies at 1000.5 and reads layer sample 500.
    const double place = static_cast<double>(targetStart) + (samples[i] + 0.5) * static_cast<double>(targetSize) / kPlaneSide;
    // A cast alone would turn -0.5 into 0 and smear the layer's first sample past its edge; floor
    // gives -1, which the range test drops.
    const double at = std::floor((place - static_cast<double>(layerStart)) * kPlaneSide / static_cast<double>(layerSize));
    if (at >= 0 && at < kPlaneSide) index[i] = static_cast<int>(at);
  }
  return index;
}

}  // namespace

void DrawPreviewPicture(CWnd& view, const std::vector<PreviewLayer>& layers, const SceneWindow& target, int red,
                        int green, int blue) {
  const auto isBand = [](int band) { return band >= 1 && band <= kBandCount; };
  // The bands index the planes as band - 1, so 0, the result plane elsewhere, draws and notes
  // nothing here.
  if (!isBand(red) || !isBand(green) || !isBand(blue) || target.size <= 0) return;
  CClientDC dc(&view);
  ClientPicture& picture = dc.Picture();
  const int width = picture.Width(), height = picture.Height();
  const bool keepAspect = KeepPictureAspect();
  const CRect part = PictureRect(width, height, keepAspect);
  picture.Fill({0, 0, width, part.top}, kBackgroundColour);
  picture.Fill({0, part.bottom, width, height}, kBackgroundColour);
  picture.Fill({0, part.top, part.left, part.bottom}, kBackgroundColour);
  picture.Fill({part.right, part.top, width, part.bottom}, kBackgroundColour);
  const std::vector<int> columns = SamplesOfLine(width, true, width, height, keepAspect);
  const std::vector<int> rows = SamplesOfLine(height, false, width, height, keepAspect);
  std::vector<std::vector<int>> layerColumns, layerRows;
  // Layers without planes get tables too, so that index l means the same layer in all three
  // vectors.
  for (const PreviewLayer& layer : layers) {
    layerColumns.push_back(LayerIndex(columns, target.x, target.size, layer.window.x, layer.window.size));
    layerRows.push_back(LayerIndex(rows, target.y, target.size, layer.window.y, layer.window.size));
  }
  for (int y = part.top; y < part.bottom; ++y) {
    if (rows[static_cast<std::size_t>(y)] < 0) continue;
    COLORREF* row = picture.Row(y);
    for (int x = part.left; x < part.right; ++x) {
      // A pixel without a target sample keeps what it showed, while one that no layer covers
      // becomes background.
      if (columns[static_cast<std::size_t>(x)] < 0) continue;
      COLORREF colour = kBackgroundColour;
      // The order of the layers is their precedence: a later one shows just where those before it
      // have no sample.
      for (std::size_t l = 0; l < layers.size(); ++l) {
        const int c = layerColumns[l][static_cast<std::size_t>(x)], r = layerRows[l][static_cast<std::size_t>(y)];
        if (c < 0 || r < 0 || layers[l].planes == nullptr) continue;
        const std::size_t at = static_cast<std::size_t>(r) * kPlaneSide + c;
        colour = RGB(layers[l].planes[red - 1][at], layers[l].planes[green - 1][at], layers[l].planes[blue - 1][at]);
        break;
      }
      row[x] = colour;
    }
  }
  NoteShownPicture(view, red, green, blue);
}

}  // namespace zandrel
