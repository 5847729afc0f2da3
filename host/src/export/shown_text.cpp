/*
 * Turns the raw text of a note into what appears on the sheet. One pass over the text replaces the
 * diameter sequence, looks up parameter references in a list of models and drops other control
 * characters. The list depends on the table: callers get it from table_reference_models and hand
 * it to shown_cell_text, which finds the cell's note and converts its text.
 */
#include "host/src/export/shown_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "host/src/core/text_util.h"
#include "host/src/export/stored_listings.h"

namespace kel::host {

namespace {

constexpr std::u16string_view fid = u":FID_";
constexpr std::size_t longest_name = 63;

// A model that has the feature but lacks the parameter is passed over, and a later one can still
// supply the value. Null entries are skipped because table_reference_models can return them.
std::optional<std::string> resolve(const std::u16string& name, int32_t feature,
                                   const std::vector<const Model*>& models) {
    for (const Model* m : models) {
        if (m == nullptr) continue;
        const Feature* f = m->solid.feature(feature);
        if (f == nullptr) continue;
        auto p = f->params.find(name);
        if (p != f->params.end()) return parameter_value_text(p->second);
    }
    return std::nullopt;
}

// A reference at `at` (on its '&'): its length and the value shown for it, or nothing.
std::optional<std::string> reference_at(std::u16string_view text, std::size_t at, std::size_t& length,
                                        const std::vector<const Model*>& models) {
    std::size_t i = at + 1;
    std::u16string name;
    // The name may grow one past the limit, so that a longer one is refused below and not cut to
    // 63 characters.
    while (i < text.size() && text[i] != u':' && text[i] != u'&' && text[i] > u' ' && name.size() <= longest_name) {
        name += text[i++];
    }
    if (name.empty() || name.size() > longest_name || text.substr(i, fid.size()) != fid) return std::nullopt;
    i += fid.size();
    int64_t id = 0;
    std::size_t digits = 0;
    // Eleven digits cannot overflow the 64-bit sum; a value above INT32_MAX is refused afterwards.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 11) {
        id = id * 10 + (text[i++] - u'0');
        ++digits;
    }
    if (digits == 0 || id > INT32_MAX) return std::nullopt;
    auto value = resolve(name, static_cast<int32_t>(id), models);
    // Set only on success, and counted from the '&' to the last digit: 9 for "&D:FID_12".
    if (value) length = i - at;
    return value;
}

}  // namespace

std::string parameter_value_text(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>() ? "YES" : "NO";
    if (value.is_string()) return value.get<std::string>();
    // This has to come before the is_number case, which is true for integers as well; here they
    // print without a detour through double.
    if (value.is_number_integer()) return value.dump();
    if (value.is_number()) {
        double v = value.get<double>();
        if (!std::isfinite(v)) return number_text(v);
        // The largest double has 309 digits before the point, so sign, point and 6 decimals still
        // fit.
        char buf[400];
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        // There is a point in the text, so stripping stops there at the latest: 2.500000 becomes
        // 2.5, and 100.000000 becomes 100.
        std::string out(buf, res.ptr);
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
        // A value such as -0.0000001 rounds to -0.000000 and would otherwise show as -0.
        return out == "-0" ? "0" : out;
    }
    return value.dump();
}

std::string shown_text(const std::u16string& text, const std::vector<const Model*>& models) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == 1 && i + 2 < text.size() && text[i + 1] == u'n' && text[i + 2] == 2) {
            out += u'\u2300';
            i += 2;
        } else if (c == u'&') {
            std::size_t length = 0;
            if (auto value = reference_at(text, i, length, models)) {
                out += to_utf16(*value);
                // The loop's own ++i steps over the last character. The value is not scanned
                // again, so a reference inside it is not expanded.
                i += length - 1;
            } else {
                // Only the '&' is copied, so in "&&D:FID_12" the second '&' can still start a
                // reference.
                out += c;
            }
        } else if (c >= u' ' || c == u'\n' || c == u'\r' || c == u'\t') {
            out += c;
        }
    }
    return to_utf8(out);
}

std::vector<const Model*> table_reference_models(Database& db, const Model& drawing,
                                                 const std::vector<kelmar::ListingInfo>& listings, int32_t table) {
    for (const auto& l : listings) {
        if (l.problem.empty() && table >= l.first_table && table <= l.last_table) {
            // One entry, possibly null: a listing's table does not fall back to the models of
            // other views.
            return {listing_model(db, drawing, l)};
        }
    }
    std::vector<const Model*> out;
    for (const View& v : drawing.views) {
        if (!v.shown_model.empty()) out.push_back(db.model_named(v.shown_model));
    }
    return out;
}

const Note* cell_note(const Model& drawing, const Table& t, std::size_t row, std::size_t column) {
    // Each row is its own vector, so the column is checked against that row. An index made from a
    // negative number wraps to a huge one and ends here too.
    if (row >= t.cells.size() || column >= t.cells[row].size()) return nullptr;
    const int32_t id = t.cells[row][column];
    auto it = drawing.content.notes.find(id);
    return id == kNoNote || it == drawing.content.notes.end() ? nullptr : &it->second;
}

std::optional<std::string> shown_cell_text(const Model& drawing, const Table& t, std::size_t row, std::size_t column,
                                           const std::vector<const Model*>& models) {
    const Note* note = cell_note(drawing, t, row, column);
    if (note == nullptr) return std::nullopt;
    return shown_text(note->text(), models);
}

}  // namespace kel::host
