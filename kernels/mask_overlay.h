// The mask shown over a picture: a masked sample's colour is washed halfway toward magenta
// (255, 0, 255), so that what lies under the mask still shows; other samples keep their colour.
#pragma once
#include <cstdint>

namespace zandrel {

// Each of the 4,194,304 samples; the outputs may not be the inputs.
void WashMaskedSamples(const std::uint8_t* mask, const std::uint8_t* red, const std::uint8_t* green,
                       const std::uint8_t* blue, std::uint8_t* outRed, std::uint8_t* outGreen, std::uint8_t* outBlue);

}  // namespace zandrel
