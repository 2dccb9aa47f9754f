/*
 * Drawing calls append items to a display list in call order, and nothing is drawn until render()
 * walks that list, so a later item covers an earlier one where they overlap. SVG is put together
 * as text by svgOf(), while PDF and PNG share paintItems(), which replays the same items on a
 * cairo surface. Both walkers read an item's first point without a check and rely on add() having
 * stored one. Group marks matter to SVG alone, and the count of open groups lets it close what the
 * caller left open. write() renders the whole picture in memory before it hands the bytes to the
 * file layer.
 */
#include "platform/graphics/report_canvas.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, which cairo asks for the text's face, loses a few small blocks of its own once per
// process; the leak checker of the sanitized build is told to let them be.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(readability-identifier-naming)
  // The sanitizer finds this hook by its fixed, unmangled name; each line of the returned text is
  // one suppression.
  return "leak:libfontconfig.so\n";
}
#endif

namespace platform {
namespace {

// The family every picture's text asks for; fontconfig finds the nearest installed face.
constexpr const char* kFontFamily = "DejaVu Sans";

// A coordinate with at most three decimals, whatever the locale says.
std::string number(double value) {
  char text[32];
  // Rounding comes first and the ten significant digits then hide the binary remainder: 12.34567
  // becomes 12.346. A tiny negative such as -0.0004 rounds to minus zero, which the comparison
  // below turns into a plain 0.
  const double rounded = std::round(value * 1000) / 1000;
  auto [end, error] = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded,
                                    std::chars_format::general, 10);
  // to_chars writes no terminating zero, so the string is built from the end pointer.
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

// Channels outside 0 to 1 are clamped before scaling, so 1.2 gives 255; 0.25 gives 63.75 and is
// rounded to 64.
std::string rgb(Colour colour) {
  auto channel = [](double value) {
    return std::to_string(static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)));
  };
  return "rgb(" + channel(colour.red) + "," + channel(colour.green) + "," + channel(colour.blue) +
         ")";
}

// Serves both element content and the quoted class attribute of a group, which is why the double
// quote is escaped too.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
      // otherwise compare as negative and be dropped. Line breaks are dropped as well, a tab
      // stays.
      default:
        // Control characters have no place in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

// The result starts with a blank so that it can follow a closing quote directly. SVG fills a shape
// black unless told otherwise, hence the explicit fill of none.
std::string strokeAttributes(const Stroke& stroke) {
  std::string out = " fill=\"none\" stroke=\"" + rgb(stroke.colour) + "\" stroke-width=\"" +
                    number(stroke.width) + "\"";
  if (!stroke.dashes.empty()) {
    out += " stroke-dasharray=\"";
    for (std::size_t i = 0; i < stroke.dashes.size(); ++i)
      out += (i ? "," : "") + number(stroke.dashes[i]);
    out += "\"";
  }
  return out;
}

