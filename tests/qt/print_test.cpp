// Ctrl+P in the window: the print dialog prints the client-area picture to the PDF file of the
// replay's answer, one page titled with the document's title (here the name it was saved as). Poppler renders the page; since
// a renderer resamples, the rendering is compared with the picture region by region.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/qt/window_test_support.h"
#include "tests/support/pdf_pages.h"

namespace zandrel::testing {
namespace {

constexpr int kRows = 900;  // more than the client area's height: the loader fills the top rows

// Bands 1, 2 and 3 split the picture into regions of four colours, none of them near white,
// with a ramp across in band 3 so that the regions are not flat.
void WriteQuarterBands(const TempFolder& folder) {
  WriteShortBands(folder, kRows, [](int k, int r, int c) -> std::uint8_t {
    if (k == 1) return c < 502 ? 210 : 30;
    if (k == 2) return r < 402 ? 190 : 25;
    if (k == 3) return static_cast<std::uint8_t>(40 + c / 8 % 160);
    return 0;
  });
}

const std::string kLoad =
    "file scene/band1.raw\nfile band2.raw\nfile band3.raw\nfile band4.raw\nfile band5.raw\nfile band6.raw\n"
    "file band7.raw\nkey Ctrl+O\n";

// What pdfinfo says of a file, line by line.
std::string PdfInfo(const std::filesystem::path& pdf) {
  const std::string command = "pdfinfo '" + pdf.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[4096];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  return out;
}

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The bounding box of every dot of the page that is not white.
Box InkedBox(const Picture& page) {
  Box box{page.width, page.height, 0, 0};
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      if (ColourDistance(page.At(x, y), 0x00FFFFFF) <= 8) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  return box;
}

TEST(WindowPrint, PrintsTheClientPictureScaledAndCentredOnOnePage) {
  TempFolder folder;
  WriteQuarterBands(folder);
  IsolateEnvironment(folder);
  const SessionRun run = RunReplay(
      folder, kLoad + "file ../kept.zan\nkey Ctrl+S\nchannels 1 2 3\ncommand \"Disp Color > Choose Channels\"\nscreenshot shot.ppm\n"
                      "file printed.pdf\nkey Ctrl+P\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const Picture picture = ReadPpm(folder / "shot.ppm");
  ASSERT_EQ(picture.width, 1004);
  ASSERT_EQ(picture.height, 804);
  // The regions are there to be printed: the picture shows the whole plane scaled down, band 1
  // in red, band 2 in green, and the rows past the files' end black.
  EXPECT_EQ(picture.At(10, 10) & 0xFFFF, 210u | (190u << 8));
  EXPECT_EQ(picture.At(900, 10) & 0xFFFF, 30u | (190u << 8));
  EXPECT_EQ(picture.At(10, 300) & 0xFFFF, 210u | (25u << 8));
  EXPECT_EQ(picture.At(500, 800), 0u);

  const std::string info = PdfInfo(folder.Path() / "printed.pdf");
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           kept.zan\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;

  // At 72 dots per inch, one dot to a point.
  const Picture page = RenderFirstPage(folder.Path() / "printed.pdf", 72);
  ASSERT_EQ(page.width, 595);
  ASSERT_EQ(page.height, 842);
  const Box box = InkedBox(page);
  ASSERT_GT(box.Width(), 0) << "the page is blank";
  // The aspect ratio is kept, the picture fills most of the page's width, and it is centred
  // across and down (the printer's margins are the same on opposite sides).
  EXPECT_NEAR(static_cast<double>(box.Width()) / box.Height(), 1004.0 / 804.0, 0.01)
      << box.left << " " << box.top << " " << box.right << " " << box.bottom;
  EXPECT_GT(box.Width(), 595 * 8 / 10);
  EXPECT_LE(std::abs(box.left - (page.width - box.right)), 2);
  EXPECT_LE(std::abs(box.top - (page.height - box.bottom)), 2);

  // Region by region, the colours of the picture: the middle half of each of 8 x 6 cells, in
  // the rendering and at the same place of the picture.
  constexpr int kColumns = 8, kCellRows = 6;
  for (int row = 0; row < kCellRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      SCOPED_TRACE("cell " + std::to_string(column) + ", " + std::to_string(row));
      const auto part = [&](int origin, int length, int cells, int index, int quarter) {
        return origin + (length * (4 * index + quarter)) / (4 * cells);
      };
      const std::uint32_t printed = MeanColour(page, part(box.left, box.Width(), kColumns, column, 1),
                                          part(box.top, box.Height(), kCellRows, row, 1),
                                          part(box.left, box.Width(), kColumns, column, 3),
                                          part(box.top, box.Height(), kCellRows, row, 3));
      const std::uint32_t shown = MeanColour(picture, part(0, picture.width, kColumns, column, 1),
                                        part(0, picture.height, kCellRows, row, 1),
                                        part(0, picture.width, kColumns, column, 3),
                                        part(0, picture.height, kCellRows, row, 3));
      EXPECT_LE(ColourDistance(printed, shown), 12) << std::hex << printed << " printed, " << shown << " shown";
    }
}

}  // namespace
}  // namespace zandrel::testing
