/*
 * Turns a drawing into an SVG text, or into a plain list of where its parts lie. Both public
 * functions go through sheet_of, which lets a Picture walk the views, then the tables, then the
 * notes outside tables. Each step appends markup to one body and grows one extent box, and views
 * and tables also record a box of their own. The extent is complete only after that walk, so the
 * SVG header, whose viewBox needs it, is written around the finished body. Boxes stay in sheet
 * units with y up; y is negated only where a coordinate is written out.
 */
#include "host/src/export/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "host/src/core/text_util.h"
#include "host/src/drawing/hand_edits.h"
#include "host/src/export/shown_text.h"
#include "host/src/export/stored_listings.h"
#include "kelmar/host.h"

namespace kel::host {

namespace {

// Sheet sizes of what the host draws around the drawing's own content.
constexpr double view_pad = 1.0;
// Half the width of a datum point's cross and half the length of the line drawn for an axis seen
// end-on, so both marks are 0.8 units wide.
constexpr double cross_half = 0.4;
constexpr double sheet_margin = 2.0;
// Holds until the longer side would pass largest_picture_px: at 16 pixels a unit, that is above
// 250 units.
constexpr double px_per_unit = 16.0;
constexpr double largest_picture_px = 4000.0;
// The view's own model is depth 0, so components nested 16 deep are still drawn and what they
// contain is not.
constexpr int deepest_component = 16;

// Starts inverted, from plus to minus infinity, so the first point added becomes both corners and
// an untouched box shows itself by x0 > x1. A box of a single point does not count as empty.
struct Box {
    // The other three bounds are initialized from x0, so it has to stay declared first.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    bool empty() const { return x0 > x1; }
    // The stored bound stands first in each min and max, so a NaN coordinate compares false and
    // leaves it as it was. An infinite coordinate is taken.
    void add(double x, double y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // The corners of an empty box are infinite and would make this one boundless, so it is
    // skipped.
    void add(const Box& b) {
        if (b.empty()) return;
        add(b.x0, b.y0);
        add(b.x1, b.y1);
    }
};

bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

std::string num(double v) {
    char buf[64];
    // Below 1e9 the fixed form has at most ten digits before the point and fits the buffer with
    // ease. Larger values could need hundreds of digits, so they take the general form, as do
    // infinities and NaN, for which the comparison is false.
    if (std::fabs(v) < 1e9) {
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
        // Three fixed decimals guarantee a point, so the stripping of zeros stops there and
        // 100.000 ends as 100, not as 1.
        std::string out(buf, res.ptr);
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
        return out == "-0" ? "0" : out;
    }
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
    return std::string(buf, res.ptr);
}

// The one flip from the sheet (y up) to SVG (y down).
std::string at(const char* xname, const char* yname, double x, double y) {
    // Negating a y of 0 gives minus zero, which num writes as plain 0.
    return std::string(" ") + xname + "=\"" + num(x) + "\" " + yname + "=\"" + num(-y) + "\"";
}

// Counts code points by passing over UTF-8 continuation bytes, those that begin with the bits 10,
// so a letter of two bytes counts once.
std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The sheet box of a text of `lines`, its first baseline at (x, y), anchored at its start or middle.
Box text_box(double x, double y, double size, const std::vector<std::string>& lines, bool middle) {
    // An estimate, as no font is measured: 0.6 of the size for each character of the longest line,
    // one size above the first baseline, 0.3 below the last and 1.2 between lines. Two lines of at
    // most 5 characters at size 1 from (0, 0) give x 0 to 3 and y -1.5 to 1.
    Box b;
    std::size_t longest = 0;
    for (const auto& l : lines) longest = std::max(longest, characters(l));
    double w = 0.6 * size * static_cast<double>(longest);
    double left = middle ? x - w / 2 : x;
    b.add(left, y + size);
    // No lines is a case of its own because size() - 1 would wrap round to a huge unsigned number.
    b.add(left + w, y - 0.3 * size - 1.2 * size * static_cast<double>(lines.empty() ? 0 : lines.size() - 1));
    return b;
}

// Gives one line more than there are newlines: an empty text is one empty line, and a newline at
// the end adds an empty last line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) return out;
        start = nl + 1;
    }
}

// A <text> element, one <tspan> per line after the first.
std::string text_element(const std::string& attributes, double x, double y, double size,
                         const std::vector<std::string>& lines) {
    // The attributes go in as ready markup, each with its leading space, so their values must
    // already be escaped, as attr does. Only the lines are escaped here.
    std::string out = "<text" + attributes + at("x", "y", x, y) + " font-size=\"" + num(size) + "\">";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            out += xml_escaped(lines[i]);
        } else {
            // Each tspan goes back to x, else it would continue where the line before ended. Its
            // dy is the same 1.2 of the size that text_box counts between lines.
            out += "<tspan x=\"" + num(x) + "\" dy=\"" + num(1.2 * size) + "\">" + xml_escaped(lines[i]) + "</tspan>";
        }
    }
    return out + "</text>\n";
}