// As y runs down the page, a growing angle turns clockwise: a quarter of pi times two lies
// straight below the centre.
PagePoint arcPoint(PagePoint centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// `kinds` is passed for its type alone: Item is private to ReportCanvas, so a free function cannot
// name its Kind and deduces it instead.
std::string svgOf(double width, double height, const auto& items, auto kinds, int openGroups) {
  using Kind = decltype(kinds);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "pt\" height=\"" +
         number(height) + "pt\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
  for (const auto& item : items) {
    switch (item.kind) {
      case Kind::kPath: {
        out += "<path d=\"";
        // The first point moves, the rest draw: (1,2) and (3,4) give "M1 2 L3 4".
        for (std::size_t i = 0; i < item.points.size(); ++i)
          out += (i ? " L" : "M") + number(item.points[i].x) + " " + number(item.points[i].y);
        out += "\"" + strokeAttributes(item.stroke) + "/>\n";
        break;
      }
      case Kind::kArea: {
        out += "<path d=\"";
        for (std::size_t i = 0; i < item.points.size(); ++i)
          out += (i ? " L" : "M") + number(item.points[i].x) + " " + number(item.points[i].y);
        out += " Z\" fill=\"" + rgb(item.colour) + "\"/>\n";
        break;
      }
      case Kind::kRectangle:
        out += "<rect x=\"" + number(item.points[0].x) + "\" y=\"" + number(item.points[0].y) +
               "\" width=\"" + number(item.width) + "\" height=\"" + number(item.height) + "\"" +
               strokeAttributes(item.stroke) + "/>\n";
        break;
      case Kind::kFill:
        out += "<rect x=\"" + number(item.points[0].x) + "\" y=\"" + number(item.points[0].y) +
               "\" width=\"" + number(item.width) + "\" height=\"" + number(item.height) +
               "\" fill=\"" + rgb(item.colour) + "\"/>\n";
        break;
      case Kind::kArc: {
        const double sweep = item.end - item.start;
        // An SVG arc whose two ends coincide is not drawn, so a full turn needs a circle element.
        // The small tolerance catches a sweep that rounding left just short of it.
        if (std::abs(sweep) >= 2 * std::numbers::pi - 1e-9) {
          out += "<circle cx=\"" + number(item.points[0].x) + "\" cy=\"" +
                 number(item.points[0].y) + "\" r=\"" + number(item.radius) + "\"" +
                 strokeAttributes(item.stroke) + "/>\n";
          break;
        }
        const PagePoint from = arcPoint(item.points[0], item.radius, item.start);
        const PagePoint to = arcPoint(item.points[0], item.radius, item.end);
        // After the radii and a zero rotation come the large-arc and sweep flags. From 0 to 1.5 pi
        // they are 1 and 1; the same arc drawn backwards has 1 and 0.
        out += "<path d=\"M" + number(from.x) + " " + number(from.y) + " A" + number(item.radius) +
               " " + number(item.radius) + " 0 " +
               (std::abs(sweep) > std::numbers::pi ? "1" : "0") + " " + (sweep > 0 ? "1" : "0") +
               " " + number(to.x) + " " + number(to.y) + "\"" + strokeAttributes(item.stroke) +
               "/>\n";
        break;
      }
      case Kind::kText: {
        const char* anchor = item.anchor == TextAnchor::kMiddle ? "middle"
                             : item.anchor == TextAnchor::kEnd  ? "end"
                                                                : "start";
        out += "<text x=\"" + number(item.points[0].x) + "\" y=\"" + number(item.points[0].y) +
               "\" font-family=\"" + kFontFamily + ", sans-serif\" font-size=\"" +
               number(item.size) + "\" text-anchor=\"" + anchor + "\" fill=\"" + rgb(item.colour) +
               "\"" + (item.bold ? " font-weight=\"bold\"" : "");
        // The turn is made about the text's own point, so the anchor stays where the caller put
        // it.
        if (item.vertical)
          out += " transform=\"rotate(-90 " + number(item.points[0].x) + " " +
                 number(item.points[0].y) + ")\"";
        out += ">" + escaped(item.text) + "</text>\n";
        break;
      }
      case Kind::kGroup:
        out += "<g class=\"" + escaped(item.text) + "\">\n";
        break;
      case Kind::kGroupEnd:
        out += "</g>\n";
        break;
    }
  }
  // A group left open ends with the picture.
  for (int i = 0; i < openGroups; ++i) out += "</g>\n";
  out += "</svg>\n";
  return out;
}

// cairo calls this once per chunk of output, with render()'s string as the closure. The length is
// passed on because the data may hold zero bytes.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The dash pattern is set even when empty: the context keeps it between items, and a dashed curve
// would otherwise leave the next solid line dashed.
void setStroke(cairo_t* cr, const Stroke& stroke) {
  cairo_set_source_rgb(cr, stroke.colour.red, stroke.colour.green, stroke.colour.blue);
  cairo_set_line_width(cr, stroke.width);
  cairo_set_dash(cr, stroke.dashes.data(), static_cast<int>(stroke.dashes.size()), 0);
}

// Calls here are not checked one by one, since a cairo context keeps its first error; render()
// reads it after the walk.
void paintItems(cairo_t* cr, const auto& items, auto kinds) {
  using Kind = decltype(kinds);
  for (const auto& item : items) {
    switch (item.kind) {
      case Kind::kPath:
        cairo_move_to(cr, item.points[0].x, item.points[0].y);
        for (std::size_t i = 1; i < item.points.size(); ++i)
          cairo_line_to(cr, item.points[i].x, item.points[i].y);
        setStroke(cr, item.stroke);
        cairo_stroke(cr);
        break;
      case Kind::kArea:
        cairo_move_to(cr, item.points[0].x, item.points[0].y);
        for (std::size_t i = 1; i < item.points.size(); ++i)
          cairo_line_to(cr, item.points[i].x, item.points[i].y);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, item.colour.red, item.colour.green, item.colour.blue);
        cairo_fill(cr);
        break;
      case Kind::kRectangle:
        cairo_rectangle(cr, item.points[0].x, item.points[0].y, item.width, item.height);
        setStroke(cr, item.stroke);
        cairo_stroke(cr);
        break;
      case Kind::kFill:
        cairo_rectangle(cr, item.points[0].x, item.points[0].y, item.width, item.height);
        cairo_set_source_rgb(cr, item.colour.red, item.colour.green, item.colour.blue);
        cairo_fill(cr);
        break;
      case Kind::kArc:
        // Without a fresh sub-path, cairo would join the arc by a straight line to a current point
        // left by earlier text.
        cairo_new_sub_path(cr);
        // cairo_arc raises an end below the start by full turns, so going from pi/2 to 0 it would
        // draw three quarters of a circle instead of the quarter asked for.
        if (item.end >= item.start)
          cairo_arc(cr, item.points[0].x, item.points[0].y, item.radius, item.start, item.end);
        else
          cairo_arc_negative(cr, item.points[0].x, item.points[0].y, item.radius, item.start,
                             item.end);
        setStroke(cr, item.stroke);
        cairo_stroke(cr);
        break;
      case Kind::kText: {
        cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                               item.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, item.size);
        cairo_text_extents_t extents;
        // cairo has no text anchor, so the advance is measured, after face and size are set, and
        // the start moved back: an advance of 40 shifts middle text by 20 and end text by 40.
        cairo_text_extents(cr, item.text.c_str(), &extents);
        const double shift = item.anchor == TextAnchor::kMiddle ? extents.x_advance / 2
                             : item.anchor == TextAnchor::kEnd  ? extents.x_advance
                                                                : 0;
        cairo_save(cr);
        cairo_translate(cr, item.points[0].x, item.points[0].y);
        if (item.vertical) cairo_rotate(cr, -std::numbers::pi / 2);
        // The shift is applied after the rotation and so runs along the text, which centres
        // vertical text on its point as well.
        cairo_move_to(cr, -shift, 0);
        cairo_set_source_rgb(cr, item.colour.red, item.colour.green, item.colour.blue);
        cairo_show_text(cr, item.text.c_str());
        cairo_restore(cr);
        break;
      }
      case Kind::kGroup:
      case Kind::kGroupEnd:
        break;
    }
  }
}

}  // namespace

