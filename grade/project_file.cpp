/*
 * Saves a project as one JSON object and loads it back. Both directions turn exceptions from the
 * JSON work into a false return with a message. Saving builds the complete text before it touches
 * the disk, while loading fills the caller's record field by field, so a failed load can leave it
 * partly changed.
 */
#include "grade/project_file.h"
#include "platform/json_numbers.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "grade/grade_json.h"
#include "platform/safe_write.h"

using json = nlohmann::json;

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

bool writeProjectFile(const std::string& path, const ProjectFile& project, std::string* error) {
    std::string text;
    try {
        json j = json::object();
        j["version"] = 1;
        j["imagePath"] = project.imagePath;
        j["grade"] = gradeToJsonValue(project.grade);
        // The timeline text is parsed so that it nests as JSON instead of an escaped string;
        // malformed text throws and the save ends before any file is written.
        if (!project.timeline.empty()) j["timeline"] = json::parse(project.timeline);
        const ImageMetadata& m = project.meta;
        j["meta"] = json{{"title", metadataText(m.title)},
                         {"author", metadataText(m.author)},
                         {"copyright", metadataText(m.copyright)},
                         {"description", metadataText(m.description)},
                         {"keywords", metadataText(m.keywords)}};
        // Strict UTF-8: invalid text raises instead of being written.
        text = jsonFileText(std::move(j), 2);
    } catch (const std::exception& e) {
        setError(error, e.what());
        return false;
    }
    std::string reason;
    switch (writeFileReplacing(path, text, &reason)) {
        case WriteResult::kWritten: return true;
        case WriteResult::kCannotCreate: setError(error, "Cannot open file for writing: " + path); return false;
        case WriteResult::kCannotWrite: setError(error, "Cannot write file: " + path + " (" + reason + ")"); return false;
    }
    // Reached just when the result matches none of the cases above.
    return false;
}

bool readProjectFile(const std::string& path, ProjectFile& project, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, "Cannot open file: " + path);
        return false;
    }
    try {
        json j;
        in >> j;  // the first JSON value; text after it is ignored
        // A missing version reads as 0 and is refused, while any positive number is accepted. A
        // root that is not an object throws here and ends in the catch below.
        const int version = j.value("version", 0);
        if (version <= 0) {
            setError(error, "Unsupported project version");
            return false;
        }
        project.imagePath = j.value("imagePath", std::string());
        project.projectPath = path;
        if (const auto g = j.find("grade"); g != j.end()) gradeFromJson(*g, project.grade);
        // The subtree is turned back into compact text, so its spacing can differ from the text
        // that was saved.
        if (const auto t = j.find("timeline"); t != j.end()) project.timeline = t->dump();
        else project.timeline.clear();
        if (const auto meta = j.find("meta"); meta != j.end()) {
            ImageMetadata& m = project.meta;
            // Once "meta" exists, a key missing from it is passed on as empty text; without "meta"
            // the record's metadata is left alone.
            setMetadataText(m.title, meta->value("title", std::string()));
            setMetadataText(m.author, meta->value("author", std::string()));
            setMetadataText(m.copyright, meta->value("copyright", std::string()));
            setMetadataText(m.description, meta->value("description", std::string()));
            setMetadataText(m.keywords, meta->value("keywords", std::string()));
        }
        return true;
    } catch (const std::exception& e) {
        setError(error, e.what());
        return false;
    }
}
