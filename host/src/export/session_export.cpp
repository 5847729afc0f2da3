// The views of a session's result: its current drawing's listings, sheet, charts and report.
#include <filesystem>
#include <fstream>

#include "host/session.h"
#include "host/src/export/csv.h"
#include "host/src/export/export_source.h"
#include "host/src/export/report.h"
#include "host/src/export/stored_listings.h"
#include "host/src/export/svg.h"

namespace kelmar {

namespace kh = kel::host;

namespace {

// Gives null both when no model is current and when the current one is not a drawing, so callers
// have a single case to handle.
const kh::Model* current_drawing(kh::Database& db) {
    const kh::Model* m = db.current();
    return m != nullptr && m->type == "drawing" ? m : nullptr;
}

void write_file(const std::filesystem::path& path, const std::string& text, const std::string& what) {
    // Binary mode keeps the CR LF of the CSV text as it is; text mode on Windows would expand each
    // LF again.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, on a full disk for example, is
    // still caught by the test below.
    out.close();
    if (!out) throw OutputError("cannot write the " + what + " " + path.string());
}

}  // namespace

std::vector<ListingInfo> Session::listings() const {
    kh::ExportSource src = export_source();
    const kh::Model* d = current_drawing(src.db);
    return d == nullptr ? std::vector<ListingInfo>{} : kh::stored_listings(src.db, *d);
}

std::string Session::svg() const {
    kh::ExportSource src = export_source();
    return kh::sheet_svg(src, current_drawing(src.db));
}

std::string Session::report() const {
    kh::ExportSource src = export_source();
    return kh::listings_report(src, current_drawing(src.db));
}

std::vector<std::pair<std::string, std::string>> Session::csv_files() const {
    kh::ExportSource src = export_source();
    return kh::listing_charts(src, current_drawing(src.db));
}

// The sheet is drawn in full before the file is opened, so an exception from svg() leaves an
// existing file untouched.
void Session::write_svg(const std::string& path) const { write_file(path, svg(), "SVG"); }

std::vector<std::string> Session::write_csv(const std::string& dir) const {
    std::error_code ec;
    // A folder that exists already is no error, and missing parents are made too.
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        throw OutputError("cannot write CSV files into " + dir + (ec ? ": " + ec.message() : ": not a folder"));
    }
    std::vector<std::string> written;
    // A failed write throws out of the loop: files written before it stay on disk, but their paths
    // are not returned.
    for (const auto& [name, text] : csv_files()) {
        std::filesystem::path path = std::filesystem::path(dir) / name;
        write_file(path, text, "CSV");
        written.push_back(path.string());
    }
    return written;
}

}  // namespace kelmar