// The width (or height) of `count` columns (or rows) from `first` on.
double span_length(const std::vector<double>& sizes, std::size_t first, std::size_t count) {
    // The second test ends the sum at the last size, so a merge that reaches past the table's edge
    // counts only the columns or rows that exist.
    double out = 0;
    for (std::size_t i = first; i < first + count && i < sizes.size(); ++i) out += sizes[i];
    return out;
}

// The leading space is part of the result, so calls can be strung together after a tag name.
std::string attr(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + xml_escaped(value) + "\"";
}

// Collects the markup, extent and places of one drawing. It is for a single use: draw appends to
// members that are not cleared, and the extent and places are filled only by it. The source and
// the drawing are held by reference and must outlive the object.
class Picture {
public:
    Picture(const ExportSource& src, const Model& drawing) : src_(src), drawing_(drawing) {
        // Read once here, as the triads of the views and the reference models of the tables both
        // need them.
        listings_ = stored_listings(src.db, drawing);
    }

    // SVG paints later elements over earlier ones, so tables lie over views and labels over both.
    // A note that belongs to a table's cell is left to draw_table.
    std::string draw() {
        for (const View& v : drawing_.views) draw_view(v);
        for (const Table& t : drawing_.content.tables) draw_table(t);
        for (const auto& [id, note] : drawing_.content.notes) {
            if (note.cell_table == kNoTable) draw_label(note);
        }
        return body_;
    }
    const Box& extent() const { return extent_; }
    // Where each view's frame and each table lie, in the order drawn.
    const std::vector<std::pair<std::string, Box>>& places() const { return places_; }

private:
    // A null set lights nothing. The type is part of the key, so a table and a note with the same
    // id are told apart.
    bool highlighted(int32_t type, int32_t id) const {
        return src_.highlighted != nullptr && src_.highlighted->count({type, id}) != 0;
    }

