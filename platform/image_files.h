// Writing pictures and planes to files: binary PPM or PNG for the client area, raw bytes or
// binary PGM for a plane. Each file is written whole or not at all (platform/atomic_file.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/client_picture.h"

namespace zandrel {

// Each gives false with errno set when the file cannot be written.
// The format follows the name's extension, in any case (HasExtension, platform/letter_case.h):
// ".png" writes PNG, anything else binary PPM.
bool WritePicture(const ClientPicture& picture, const std::string& path);
// ".pgm" writes a binary PGM of side x side, anything else the raw samples.
bool WritePlane(const std::uint8_t* samples, int side, const std::string& path);

}  // namespace zandrel
