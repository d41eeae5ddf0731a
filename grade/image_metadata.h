// The picture's descriptive texts: fixed NUL-terminated UTF-8 buffers, stored in
// the project file and written to XMP sidecars.
#pragma once

struct ImageMetadata {
    char title[256] = {};
    char author[256] = {};
    char copyright[256] = {};
    char description[512] = {};
    char keywords[512] = {}; // comma-separated by convention; stored as typed
};