    // The holes a view shows end-on, its datum points and datum axes, of its model and the models
    // of its components.
    void draw_solid(const Model& m, const Matrix4& to_shown, const View& v, int depth, std::string& out, Box& box) {
        // A point goes first through the component's placement into the view's model, then through
        // the view. The third coordinate of the result is used below as depth along the line of
        // sight.
        auto sheet = [&](const Vec3& p) { return v.to_sheet(transform_point(p, to_shown)); };
        for (const Feature& f : m.solid.features) {
            if (f.status != 0) continue;  // suppressed: not drawn
            if (f.type == listed_holes) {
                double diameter = 0;
                // The diameter is read as a double or else through the integer field. A hole
                // without one keeps 0 and gets no circle.
                auto d = f.elements.find(diameter_path);
                if (d != f.elements.end()) {
                    diameter = d->second.type == KEL_VALUE_DOUBLE ? d->second.real : d->second.integer;
                }
                // Only the size of the scale counts, not its sign: diameter 2 at scale -0.5 gives
                // radius 0.5. A zero, negative or non-finite diameter gives 0, which the loop
                // skips.
                double r = std::isfinite(diameter) && diameter > 0 ? diameter / 2 * std::fabs(v.scale) : 0;
                for (const Axis& a : f.axes) {
                    Vec3 p = sheet(a.end1), q = sheet(a.end2);
                    double along = std::hypot(q[0] - p[0], q[1] - p[1]);
                    // The tolerance grows with the depth: an axis 1000 deep may drift 0.001
                    // sideways on the sheet and still count as end-on, while up to depth 1 the
                    // limit is 0.000001.
                    double depth_gap = std::fabs(q[2] - p[2]);
                    // End-on: the axis runs along the line of sight.
                    if (!finite(p[0], p[1]) || r <= 0 || along > 1e-6 * std::max(1.0, depth_gap)) continue;
                    out += "<circle class=\"hole\"" + attr("data-feature", std::to_string(f.id)) + at("cx", "cy", p[0], p[1]) +
                           " r=\"" + num(r) + "\"/>\n";
                    box.add(p[0] - r, p[1] - r);
                    box.add(p[0] + r, p[1] + r);
                }
                // The axes of a hole serve its circles and are not drawn again as datum axes.
                continue;
            }
            // The type of a feature that is no hole is not tested further: whatever axes and
            // points it carries are drawn.
            for (const Axis& a : f.axes) {
                Vec3 p = sheet(a.end1), q = sheet(a.end2);
                if (!finite(p[0], p[1]) || !finite(q[0], q[1])) continue;
                // Where the axis is too short to see, p moves left first and q is then set from
                // the moved p: a point at x 5 gives a line from 4.6 to 5.4 at the height of p.
                if (std::hypot(q[0] - p[0], q[1] - p[1]) < 2 * cross_half) {
                    // Seen end-on: a short centre line across its point.
                    p[0] -= cross_half, q[0] = p[0] + 2 * cross_half, q[1] = p[1];
                }
                out += "<line class=\"axis\"" + attr("data-axis", std::to_string(a.id)) + at("x1", "y1", p[0], p[1]) +
                       at("x2", "y2", q[0], q[1]) + "/>\n";
                box.add(p[0], p[1]);
                box.add(q[0], q[1]);
            }
            for (const DatumPoint& pt : f.points) {
                Vec3 p = sheet(pt.at);
                if (!finite(p[0], p[1])) continue;
                const double h = cross_half;
                // Two diagonal strokes through the point. Path data holds bare numbers rather than
                // attributes, so y is negated here instead of by at.
                out += "<path class=\"point\"" + attr("data-point", std::to_string(pt.id)) + " d=\"M" + num(p[0] - h) +
                       " " + num(-(p[1] - h)) + "L" + num(p[0] + h) + " " + num(-(p[1] + h)) + "M" + num(p[0] - h) + " " +
                       num(-(p[1] + h)) + "L" + num(p[0] + h) + " " + num(-(p[1] - h)) + "\"/>\n";
                box.add(p[0] - h, p[1] - h);
                box.add(p[0] + h, p[1] + h);
            }
        }
        // Depth alone bounds the recursion. No set of visited models is kept, since the same part
        // may be placed many times and each placement is drawn.
        if (depth >= deepest_component) return;
        for (const Component& c : m.solid.components) {
            const Model* placed = src_.db.model_named(c.model);
            // The component's own transform applies before those of the assemblies around it. A
            // component whose model is not found is passed over with all it contains.
            if (placed != nullptr) draw_solid(*placed, compose(c.transform, to_shown), v, depth + 1, out, box);
        }
    }