std::optional<PictureFormat> pictureFormatOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A slash after the last dot means that the dot belongs to a directory, as in "plots.v2/curve",
  // and the name has no extension.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return {};
  std::string extension(path.substr(dot + 1));
  // tolower is undefined for negative values, so the characters go in as unsigned char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "svg") return PictureFormat::kSvg;
  if (extension == "pdf") return PictureFormat::kPdf;
  if (extension == "png") return PictureFormat::kPng;
  return {};
}

void ReportCanvas::line(PagePoint from, PagePoint to, const Stroke& stroke) {
  const PagePoint points[] = {from, to};
  polyline(points, stroke);
}

// The reference holds until the next add(), which may move the items; callers fill in the rest of
// the item at once.
ReportCanvas::Item& ReportCanvas::add(Item::Kind kind, PagePoint at) {
  Item& item = items_.emplace_back();
  item.kind = kind;
  item.points = {at};
  return item;
}

void ReportCanvas::polyline(std::span<const PagePoint> points, const Stroke& stroke) {
  if (points.size() < 2) return;
  Item& item = add(Item::Kind::kPath, points[0]);
  // Replaces the single point stored by add() with the full list, the first point included.
  item.points.assign(points.begin(), points.end());
  item.stroke = stroke;
}

void ReportCanvas::area(std::span<const PagePoint> outline, Colour colour) {
  if (outline.size() < 3) return;
  Item& item = add(Item::Kind::kArea, outline[0]);
  item.points.assign(outline.begin(), outline.end());
  item.colour = colour;
}

