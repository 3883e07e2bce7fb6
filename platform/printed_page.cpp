#include "platform/printed_page.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace zandrel {
namespace {

// A number of a content stream: fixed-point with three decimals, whatever the locale.
std::string PdfNumber(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The picture's samples as rows of R, G, B bytes, top row first, deflated as one zlib stream.
// A row at a time, so that a large picture is never held twice over uncompressed.
bool DeflatedRgb(const ClientPicture& picture, std::string& out) {
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  std::vector<unsigned char> row(static_cast<std::size_t>(picture.Width()) * 3);
  unsigned char chunk[1 << 16];
  bool ok = true;
  for (int y = 0; ok && y <= picture.Height(); ++y) {
    const bool last = y == picture.Height();
    if (!last) {
      const COLORREF* pixels = picture.Row(y);
      for (int x = 0; x < picture.Width(); ++x) {
        row[3 * x] = static_cast<unsigned char>(pixels[x] & 0xFF);
        row[3 * x + 1] = static_cast<unsigned char>((pixels[x] >> 8) & 0xFF);
        row[3 * x + 2] = static_cast<unsigned char>((pixels[x] >> 16) & 0xFF);
      }
    }
    stream.next_in = last ? nullptr : row.data();
    stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
    int status = Z_OK;
    do {
      stream.next_out = chunk;
      stream.avail_out = sizeof chunk;
      status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - stream.avail_out);
    } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
  }
  deflateEnd(&stream);
  return ok;
}

struct PdfObject {
  std::string text;
  const std::string* stream = nullptr;  // binary stream bytes that follow text
  std::string afterStream = {};
};

// The file: header, the objects numbered from 1, the cross-reference table and the trailer.
bool WriteObjects(AtomicFile& file, const std::vector<PdfObject>& objects) {
  std::size_t written = 0;
  const auto write = [&](std::string_view bytes) {
    written += bytes.size();
    return file.Write(bytes);
  };
  // The second line's bytes above 127 mark the file as binary for the tools that look.
  if (!write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")) return false;
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(written);
    const PdfObject& object = objects[i];
    if (!write(std::to_string(i + 1) + " 0 obj\n" + object.text) || (object.stream != nullptr && !write(*object.stream)) ||
        !write(object.afterStream + "\nendobj\n"))
      return false;
  }
  const std::size_t xref = written;
  std::string tail = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    tail += entry;
  }
  tail += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return write(tail);
}

}  // namespace

PageRect FitOnPage(int width, int height, double areaWidth, double areaHeight) {
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return {areaWidth / 2, areaHeight / 2, 0, 0};
  const double scale = std::min(areaWidth / width, areaHeight / height);
  const double fittedWidth = width * scale;
  const double fittedHeight = height * scale;
  return {(areaWidth - fittedWidth) / 2, (areaHeight - fittedHeight) / 2, fittedWidth, fittedHeight};
}

// The objects in order: catalog, page tree, page, content stream, document information, and
// the image when the picture has any pixels. The image's deflated bytes are written as they
// are, not copied into the rest of the file.
bool WritePicturePdf(const std::string& path, const std::string& title, const ClientPicture& picture) {
  std::string safeTitle;
  for (char c : title)
    if (c >= 32 && c < 127 && c != '(' && c != ')' && c != '\\') safeTitle += c;
  const bool hasImage = picture.Width() > 0 && picture.Height() > 0;
  std::string image;
  if (hasImage && !DeflatedRgb(picture, image)) {
    errno = ENOMEM;
    return false;
  }
  // The image space's unit square, top row first, mapped onto the fitted rectangle; PDF counts
  // up from the page's bottom edge.
  const PageRect place = FitOnPage(picture.Width(), picture.Height(), kPdfPageWidth - 2 * kPdfPageMargin,
                                   kPdfPageHeight - 2 * kPdfPageMargin);
  const double left = kPdfPageMargin + place.x;
  const double bottom = kPdfPageHeight - kPdfPageMargin - (place.y + place.height);
  const std::string content = hasImage ? "q\n" + PdfNumber(place.width) + " 0 0 " + PdfNumber(place.height) + " " +
                                             PdfNumber(left) + " " + PdfNumber(bottom) + " cm\n/Im1 Do\nQ\n"
                                       : std::string();
  std::vector<PdfObject> objects = {
      {"<< /Type /Catalog /Pages 2 0 R >>"},
      {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPdfPageWidth) + " " +
       std::to_string(kPdfPageHeight) + "] /Contents 4 0 R /Resources << " +
       std::string(hasImage ? "/XObject << /Im1 6 0 R >> " : "") + ">> >>"},
      {"<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"},
      {"<< /Title (" + safeTitle + ") /Producer (Zandrel) >>"},
  };
  if (hasImage)
    objects.push_back({"<< /Type /XObject /Subtype /Image /Width " + std::to_string(picture.Width()) + " /Height " +
                           std::to_string(picture.Height()) +
                           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate false /Filter /FlateDecode "
                           "/Length " + std::to_string(image.size()) + " >>\nstream\n",
                       &image, "\nendstream"});

  int error = 0;
  {
    AtomicFile file;
    if (file.Open(path) && WriteObjects(file, objects) && file.Commit()) return true;
    error = file.Error();
  }
  // Set once the temporary file is gone, which may change errno.
  errno = error != 0 ? error : EIO;
  return false;
}

}  // namespace zandrel