    // The coordinate systems of the listings stored for this view, as triads.
    void draw_triads(const View& v, const Model& shown, std::string& out, Box& box) {
        std::set<int32_t> drawn;
        for (const auto& l : listings_) {
            // The insert stands last so that only a sound listing of this view marks its system as
            // drawn. Tested earlier, a listing of another view would keep the triad out of this
            // one.
            if (!l.problem.empty() || l.view_id != v.id || !drawn.insert(l.csys_id).second) continue;
            const Csys* c = shown.solid.coordinate_system(l.csys_id);
            if (c == nullptr) continue;
            // The system belongs to the shown model itself, not to a component, so the view's own
            // projection is all it needs.
            Vec3 o = v.to_sheet(c->origin);
            if (!finite(o[0], o[1])) continue;
            const double length = 3.0;
            std::string g = "<g class=\"csys\"" + attr("data-csys", std::to_string(c->id)) + "><title>" +
                            xml_escaped(to_utf8(c->name)) + "</title>\n";
            g += "<circle" + at("cx", "cy", o[0], o[1]) + " r=\"0.25\"/>\n";
            box.add(o[0] - 0.25, o[1] - 0.25);
            box.add(o[0] + 0.25, o[1] + 0.25);
            const std::pair<const char*, const Vec3*> axes[] = {{"x", &c->x}, {"y", &c->y}, {"z", &c->z}};
            for (const auto& [name, dir] : axes) {
                Vec3 tip{c->origin[0] + (*dir)[0], c->origin[1] + (*dir)[1], c->origin[2] + (*dir)[2]};
                Vec3 s = v.to_sheet(tip);
                double dx = s[0] - o[0], dy = s[1] - o[1];
                // The length the axis would have on the sheet if it lay flat in it. Against it,
                // the seen length tells how far the axis tilts out of the sheet.
                double full = std::sqrt((*dir)[0] * (*dir)[0] + (*dir)[1] * (*dir)[1] + (*dir)[2] * (*dir)[2]) *
                              std::fabs(v.scale);
                double seen = std::hypot(dx, dy);
                // Written as not greater than 0 so that NaN is skipped as well as a vector of no
                // length.
                if (!std::isfinite(seen) || !(full > 0) || seen < 0.05 * full) continue;  // along the line of sight
                // Dividing by full, not seen, keeps the foreshortening whatever the vector's own
                // length: an axis tilted 60 degrees out of the sheet is drawn 1.5 long instead of
                // 3.
                double ex = o[0] + dx / full * length, ey = o[1] + dy / full * length;
                g += "<line class=\"" + std::string(name) + "\"" + at("x1", "y1", o[0], o[1]) + at("x2", "y2", ex, ey) +
                     "/>\n";
                // The letter goes half a unit past the tip in the seen direction, with small
                // shifts because a text is placed by the start of its baseline. seen cannot be 0
                // here, as the test above has skipped that.
                double lx = ex + dx / seen * 0.5, ly = ey + dy / seen * 0.5 - 0.2;
                g += text_element(" class=\"" + std::string(name) + "\"", lx - 0.15, ly, 0.5,
                                  {std::string(1, static_cast<char>(name[0] - 'a' + 'A'))});
                box.add(ex, ey);
                box.add(text_box(lx - 0.15, ly, 0.5, {"X"}, false));
            }
            out += g + "</g>\n";
        }
    }