void ReportCanvas::rectangle(PagePoint corner, double width, double height, const Stroke& stroke) {
  Item& item = add(Item::Kind::kRectangle, corner);
  item.stroke = stroke;
  item.width = width;
  item.height = height;
}

void ReportCanvas::fill(PagePoint corner, double width, double height, Colour colour) {
  Item& item = add(Item::Kind::kFill, corner);
  item.width = width;
  item.height = height;
  item.colour = colour;
}

// The full turn is what svgOf() recognises and writes as a circle element.
void ReportCanvas::circle(PagePoint centre, double radius, const Stroke& stroke) {
  arc(centre, radius, 0, 2 * std::numbers::pi, stroke);
}

void ReportCanvas::arc(PagePoint centre, double radius, double start, double end,
                       const Stroke& stroke) {
  Item& item = add(Item::Kind::kArc, centre);
  item.stroke = stroke;
  item.radius = radius;
  item.start = start;
  item.end = end;
}

void ReportCanvas::text(PagePoint at, std::string_view utf8, double size, Colour colour,
                        TextAnchor anchor, bool bold) {
  Item& item = add(Item::Kind::kText, at);
  item.size = size;
  item.colour = colour;
  // The characters are copied, so the caller's view need not outlive the call.
  item.text = utf8;
  item.anchor = anchor;
  item.bold = bold;
}

void ReportCanvas::verticalText(PagePoint at, std::string_view utf8, double size, Colour colour) {
  text(at, utf8, size, colour, TextAnchor::kMiddle);
  // Relies on text() having just appended its item as the last one.
  items_.back().vertical = true;
}

void ReportCanvas::beginGroup(std::string_view className) {
  add(Item::Kind::kGroup, {}).text = className;
  ++openGroups_;
}

void ReportCanvas::endGroup() {
  // An end without its begin would leave the SVG unbalanced.
  if (openGroups_ == 0) return;
  // The count drops with each end recorded: two begins and one end leave 1, and svgOf() then adds
  // one closing tag.
  add(Item::Kind::kGroupEnd, {});
  --openGroups_;
}

Result<std::string> ReportCanvas::render(PictureFormat format) const {
  if (format == PictureFormat::kSvg)
    return svgOf(width_, height_, items_, Item::Kind{}, openGroups_);
  // Declared before the surface so that it is destroyed after it: a PDF surface may still write
  // here while it is being destroyed, also on an early return.
  std::string bytes;
  using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
  // PDF keeps fractional sizes in points, while the image needs whole pixels, so 640.5 becomes
  // 641.
  Surface surface(
      format == PictureFormat::kPdf
          ? cairo_pdf_surface_create_for_stream(appendBytes, &bytes, width_, height_)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::lround(width_)),
                                       static_cast<int>(std::lround(height_))),
      cairo_surface_destroy);
  // cairo reports a failed creation through the surface's status, not through a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return failure(std::string("cannot make the picture: ") +
                   cairo_status_to_string(cairo_surface_status(surface.get())));
  {
    // The block ends the context's life before the surface is encoded or finished.
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                          cairo_destroy);
    // A new image surface of this format starts out black, so the page is painted white first.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    paintItems(cr.get(), items_, Item::Kind{});
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
      return failure(std::string("cannot draw the picture: ") +
                     cairo_status_to_string(cairo_status(cr.get())));
  }
  if (format == PictureFormat::kPng &&
      cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
    return failure("cannot encode the picture as PNG");
  // Finishing makes cairo write out the rest of the PDF, so the bytes are complete only after this
  // call and the status is checked once more.
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return failure(std::string("cannot finish the picture: ") +
                   cairo_status_to_string(cairo_surface_status(surface.get())));
  return bytes;
}

Status ReportCanvas::write(const std::string& path, PictureFormat format, FileLayer& files) const {
  auto bytes = render(format);
  // A picture that cannot be rendered returns here, before the file layer is asked to replace
  // anything.
  if (!bytes) return failure(path + ": " + bytes.error());
  return files.replaceFile(path, bytes.value(), FileRole::kNamedStream);
}

}  // namespace platform
