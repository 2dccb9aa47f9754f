/*
 * Draws small pictures through ReportCanvas and checks what render and write give back as SVG, PDF
 * and PNG. A shared sample picture feeds the format tests, while the group test builds its own
 * canvas and compares the SVG body exactly. SVG is checked as text, PDF and PNG by their leading
 * bytes and stated size. Outside programs then read the results where they are installed; a
 * missing one skips only the checks that come after the ones needing no tool.
 */
#include "platform/graphics/report_canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/file_layer.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

// Uses each kind of drawing call the format tests rely on, with values that are easy to find again
// in the output. The horizontal label carries & and < > so that escaping shows. Changing a
// coordinate or a text here means changing the strings expected below.
ReportCanvas samplePicture() {
  ReportCanvas canvas(400, 300);
  const Stroke grid{.colour = {0.6, 0.6, 0.6}, .width = 0.5, .dashes = {2, 2}};
  canvas.rectangle({40, 20}, 340, 240, {.colour = {0, 0, 0}, .width = 1, .dashes = {}});
  canvas.line({40, 140}, {380, 140}, grid);
  // The last y, 140.0005, has more decimals than the SVG keeps: the test expects it as 140.001,
  // while 150.25 and 40 come out without padding zeros.
  const PagePoint curve[] = {{40, 200}, {100, 150.25}, {380, 140.0005}};
  canvas.polyline(curve, {.colour = {0, 0, 1}, .width = 1.5, .dashes = {}});
  canvas.arc({200, 100}, 10, 0, 3.14159, {.colour = {0, 0, 0}, .width = 1, .dashes = {}});
  canvas.circle({300, 100}, 5, {.colour = {1, 0, 0}, .width = 1, .dashes = {}});
  canvas.text({210, 290}, "Frequency (Hz) & <phase>", 10, {0, 0, 0}, TextAnchor::kMiddle);
  canvas.verticalText({15, 140}, "Level (dB)", 10, {0, 0, 0});
  return canvas;
}