    // The content is gathered in a text of its own first: the frame needs its box, yet has to come
    // before it in the markup.
    void draw_view(const View& v) {
        std::string inner;
        Box box;
        const Model* shown = v.shown_model.empty() ? nullptr : src_.db.model_named(v.shown_model);
        if (shown != nullptr) {
            draw_solid(*shown, identity4(), v, 0, inner, box);
            draw_triads(v, *shown, inner, box);
        }
        // Nothing was drawn, for want of a model or of anything to show in it, so the frame is 10
        // by 10 around the view's origin. Without a finite origin the view is left out of the
        // body, the extent and the places alike.
        if (box.empty()) {
            if (!finite(v.origin[0], v.origin[1])) return;
            box.add(v.origin[0] - 5, v.origin[1] - 5);
            box.add(v.origin[0] + 5, v.origin[1] + 5);
        }
        // A twentieth of the longer side, but at least 1: content of 40 by 10 gets 2 all round, a
        // frame of 44 by 14.
        double pad = std::max(view_pad, 0.05 * std::max(box.x1 - box.x0, box.y1 - box.y0));
        box.x0 -= pad, box.y0 -= pad, box.x1 += pad, box.y1 += pad;
        std::string g = "<g class=\"view\"" + attr("data-view", std::to_string(v.id)) + ">\n";
        // An SVG rect is placed by its top left corner, which with y up is x0 and y1.
        g += "<rect class=\"frame\"" + at("x", "y", box.x0, box.y1) + " width=\"" + num(box.x1 - box.x0) +
             "\" height=\"" + num(box.y1 - box.y0) + "\"/>\n";
        extent_.add(box);
        places_.emplace_back("view " + (v.named && !v.name.empty() ? in_quotes(v.name) + " (id " + std::to_string(v.id) + ")"
                                                                   : std::to_string(v.id)),
                             box);
        if (v.named && !v.name.empty()) {
            // The baseline lies 0.91 below the frame, so a text 0.7 high stays 0.21 clear of it.
            // The name widens the extent but not the recorded place, which is the frame alone.
            double x = (box.x0 + box.x1) / 2, y = box.y0 - 1.3 * default_text_height;
            g += text_element(" class=\"view-name\" text-anchor=\"middle\"", x, y, default_text_height, {v.name});
            extent_.add(text_box(x, y, default_text_height, {v.name}, true));
        }
        body_ += g + inner + "</g>\n";
    }

    // The corner is the table's top left. Rows go down from it and columns to the right, with top
    // and left holding the running edges. A table whose corner is not finite is left out, of the
    // places too.
    void draw_table(const Table& t) {
        if (!finite(t.corner[0], t.corner[1])) return;
        const bool lit = highlighted(KEL_SELECT_TABLE, t.id);
        std::string g = "<g class=\"table" + std::string(lit ? " hl" : "") + (t.displayed ? "" : " hidden") + "\"" +
                        attr("data-table", std::to_string(t.id)) + ">\n";
        const std::vector<const Model*> models = table_reference_models(src_.db, drawing_, listings_, t.id);
        const MergeMap merges(t);
        Box box;
        box.add(t.corner[0], t.corner[1]);
        // With y up, heights are taken off the corner: widths 4 and 6 and three rows of 1 from (2,
        // 9) give x 2 to 12 and y 6 to 9.
        box.add(t.corner[0] + span_length(t.widths, 0, t.widths.size()),
                t.corner[1] - span_length(t.heights, 0, t.heights.size()));
        places_.emplace_back("table " + std::to_string(t.id), box);
        double top = t.corner[1];
        for (std::size_t r = 0; r < t.heights.size(); ++r) {
            const double h = t.heights[r];
            double left = t.corner[0];
            for (std::size_t c = 0; c < t.widths.size(); ++c) {
                const double w = t.widths[c];
                // A merged region is one box at its top-left cell, which shows its text.
                const CellMerge* merge = merges.at(r, c);
                // A covered cell draws nothing but still moves left on, else the cells after the
                // region would slide over it.
                if (merge != nullptr && (merge->row != r || merge->column != c)) {
                    left += w;
                    continue;
                }
                const double bw = merge == nullptr ? w : span_length(t.widths, c, merge->columns);
                const double bh = merge == nullptr ? h : span_length(t.heights, r, merge->rows);
                g += "<rect class=\"grid\"" + at("x", "y", left, top) + " width=\"" + num(bw) + "\" height=\"" + num(bh) +
                     "\"/>\n";
                const Note* note = cell_note(drawing_, t, r, c);
                if (note != nullptr) {
                    // A cell whose note asks for no height gets 0.7, or less in a low box: one 0.5
                    // high gives 0.35. A height the note does ask for is not reduced to fit.
                    double size = note_height(*note, std::min(default_text_height, 0.7 * bh));
                    std::vector<std::string> lines = split_lines(shown_text(note->text(), models));
                    double x = left + 0.25 * size;
                    // Puts the first baseline 0.35 of the size below the middle of the box, which
                    // roughly centres a single line; further lines follow downward from it. A box
                    // from 10 down to 9 with size 0.7 gives 9.255.
                    double y = top - bh / 2 - 0.35 * size;
                    // Rows and columns count from 1 in the attributes and from 0 in the loops.
                    g += text_element(attr("class", std::string("cell") + (highlighted(KEL_SELECT_NOTE, note->id) ? " hl" : "")) +
                                          attr("data-table", std::to_string(t.id)) +
                                          attr("data-row", std::to_string(r + 1)) +
                                          attr("data-column", std::to_string(c + 1)) +
                                          attr("data-note", std::to_string(note->id)),
                                      x, y, size, lines);
                    // A text is not cut at its cell's edge, so its own box has to count towards
                    // the extent.
                    extent_.add(text_box(x, y, size, lines, false));
                }
                left += w;
            }
            extent_.add(t.corner[0], top);
            extent_.add(left, top - h);
            top -= h;
        }
        body_ += g + "</g>\n";
    }

