// Ctrl+P headless: the client-area picture on one PDF page. The page's image stream, inflated,
// is the picture's RGB bytes exactly; the page draws that one image, scaled to fit the
// printable area with its aspect ratio kept and centred; the title is the document's; the
// cross-reference table points at every object; and poppler renders the page as the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "app/zandrel_view.h"
#include "platform/printed_page.h"
#include "document/zandrel_doc.h"
#include "tests/session_support.h"
#include "tests/support/pdf_pages.h"

namespace zandrel::testing {
namespace {

// Where a w x h picture goes in an area, worked out directly: the scale of the side that binds,
// the other side centred.
PageRect ExpectedPlace(int w, int h, double areaWidth, double areaHeight) {
  if (areaWidth * h <= areaHeight * w) {
    const double height = areaWidth * h / w;
    return {0, (areaHeight - height) / 2, areaWidth, height};
  }
  const double width = areaHeight * w / h;
  return {(areaWidth - width) / 2, 0, width, areaHeight};
}

TEST(FitOnPage, ScalesToTheBindingSideKeepsTheAspectAndCentres) {
  struct Case {
    int w, h;
    double areaWidth, areaHeight;
  };
  std::vector<Case> cases = {
      {1004, 804, 523, 770}, {1, 1, 523, 770}, {40, 40, 523, 770}, {5000, 3, 523, 770}, {3, 5000, 523, 770},
      {2052, 2052, 523, 770}, {523, 770, 523, 770}, {8192, 8192, 4960, 7015}, {770, 523, 523, 770},
  };
  std::mt19937 random(7);
  for (int i = 0; i < 1000; ++i)
    cases.push_back({static_cast<int>(random() % 8192) + 1, static_cast<int>(random() % 8192) + 1,
                     1.0 + random() % 5000, 1.0 + random() % 5000});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " in " + std::to_string(c.areaWidth) + " x " +
                 std::to_string(c.areaHeight));
    const PageRect place = FitOnPage(c.w, c.h, c.areaWidth, c.areaHeight);
    const PageRect expected = ExpectedPlace(c.w, c.h, c.areaWidth, c.areaHeight);
    const double tolerance = 1e-9 * std::max(c.areaWidth, c.areaHeight);
    EXPECT_NEAR(place.x, expected.x, tolerance);
    EXPECT_NEAR(place.y, expected.y, tolerance);
    EXPECT_NEAR(place.width, expected.width, tolerance);
    EXPECT_NEAR(place.height, expected.height, tolerance);
    // Inside the area, one side touching it, the aspect ratio kept.
    EXPECT_GE(place.x, -tolerance);
    EXPECT_GE(place.y, -tolerance);
    EXPECT_LE(place.x + place.width, c.areaWidth + tolerance);
    EXPECT_LE(place.y + place.height, c.areaHeight + tolerance);
    EXPECT_TRUE(std::abs(place.width - c.areaWidth) <= tolerance || std::abs(place.height - c.areaHeight) <= tolerance);
    EXPECT_NEAR(place.width * c.h, place.height * c.w, tolerance * (c.w + c.h));
  }
}

TEST(FitOnPage, AnEmptyPictureOrAreaGivesNothingAtTheCentre) {
  for (const auto& [w, h, areaWidth, areaHeight] : std::vector<std::tuple<int, int, double, double>>{
           {0, 0, 523, 770}, {0, 5, 523, 770}, {5, 0, 523, 770}, {5, 5, 0, 770}, {5, 5, 523, 0}}) {
    const PageRect place = FitOnPage(w, h, areaWidth, areaHeight);
    EXPECT_EQ(place.width, 0);
    EXPECT_EQ(place.height, 0);
    EXPECT_EQ(place.x, areaWidth / 2);
    EXPECT_EQ(place.y, areaHeight / 2);
  }
}