// The shell's own lookup gives the answer through its exit status, 0 when the tool is found. The
// name is pasted into the command line as it is, so pass a plain word.
bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(ReportCanvas, FormatsAreNamedByTheExtension) {
  // The extension counts in upper, lower or mixed case, and only in the last path component:
  // "dir.svg/e" names no format, nor does "svg", which has no dot.
  const struct {
    const char* path;
    std::optional<PictureFormat> format;
  } cases[] = {
      {"a.svg", PictureFormat::kSvg}, {"dir.x/A.SVG", PictureFormat::kSvg},
      {"b.pdf", PictureFormat::kPdf}, {"c.Png", PictureFormat::kPng},
      {"d.txt", std::nullopt},        {"svg", std::nullopt},
      {"dir.svg/e", std::nullopt},    {"-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pictureFormatOf(c.path), c.format) << c.path;
}

// The SVG is plain elements: the text stays text, and the path's points are the ones given.
TEST(ReportCanvas, SvgHoldsTheTextAsTextAndThePointsAsGiven) {
  auto svg = samplePicture().render(PictureFormat::kSvg);
  ASSERT_TRUE(svg) << svg.error();
  const std::string& text = svg.value();
  EXPECT_NE(text.find(">Frequency (Hz) &amp; &lt;phase&gt;</text>"), std::string::npos) << text;
  EXPECT_NE(text.find(">Level (dB)</text>"), std::string::npos);
  EXPECT_NE(text.find("rotate(-90 15 140)"), std::string::npos);
  EXPECT_NE(text.find("d=\"M40 200 L100 150.25 L380 140.001\""), std::string::npos) << text;
  EXPECT_NE(text.find("stroke-dasharray=\"2,2\""), std::string::npos);
  EXPECT_NE(text.find("viewBox=\"0 0 400 300\""), std::string::npos);

  // The skip comes after the string checks, so those still run on a machine without xmllint.
  if (!haveTool("xmllint")) GTEST_SKIP() << "xmllint is missing";
  test_support::TempDir dir;
  dir.write("p.svg", text);
  const std::string check = "xmllint --noout " + (dir.path() / "p.svg").string();
  EXPECT_EQ(std::system(check.c_str()), 0);
}

// Groups wrap what was drawn between their begin and end, nest, and are balanced whatever the
// caller did: a stray end is dropped and an open group ends with the picture.
TEST(ReportCanvas, GroupsWrapWhatWasDrawnInThem) {
  ReportCanvas canvas(100, 100);
  const Stroke black{.colour = {0, 0, 0}, .width = 1, .dashes = {}};
  canvas.endGroup();
  canvas.beginGroup("section \"low\"");
  canvas.beginGroup("part resistor");
  canvas.rectangle({10, 10}, 20, 8, black);
  canvas.endGroup();
  canvas.text({10, 30}, "R1", 8, {0, 0, 0});
  canvas.beginGroup("open");
  canvas.line({0, 0}, {5, 5}, black);
  auto svg = canvas.render(PictureFormat::kSvg);
  ASSERT_TRUE(svg) << svg.error();
  const std::string& text = svg.value();
  // Everything up to the end of the line holding viewBox is cut off, so the exact comparison
  // starts at the first drawn element and ignores the header.
  const std::string body = text.substr(text.find("viewBox"));
  const std::string expected =
      "<g class=\"section &quot;low&quot;\">\n"
      "<g class=\"part resistor\">\n"
      "<rect x=\"10\" y=\"10\" width=\"20\" height=\"8\" fill=\"none\" stroke=\"rgb(0,0,0)\" "
      "stroke-width=\"1\"/>\n"
      "</g>\n"
      "<text x=\"10\" y=\"30\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"8\" "
      "text-anchor=\"start\" fill=\"rgb(0,0,0)\">R1</text>\n"
      "<g class=\"open\">\n"
      "<path d=\"M0 0 L5 5\" fill=\"none\" stroke=\"rgb(0,0,0)\" stroke-width=\"1\"/>\n"
      "</g>\n"
      "</g>\n"
      "</svg>\n";
  EXPECT_EQ(body.substr(body.find('\n') + 1), expected) << text;
  // The same canvas, with its stray end and two groups still open, is rendered a second time:
  // rendering must leave it usable for another format.
  auto pdf = canvas.render(PictureFormat::kPdf);
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_EQ(pdf.value().substr(0, 5), "%PDF-");
}

TEST(ReportCanvas, PdfAndPngAreWholePicturesOfTheGivenSize) {
  auto pdf = samplePicture().render(PictureFormat::kPdf);
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_EQ(pdf.value().substr(0, 5), "%PDF-");
  auto png = samplePicture().render(PictureFormat::kPng);
  ASSERT_TRUE(png) << png.error();
  // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type.
  // Width and height follow at bytes 16 and 20, so the reads below need at least 24 bytes.
  ASSERT_GT(png.value().size(), 24u);
  EXPECT_EQ(png.value().substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Each byte goes through uint8_t first, because a plain char may be signed. A width of 400 ends
  // in bytes 0x01 0x90, giving 256 + 144; without the cast 0x90 could turn negative and spoil the
  // upper bits.
  auto bigEndian = [&](std::size_t at) {
    const std::string& b = png.value();
    return (unsigned(uint8_t(b[at])) << 24) | (unsigned(uint8_t(b[at + 1])) << 16) |
           (unsigned(uint8_t(b[at + 2])) << 8) | unsigned(uint8_t(b[at + 3]));
  };
  EXPECT_EQ(bigEndian(16), 400u);
  EXPECT_EQ(bigEndian(20), 300u);

  if (!haveTool("pdfinfo") || !haveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is missing";
  test_support::TempDir dir;
  auto written = samplePicture().write((dir.path() / "p.pdf").string(), PictureFormat::kPdf,
                                       platform::hostFiles());
  ASSERT_TRUE(written) << written.error();
  const std::string info =
      "pdfinfo " + (dir.path() / "p.pdf").string() + " > " + (dir.path() / "info.txt").string();
  ASSERT_EQ(std::system(info.c_str()), 0);
  EXPECT_NE(dir.read("info.txt").find("400 x 300 pts"), std::string::npos) << dir.read("info.txt");
  // Getting the label back unescaped shows that the PDF holds it as text, not just as drawn
  // shapes.
  const std::string words =
      "pdftotext " + (dir.path() / "p.pdf").string() + " " + (dir.path() / "words.txt").string();
  ASSERT_EQ(std::system(words.c_str()), 0);
  EXPECT_NE(dir.read("words.txt").find("Frequency (Hz) & <phase>"), std::string::npos)
      << dir.read("words.txt");
}

}  // namespace
}  // namespace platform
