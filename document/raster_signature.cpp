/*
 * Recognises a raster by comparing the start of a file with a table of signatures, and finds the
 * data file that belongs to an ENVI header. Neither function reports an error: an unreadable file
 * has no kind, and a header without a data file beside it comes back as its own path.
 */
#include "document/raster_signature.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "kernels/plane.h"
#include "platform/letter_case.h"

namespace zandrel {
namespace {

struct Signature {
  std::string_view bytes;
  const char* kind;
};

using namespace std::string_view_literals;

// The first bytes of each kind, as its format defines them.
constexpr Signature kSignatures[] = {
    {"II*\0"sv, "TIFF"},                               // little-endian TIFF
    {"MM\0*"sv, "TIFF"},                               // big-endian TIFF
    {"II+\0"sv, "TIFF"},                               // BigTIFF
    {"MM\0+"sv, "TIFF"},
    {"\0\0\0\x0CjP  \r\n\x87\n"sv, "JPEG 2000"},       // the JP2 file's signature box
    {"\xFF\x4F\xFF\x51"sv, "JPEG 2000"},               // a bare codestream
    {"\x89PNG\r\n\x1A\n"sv, "PNG"},
    {"\xFF\xD8\xFF"sv, "JPEG"},
    {"EHFA_HEADER_TAG"sv, "ERDAS Imagine"},
    {"ENVI"sv, "ENVI header"},
};

// Must be at least as long as the longest entry above, now 15 bytes; a longer signature could
// never match the bytes read.
constexpr std::size_t kLongestSignature = 16;

}  // namespace

std::optional<std::string> RasterKindOf(const std::string& path) {
  std::error_code status;
  if (!std::filesystem::is_regular_file(path, status)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, status);
  if (status || size == kPlaneSamples) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::array<char, kLongestSignature> head{};
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // gcount() limits the view to what was really read, so a file shorter than the buffer is
  // compared without the zero padding, and one that did not open matches nothing.
  const std::string_view start(head.data(), static_cast<std::size_t>(in.gcount()));
  for (const Signature& signature : kSignatures)
    if (start.starts_with(signature.bytes)) return signature.kind;
  return std::nullopt;
}

std::string SceneFileOf(const std::string& path) {
  if (!HasExtension(path, ".hdr")) return path;
  const std::filesystem::path stem = std::filesystem::path(path).replace_extension();
  std::error_code status;
  // The first existing file wins, so the order counts. The empty extension serves names such as
  // a.img.hdr, where removing ".hdr" already leaves a.img; for a.hdr it tries a, then a.dat, a.img
  // and so on.
  for (const char* extension : {"", ".dat", ".img", ".bsq", ".bil", ".bip", ".raw"}) {
    const std::filesystem::path data = stem.string() + extension;
    if (std::filesystem::is_regular_file(data, status)) return data.string();
  }
  return path;
}

}  // namespace zandrel
