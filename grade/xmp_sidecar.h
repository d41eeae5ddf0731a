// XMP sidecars: the picture's descriptive metadata (Dublin Core title,
// creator, rights, description, subject) in a file beside the picture.
#pragma once

#include <string>

#include "grade/records/image_metadata.h"

// The picture path with its file extension replaced by ".xmp" (".xmp" added
// when the file name has none).
std::string xmpSidecarPath(const std::string& imagePath);

// The sidecar's fifteen lines.
std::string xmpSidecarText(const ImageMetadata& metadata);

// Writes the sidecar through a temporary file. A sidecar that another program
// wrote (photo tools keep their settings there) is never replaced: the write is
// refused. Errors begin "Cannot write XMP: " followed by the sidecar path.
bool writeXmpSidecar(const std::string& imagePath, const ImageMetadata& metadata, std::string* error);