// The value of a name's number in a dictionary's text, such as "/Width 1004".
long NumberAfter(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name + " ");
  if (at == std::string::npos) throw std::runtime_error("no " + name + " in " + text.substr(0, 200));
  return std::stol(text.substr(at + name.size() + 1));
}

// What the printed page of a picture must be, read back from the file.
void ExpectPageOfPicture(const std::string& pdf, const ClientPicture& picture, const std::string& title) {
  ASSERT_EQ(pdf.compare(0, 9, "%PDF-1.4\n"), 0);
  EXPECT_EQ(PdfObject(pdf, 1), "<< /Type /Catalog /Pages 2 0 R >>");
  EXPECT_EQ(PdfObject(pdf, 2), "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  EXPECT_EQ(PdfObject(pdf, 3),
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /XObject << /Im1 6 0 R "
            ">> >> >>");
  EXPECT_EQ(PdfObject(pdf, 5), "<< /Title (" + title + ") /Producer (Zandrel) >>");

  // The image: the picture's size, RGB of 8 bits, deflated; inflated, its rows top first.
  const std::string image = PdfObject(pdf, 6);
  EXPECT_NE(image.find("/Type /XObject /Subtype /Image "), std::string::npos) << image.substr(0, 200);
  EXPECT_NE(image.find("/ColorSpace /DeviceRGB /BitsPerComponent 8 "), std::string::npos);
  EXPECT_NE(image.find("/Filter /FlateDecode "), std::string::npos);
  EXPECT_EQ(NumberAfter(image, "/Width"), picture.Width());
  EXPECT_EQ(NumberAfter(image, "/Height"), picture.Height());
  const std::vector<std::uint8_t> samples = Inflate(PdfStream(image));
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(picture.Width()) * picture.Height() * 3);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      for (int k = 0; k < 3; ++k) rgb.push_back(static_cast<std::uint8_t>((picture.At(x, y) >> (8 * k)) & 0xFF));
  EXPECT_TRUE(samples == rgb) << samples.size() << " samples for " << rgb.size();

  // The page draws that image once, at the place worked out directly: inside half-inch margins
  // of an A4 page, in PDF's coordinates from the bottom-left corner.
  std::istringstream content(PdfStream(PdfObject(pdf, 4)));
  std::string q, zero1, zero2, cm, name, draw, restore, rest;
  double width = 0, height = 0, left = 0, bottom = 0;
  content >> q >> width >> zero1 >> zero2 >> height >> left >> bottom >> cm >> name >> draw >> restore;
  EXPECT_EQ(q, "q");
  EXPECT_EQ(zero1 + zero2 + cm + name + draw + restore, "00cm/Im1DoQ");
  EXPECT_FALSE(content >> rest) << "more drawn: " << rest;
  const PageRect expected = ExpectedPlace(picture.Width(), picture.Height(), 595 - 72, 842 - 72);
  EXPECT_NEAR(width, expected.width, 0.0005);
  EXPECT_NEAR(height, expected.height, 0.0005);
  EXPECT_NEAR(left, 36 + expected.x, 0.0005);
  EXPECT_NEAR(bottom, 36 + (842 - 72 - expected.y - expected.height), 0.0005);
  // Centred: the margins left and right are equal, and so are those above and below.
  EXPECT_NEAR(left, 595 - (left + width), 0.002);
  EXPECT_NEAR(bottom, 842 - (bottom + height), 0.002);
}

class PrintedPageTest : public ::testing::Test {
 protected:
  // Sizes the client area, fills it with a pattern, and prints it to page.pdf.
  std::string PrintPicture(int width, int height, std::uint32_t seed) {
    const SessionRun resized = session.Run("size " + std::to_string(width) + " " + std::to_string(height) + "\n");
    EXPECT_EQ(resized.exitStatus, 0) << resized.err;
    ClientPicture& picture = session.View().Picture();
    std::mt19937 random(seed);
    for (int y = 0; y < picture.Height(); ++y) {
      COLORREF* row = picture.Row(y);
      for (int x = 0; x < picture.Width(); ++x) row[x] = static_cast<COLORREF>(random()) & 0x00FFFFFF;
    }
    const SessionRun printed = session.Run("file \"" + folder / "page.pdf" + "\"\nkey Ctrl+P\n");
    EXPECT_EQ(printed.exitStatus, 0) << printed.err;
    EXPECT_EQ(printed.out, "");
    return ReadText(folder / "page.pdf");
  }