    void draw_label(const Note& note) {
        if (!finite(note.position[0], note.position[1])) return;
        double size = note_height(note, default_text_height);
        std::vector<const Model*> models;
        // The model of the note's view serves the references in its text. A name that leads to no
        // model puts a null into the list.
        if (const View* v = drawing_.view_by_id(note.view); v != nullptr && !v->shown_model.empty()) {
            models.push_back(src_.db.model_named(v->shown_model));
        }
        std::vector<std::string> lines = split_lines(shown_text(note.text(), models));
        // A hidden label is drawn pale rather than left out, so it counts towards the extent too.
        std::string cls = std::string("label") + (highlighted(KEL_SELECT_NOTE, note.id) ? " hl" : "") +
                          (note.shown ? "" : " hidden");
        body_ += text_element(attr("class", cls) + attr("data-note", std::to_string(note.id)), note.position[0],
                              note.position[1], size, lines);
        extent_.add(text_box(note.position[0], note.position[1], size, lines, false));
    }

    // A note's first text height, or `otherwise` for the drawing's default.
    static double note_height(const Note& n, double otherwise) {
        // The first piece of the first line speaks for the whole note. The -1 for a note without
        // text fails the test below, as do zero and non-finite heights.
        double h = n.lines.empty() || n.lines[0].empty() ? -1 : n.lines[0][0].height;
        return std::isfinite(h) && h > 0 ? h : otherwise;
    }

    const ExportSource& src_;
    const Model& drawing_;
    std::vector<kelmar::ListingInfo> listings_;
    std::string body_;
    Box extent_;
    std::vector<std::pair<std::string, Box>> places_;
};

// The sheet as drawn: its content and the box around it, with the margin.
struct Sheet {
    std::string body, title;
    Box extent;
    std::vector<std::pair<std::string, Box>> places;
};

// Shared by both public functions, so the places told are those of the picture drawn. Null, or a
// model that is not a drawing, gives an empty body and title.
Sheet sheet_of(const ExportSource& source, const Model* drawing) {
    Sheet sheet;
    if (drawing != nullptr && drawing->type == "drawing") {
        Picture picture(source, *drawing);
        // Must run before the extent and places are read, which are empty until then.
        sheet.body = picture.draw();
        sheet.extent = picture.extent();
        sheet.places = picture.places();
        sheet.title = drawing->name;
    }
    Box& extent = sheet.extent;
    if (extent.empty()) {
        extent.add(0, 0);
        extent.add(10, 10);
    }
    extent.x0 -= sheet_margin, extent.y0 -= sheet_margin, extent.x1 += sheet_margin, extent.y1 += sheet_margin;
    return sheet;
}

std::string spans(const Box& b) {
    return "x " + num(b.x0) + " to " + num(b.x1) + ", y " + num(b.y0) + " to " + num(b.y1);
}

