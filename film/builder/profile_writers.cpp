/*
 * Formats profiles, 3D tables and traces as text and hands them to writeFileReplacing. Each writer
 * builds its complete text in memory first, so a formatting failure occurs before the target is
 * touched. stockFileSlug only derives a name; joining it to a folder and extension is up to the
 * caller.
 */
#include "film/builder/profile_writers.h"

#include <cstdio>
#include <sstream>

#include "platform/safe_write.h"

namespace {

bool writeText(const std::string& path, const std::string& text, std::string& error) {
    std::string reason;
    if (writeFileReplacing(path, text, &reason) == WriteResult::kWritten) return true;
    error = "cannot write " + path + ": " + reason;
    return false;
}

// A title on the TITLE line must stay on that line and inside its quotes.
std::string cubeTitle(const std::string& title) {
    std::string out = title;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // A double quote would end the title early, so it becomes an apostrophe; control
        // characters, line breaks included, become spaces.
        if (c == '"') c = '\'';
        else if (u < 0x20 || u == 0x7f) c = ' ';
    }
    return out;
}

} // namespace

bool writeJsonFile(const std::string& path, const nlohmann::json& doc, std::string& error) {
    std::string text;
    try {
        // The strict handler throws on invalid UTF-8 instead of replacing it, so a bad name stops
        // the save.
        text = doc.dump(1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        error = "cannot write " + path; // text that is not valid UTF-8
        return false;
    }
    return writeText(path, text, error);
}

bool writeCubeLut(const std::string& path, const std::vector<float>& values, int n, const std::string& title,
                  std::string& error) {
    std::string text = "TITLE \"" + cubeTitle(title) + "\"\n";
    text += "LUT_3D_SIZE " + std::to_string(n) + "\n";
    // The cast comes first so that the product is computed in size_t, not int. A size of zero or
    // less gives no entries.
    const size_t entries = n > 0 ? static_cast<size_t>(n) * n * n : 0;
    char line[128];
    // The second condition keeps the three reads inside `values` when it is shorter than n asks
    // for.
    for (size_t i = 0; i < entries && 3 * i + 2 < values.size(); ++i) {
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", values[3 * i], values[3 * i + 1], values[3 * i + 2]);
        text += line;
    }
    return writeText(path, text, error);
}

bool writeCurveCsv(const std::string& path, const Trace& trace, std::string& error) {
    std::ostringstream out;
    out << "x,y\n";
    const size_t count = std::min(trace.xs.size(), trace.ys.size());
    for (size_t i = 0; i < count; ++i) out << trace.xs[i] << ',' << trace.ys[i] << '\n';
    return writeText(path, out.str(), error);
}

std::string stockFileSlug(const std::string& manufacturer, const std::string& name) {
    const std::string text = manufacturer.empty() ? name : manufacturer + "_" + name;
    std::string slug;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Plain byte ranges keep the result independent of the locale. "Acme" and "Pro 400 (X)"
        // give "acme_pro_400_x": the space and bracket collapse into one underscore and the
        // trailing one is removed. Different names can share a slug, as "A 1" and "a-1" do.
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) slug += c;
        else if (u >= 'A' && u <= 'Z') slug += static_cast<char>(u - 'A' + 'a');
        else if (!slug.empty() && slug.back() != '_') slug += '_';
    }
    while (!slug.empty() && slug.back() == '_') slug.pop_back();
    return slug.empty() ? "stock" : slug;
}