  TempFolder folder;
  InProcessSession session;
};

TEST_F(PrintedPageTest, ImageIsThePictureAtTheDocumentedPlace) {
  const std::pair<int, int> sizes[] = {{1004, 804}, {1, 1}, {40, 40}, {5000, 3}, {3, 5000}, {2052, 2052}, {163, 117}};
  std::uint32_t seed = 1;
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const std::string pdf = PrintPicture(width, height, seed++);
    ExpectPageOfPicture(pdf, session.View().Picture(), session.Document().GetTitle());
  }
}

// A picture drawn by the program, not only the blank one: the title follows a save-as.
TEST_F(PrintedPageTest, DrawnPictureAndTheDocumentTitle) {
  const SessionRun run = session.Run("file \"" + folder / "scene one.zan" + "\"\nkey Ctrl+S\ncommand 32773\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(session.Document().GetTitle(), "scene one.zan");
  const SessionRun printed = session.Run("file \"" + folder / "page.pdf" + "\"\nkey Ctrl+P\n");
  ASSERT_EQ(printed.exitStatus, 0) << printed.err;
  ExpectPageOfPicture(ReadText(folder / "page.pdf"), session.View().Picture(), "scene one.zan");
}

TEST_F(PrintedPageTest, CancelWritesNothing) {
  const SessionRun run = session.Run("file cancel\nkey Ctrl+P\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "page.pdf"));
}

// Poppler reads our page: at 72 dots per inch one dot is one point, so the picture's quarters
// show their colours where the page puts them, and the margins stay white.
TEST_F(PrintedPageTest, PopplerRendersThePicture) {
  ClientPicture& picture = session.View().Picture();
  const COLORREF quarters[4] = {RGB(200, 30, 40), RGB(20, 160, 60), RGB(30, 40, 220), RGB(240, 200, 20)};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.Put(x, y, quarters[(y * 2 / picture.Height()) * 2 + x * 2 / picture.Width()]);
  const SessionRun printed = session.Run("file \"" + folder / "page.pdf" + "\"\nkey Ctrl+P\n");
  ASSERT_EQ(printed.exitStatus, 0) << printed.err;
  const Picture page = RenderFirstPage(folder / "page.pdf", 72);
  ASSERT_EQ(page.width, 595);
  ASSERT_EQ(page.height, 842);
  const PageRect place = ExpectedPlace(picture.Width(), picture.Height(), 595 - 72, 842 - 72);
  const int left = static_cast<int>(36 + place.x), top = static_cast<int>(36 + place.y);
  const int width = static_cast<int>(place.width), height = static_cast<int>(place.height);
  for (int quarter = 0; quarter < 4; ++quarter) {
    SCOPED_TRACE(quarter);
    const int x0 = left + (quarter % 2) * width / 2, y0 = top + (quarter / 2) * height / 2;
    // The middle of each quarter, away from its edges, which the renderer blends.
    const std::uint32_t mean = MeanColour(page, x0 + width / 8, y0 + height / 8, x0 + width * 3 / 8, y0 + height * 3 / 8);
    EXPECT_LE(ColourDistance(mean, quarters[quarter]), 2) << std::hex << mean;
  }
  EXPECT_EQ(MeanColour(page, 0, 0, 595, top - 2), 0x00FFFFFFu);
  EXPECT_EQ(MeanColour(page, 0, top + height + 2, 595, 842), 0x00FFFFFFu);
}

}  // namespace
}  // namespace zandrel::testing