// Stroke widths are in sheet units, so they scale with the picture. The class names must match
// those Picture writes: hl on a table's group reaches its grid and texts, on a single text only
// that text.
const char* const style = R"(<style>
text { font-family: 'DejaVu Sans', 'Liberation Sans', Arial, sans-serif; fill: #000; }
.frame { fill: none; stroke: #778; stroke-width: 0.12; }
.view-name { font-weight: bold; }
.hole { fill: none; stroke: #000; stroke-width: 0.1; }
.point { fill: none; stroke: #06c; stroke-width: 0.08; }
.axis { fill: none; stroke: #06c; stroke-width: 0.06; stroke-dasharray: 1.2 0.3 0.2 0.3; }
.csys circle { fill: none; stroke: #555; stroke-width: 0.06; }
.csys line { stroke-width: 0.1; }
.csys line.x { stroke: #c00; } .csys line.y { stroke: #080; } .csys line.z { stroke: #00c; }
.csys text.x { fill: #c00; } .csys text.y { fill: #080; } .csys text.z { fill: #00c; }
.grid { fill: none; stroke: #000; stroke-width: 0.05; }
.hl .grid { stroke: #e00; stroke-width: 0.1; }
.hl text, text.hl { fill: #e00; }
.hidden { opacity: 0.35; }
</style>
)";

}  // namespace

// One pass over the characters, so the ampersand of an entity just written is not escaped again. A
// character beyond the basic plane passes as two surrogates, which match none of the cases.
std::string xml_escaped(std::string_view utf8) {
    std::u16string in = to_utf16(utf8), out;
    for (char16_t c : in) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'"': out += u"&quot;"; break;
            case u'\'': out += u"&apos;"; break;
            case 0xFFFE:
            case 0xFFFF: out += u'\uFFFD'; break;
            default:
                // XML 1.0 cannot hold the other control characters in any form, so one of them in
                // a name would make the whole picture unreadable.
                if (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') out += c;
        }
    }
    return to_utf8(out);
}

std::string sheet_svg(const ExportSource& source, const Model* drawing) {
    const Sheet sheet = sheet_of(source, drawing);
    const Box& extent = sheet.extent;
    const double w = extent.x1 - extent.x0, h = extent.y1 - extent.y0;
    // The longer side sets the scale: 100 units give 1600 pixels, while 500 are held to 4000, 8 a
    // unit. The margin alone makes each side at least 4 units, so the division is never by zero.
    const double k = std::min(px_per_unit, largest_picture_px / std::max(w, h));
    std::ostringstream out;
    // The viewBox starts at -y1, the flipped top of the sheet: y from 0 to 10 upward becomes -10
    // to 0 downward. It is in sheet units, while width and height are in pixels, rounded up.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << num(extent.x0) << " " << num(-extent.y1) << " "
        << num(w) << " " << num(h) << "\" width=\"" << num(std::ceil(w * k)) << "\" height=\"" << num(std::ceil(h * k))
        << "\">\n"
        << "<title>" << xml_escaped(sheet.title) << "</title>\n"
        << style << "<rect class=\"sheet\"" << at("x", "y", extent.x0, extent.y1) << " width=\"" << num(w)
        << "\" height=\"" << num(h) << "\" fill=\"#fff\"/>\n"
        << sheet.body << "</svg>\n";
    return out.str();
}

// Draws the whole picture to learn the boxes and lets the markup go.
std::string sheet_places(const ExportSource& source, const Model* drawing) {
    const Sheet sheet = sheet_of(source, drawing);
    std::string out = "the sheet as drawn: " + spans(sheet.extent) + " (y up)\n";
    if (drawing != nullptr && drawing->type == "drawing") {
        // Where the drawing's own sheet lies, so that a point can be picked inside it.
        const auto [width, height] = drawing->content.size();
        Box paper;
        paper.add(0, 0);
        paper.add(width, height);
        out += "  the sheet, " + num(width) + " by " + num(height) + ": " + spans(paper) + "\n";
    }
    for (const auto& [what, box] : sheet.places) out += "  " + what + ": " + spans(box) + "\n";
    return out;
}

}  // namespace kel::host
