// Pictures for documents: a display list of lines, shapes and text, written as SVG (plain
// elements, so that the text stays text an editor can find), or drawn by cairo as PDF or PNG.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/files/file_layer.h"

namespace platform {

enum class PictureFormat { kSvg, kPdf, kPng };

// The format a file name asks for by its extension, case ignored; none for any other name.
std::optional<PictureFormat> pictureFormatOf(std::string_view path);

// A colour as red, green and blue from 0 to 1.
struct Colour {
  double red = 0, green = 0, blue = 0;
};

// A point on the page of a picture, apart from the graphics screen's pixel points.
struct PagePoint {
  double x = 0, y = 0;
};

enum class TextAnchor { kStart, kMiddle, kEnd };

struct Stroke {
  Colour colour;
  double width = 1;
  // Dash and gap lengths; empty draws a solid line.
  std::vector<double> dashes;
};

// Coordinates run right and down from the top left corner, in points (1/72 inch) for SVG and
// PDF and in pixels for PNG.
class ReportCanvas {
 public:
  ReportCanvas(double width, double height) : width_(width), height_(height) {}

  double width() const { return width_; }
  double height() const { return height_; }

  void line(PagePoint from, PagePoint to, const Stroke& stroke);
  // One path through every point; fewer than two points draw nothing.
  void polyline(std::span<const PagePoint> points, const Stroke& stroke);
  // The inside of a closed outline, filled with `colour` and no line round it; fewer than three
  // points fill nothing.
  void area(std::span<const PagePoint> outline, Colour colour);
  void rectangle(PagePoint corner, double width, double height, const Stroke& stroke);
  void fill(PagePoint corner, double width, double height, Colour colour);
  void circle(PagePoint centre, double radius, const Stroke& stroke);
  // An arc from `start` to `end` in radians, clockwise on the page from the positive x axis.
  void arc(PagePoint centre, double radius, double start, double end, const Stroke& stroke);
  // `at` is the text's baseline, at its start, middle or end as `anchor` says.
  void text(PagePoint at, std::string_view utf8, double size, Colour colour,
            TextAnchor anchor = TextAnchor::kStart, bool bold = false);
  // Text turned a quarter left, reading upwards, for a vertical axis's title.
  void verticalText(PagePoint at, std::string_view utf8, double size, Colour colour);
  // What is drawn between the two calls belongs together: an SVG group of the class named
  // (words separated by blanks), so that a reader can find each drawn thing. Groups nest; the
  // other formats draw the same without them.
  void beginGroup(std::string_view className);
  void endGroup();

  // The picture's bytes in `format`.
  Result<std::string> render(PictureFormat format) const;
  // The picture written to a command's named output.
  Status write(const std::string& path, PictureFormat format, FileLayer& files) const;

 private:
  struct Item {
    enum class Kind {
      kPath,
      kArea,
      kRectangle,
      kFill,
      kArc,
      kText,
      kGroup,
      kGroupEnd
    } kind = Kind::kPath;
    std::vector<PagePoint> points;
    Stroke stroke;
    double width = 0, height = 0, radius = 0, start = 0, end = 0, size = 0;
    Colour colour;
    std::string text;
    TextAnchor anchor = TextAnchor::kStart;
    bool bold = false, vertical = false;
  };

  Item& add(Item::Kind kind, PagePoint at);

  double width_, height_;
  std::vector<Item> items_;
  int openGroups_ = 0;
};

}  // namespace platform
