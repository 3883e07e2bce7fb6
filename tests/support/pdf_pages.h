// Printed pages in tests: the objects of a PDF found through its cross-reference table, their
// streams inflated, and a page rendered by poppler's pdftoppm to compare with a picture.
#pragma once
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/session_support.h"

namespace zandrel::testing {

// The text of object number of pdf, from its "N 0 obj" line to its "endobj", located by the
// cross-reference table that startxref names. Throws when the table or the object is not where
// the file says.
inline std::string PdfObject(const std::string& pdf, int number) {
  const std::size_t startxref = pdf.rfind("startxref\n");
  if (startxref == std::string::npos) throw std::runtime_error("no startxref");
  const std::size_t xref = std::stoul(pdf.substr(startxref + 10));
  if (pdf.compare(xref, 7, "xref\n0 ") != 0) throw std::runtime_error("startxref does not point at the table");
  const std::size_t countEnd = pdf.find('\n', xref + 7);
  const int count = std::stoi(pdf.substr(xref + 7, countEnd - xref - 7));
  if (number <= 0 || number >= count) throw std::runtime_error("no object " + std::to_string(number));
  // Entries of 20 bytes each: a ten-digit offset, the generation, "n".
  const std::string entry = pdf.substr(countEnd + 1 + 20 * static_cast<std::size_t>(number), 20);
  if (entry.size() != 20 || entry.compare(10, 9, " 00000 n ") != 0) throw std::runtime_error("bad entry: " + entry);
  const std::size_t offset = std::stoul(entry.substr(0, 10));
  const std::string head = std::to_string(number) + " 0 obj\n";
  if (pdf.compare(offset, head.size(), head) != 0) throw std::runtime_error("object " + std::to_string(number) + " is not at its offset");
  // A stream's bytes may hold anything: its end is found through its length.
  const std::size_t streamAt = pdf.find("stream\n", offset);
  const std::size_t plainEnd = pdf.find("\nendobj\n", offset);
  if (plainEnd == std::string::npos) throw std::runtime_error("object " + std::to_string(number) + " has no end");
  std::size_t end = plainEnd;
  if (streamAt != std::string::npos && streamAt < plainEnd) {
    const std::size_t length = pdf.find("/Length ", offset);
    if (length == std::string::npos || length > streamAt) throw std::runtime_error("a stream without length");
    const std::size_t bytes = std::stoul(pdf.substr(length + 8));
    end = streamAt + 7 + bytes;
    if (pdf.compare(end, 18, "\nendstream\nendobj\n") != 0) throw std::runtime_error("stream length is wrong");
    end += 10;
  }
  return pdf.substr(offset + head.size(), end - offset - head.size());
}

// The bytes between "stream\n" and "\nendstream" of an object's text.
inline std::string PdfStream(const std::string& object) {
  const std::size_t begin = object.find("stream\n");
  const std::size_t end = object.rfind("\nendstream");
  if (begin == std::string::npos || end == std::string::npos || end < begin + 7) throw std::runtime_error("no stream");
  return object.substr(begin + 7, end - begin - 7);
}

// A zlib stream inflated whole; throws unless it is one complete stream with nothing after it.
inline std::vector<std::uint8_t> Inflate(const std::string& deflated) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  std::vector<std::uint8_t> out;
  unsigned char chunk[1 << 16];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
  }
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) throw std::runtime_error("not one whole zlib stream");
  return out;
}

// The first page of a PDF rendered by pdftoppm at dpi as a picture; its width and height are
// the page's in points times dpi / 72, rounded. Throws when pdftoppm fails or is missing
// (it comes with the package poppler-utils).
inline Picture RenderFirstPage(const std::filesystem::path& pdf, int dpi) {
  const std::filesystem::path prefix = pdf.parent_path() / (pdf.stem().string() + "-rendered");
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string resolution = std::to_string(dpi);
    ::execlp("pdftoppm", "pdftoppm", "-r", resolution.c_str(), "-f", "1", "-l", "1", "-singlefile", pdf.c_str(),
             prefix.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("pdftoppm failed on " + pdf.string() + " (status " + std::to_string(status) +
                             "; is poppler-utils installed?)");
  return ReadPpm(prefix.string() + ".ppm");
}

// The mean of each colour component over a rectangle of a picture, as 0x00BBGGRR.
inline std::uint32_t MeanColour(const Picture& picture, int left, int top, int right, int bottom) {
  double sum[3] = {0, 0, 0};
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x, ++count)
      for (int k = 0; k < 3; ++k) sum[k] += (picture.At(x, y) >> (8 * k)) & 0xFF;
  std::uint32_t mean = 0;
  for (int k = 0; k < 3; ++k) mean |= static_cast<std::uint32_t>(sum[k] / count + 0.5) << (8 * k);
  return mean;
}

// The largest difference of one colour component between two colours.
inline int ColourDistance(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int k = 0; k < 3; ++k) {
    const int difference = static_cast<int>((a >> (8 * k)) & 0xFF) - static_cast<int>((b >> (8 * k)) & 0xFF);
    largest = std::max(largest, difference < 0 ? -difference : difference);
  }
  return largest;
}

}  // namespace zandrel::testing
