// Where a histogram plot and its texts stand in the client area. The plot, the prompts of the
// picking commands and the turning of a click back into a grey value all read these, so they
// always agree.
#pragma once

namespace zandrel {

// The axes stand this far inside the left, top, right and bottom client edges.
inline constexpr int kPlotMargin = 20;
// The width and height the axes span is the client's less both margins.
inline constexpr int kPlotMargins = 2 * kPlotMargin;
// The grey values 0..255 share the horizontal axis.
inline constexpr int kPlotGreyValues = 256;
// A picking prompt is printed at (W - kPromptLeftOfRight, kPlotMargin).
inline constexpr int kPromptLeftOfRight = 240;
// The picked grey values are labelled kLabelAboveBottom above the bottom client edge...
inline constexpr int kLabelAboveBottom = 15;
// ...the stretch's maximum this far left of the right client edge.
inline constexpr int kMaximumLabelLeftOfRight = 30;

}  // namespace zandrel
