/*
 * Encodes a client picture as PNG or binary PPM, and a square plane of one-byte samples as PGM or
 * raw bytes. Every writer sends its bytes through an AtomicFile and calls Commit last, once all
 * writes have succeeded. Finished then turns the outcome into the returned bool and errno.
 */
#include "platform/image_files.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/letter_case.h"

namespace zandrel {
namespace {

// The end of a write: on failure errno says why (the file's first failure, or EIO).
bool Finished(const AtomicFile& file, bool written) {
  if (!written) errno = file.Error() != 0 ? file.Error() : EIO;
  return written;
}

// Both picture formats take red first, and COLORREF keeps red in its low byte: 0x00112233 becomes
// the bytes 33 22 11.
std::vector<std::uint8_t> RgbRows(const ClientPicture& picture) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.Width()) * picture.Height() * 3);
  std::size_t i = 0;
  for (COLORREF colour : picture.Pixels()) {
    rgb[i++] = static_cast<std::uint8_t>(colour & 0xFF);
    rgb[i++] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    rgb[i++] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  }
  return rgb;
}

bool WritePpm(const ClientPicture& picture, const std::string& path) {
  const std::vector<std::uint8_t> rgb = RgbRows(picture);
  const std::string header = "P6\n" + std::to_string(picture.Width()) + " " + std::to_string(picture.Height()) + "\n255\n";
  AtomicFile file;
  // The chain stops at the first failure, so Commit is reached only when the header and all pixels
  // were accepted.
  return Finished(file, file.Open(path) && file.Write(header) && file.Write(rgb.data(), rgb.size()) && file.Commit());
}

// libpng's output goes to the atomic file; a failed write ends the image through png_error.
void WritePngBytes(png_structp png, png_bytep data, png_size_t size) {
  // png_error does not return: it jumps to the setjmp in WritePng.
  if (!static_cast<AtomicFile*>(png_get_io_ptr(png))->Write(data, size)) png_error(png, "write failed");
}

// Must be passed although it does nothing: given a null flush function, libpng may use its
// default, which treats the io pointer as a FILE*.
void FlushPng(png_structp) {}

bool WritePng(const ClientPicture& picture, const std::string& path) {
  AtomicFile file;
  if (!file.Open(path)) return Finished(file, false);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Covers a failure of either create call; the destroy function accepts a null png.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    errno = ENOMEM;
    return false;
  }
  // Built before setjmp, so that a jump back skips no destructor and the vector is still freed on
  // return.
  const std::vector<std::uint8_t> rgb = RgbRows(picture);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Finished(file, false);
  }
  png_set_write_fn(png, &file, WritePngBytes, FlushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are packed without padding: at width 4, row 2 starts at byte 24.
  for (int y = 0; y < picture.Height(); ++y)
    png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * picture.Width() * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return Finished(file, file.Commit());
}

}  // namespace

bool WritePicture(const ClientPicture& picture, const std::string& path) {
  return HasExtension(path, ".png") ? WritePng(picture, path) : WritePpm(picture, path);
}

bool WritePlane(const std::uint8_t* samples, int side, const std::string& path) {
  // The caller must supply side * side samples; for side 512 that is 262144 bytes after the
  // header.
  const std::string header =
      HasExtension(path, ".pgm") ? "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n" : "";
  AtomicFile file;
  return Finished(file, file.Open(path) && file.Write(header) &&
                            file.Write(samples, static_cast<std::size_t>(side) * side) && file.Commit());
}

}  // namespace zandrel
