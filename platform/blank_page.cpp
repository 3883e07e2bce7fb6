/*
 * Builds a five-object PDF in memory, recording where each object starts, and hands the finished
 * string to WriteWholeFile.
 */
#include "platform/blank_page.h"

#include "platform/atomic_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zandrel {

// An A4 page with an empty content stream; the cross-reference offsets are counted as written.
bool WriteBlankPdfPage(const std::string& path, const std::string& title) {
  // Parentheses and backslashes would delimit or escape within the PDF string, so they are
  // dropped: "A(1)" becomes "A1".
  std::string safeTitle;
  for (char c : title)
    if (c >= 32 && c < 127 && c != '(' && c != ')' && c != '\\') safeTitle += c;
  // Position fixes the object number, index 0 being object 1; the references and the trailer's
  // /Root and /Info depend on it.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << >> >>",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /Title (" + safeTitle + ") /Producer (Zandrel) >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    // Cross-reference entries must be exactly 20 bytes; the space before the newline completes the
    // two-byte line ending.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return WriteWholeFile(path, pdf);
}

}  // namespace zandrel
