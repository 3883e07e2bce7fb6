#include "platform/image_files.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace zandrel {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool Close(File& file) { return std::fclose(file.release()) == 0; }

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
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const std::vector<std::uint8_t> rgb = RgbRows(picture);
  std::fprintf(file.get(), "P6\n%d %d\n255\n", picture.Width(), picture.Height());
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file.get()) == rgb.size();
  return Close(file) && written;
}

bool WritePng(const ClientPicture& picture, const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  const std::vector<std::uint8_t> rgb = RgbRows(picture);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()), static_cast<png_uint_32>(picture.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.Height(); ++y)
    png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * picture.Width() * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return Close(file);
}

}  // namespace

bool HasSuffix(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool WritePicture(const ClientPicture& picture, const std::string& path) {
  return HasSuffix(path, ".png") ? WritePng(picture, path) : WritePpm(picture, path);
}

bool WritePlane(const std::uint8_t* samples, int side, const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  if (HasSuffix(path, ".pgm")) std::fprintf(file.get(), "P5\n%d %d\n255\n", side, side);
  const std::size_t size = static_cast<std::size_t>(side) * side;
  const bool written = std::fwrite(samples, 1, size, file.get()) == size;
  return Close(file) && written;
}

}  // namespace zandrel
