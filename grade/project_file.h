// The project file (".oxproj"): the picture's path, its grade, its descriptive
// metadata and, when the video editor was used, the video side's JSON. UTF-8
// JSON text, two-space indent, keys in byte order.
#pragma once

#include <string>

#include "grade/records/grade_state.h"
#include "grade/records/image_metadata.h"

struct ProjectFile {
    std::string imagePath;   // may be empty
    GradeState grade;
    ImageMetadata meta;
    std::string projectPath; // set by the reader to the path it read; never written
    std::string timeline;    // JSON text of the video side; empty when there is none
};

// Writes through a temporary file renamed over the target, so a failed save
// keeps the old file. False with the reason in `error` (which may be null).
bool writeProjectFile(const std::string& path, const ProjectFile& project, std::string* error);

// The caller passes a default-constructed record; fields the file does not hold
// keep their defaults. False with the reason in `error`. Throws nothing.
bool readProjectFile(const std::string& path, ProjectFile& project, std::string* error);
