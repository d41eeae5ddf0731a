// One file of the media import queue: what the user asked for and, once a probe
// worker has run, what ffprobe said about it.
#pragma once

#include <cstdint>
#include <string>

#include "media/media_probe.h"

struct ImportJob {
    std::string path;        // UTF-8 media path
    bool probeOnly = false;  // only record the MediaInfo; no clip is made
    int track = -1;          // requested track index, -1 automatic
    int64_t frame = -1;      // requested start frame, -1 appends at the track's end
    int batch = 0;           // the user request it belongs to; 0 for probe-only jobs
    bool started = false;    // a worker has taken it
    bool done = false;       // the worker stored its result
    MediaInfo info;
};

// A sound source to load once the pictures of an import have appeared.
struct PendingAudio {
    std::string path;
    double duration = 0.0;  // seconds
};

// What the import progress window shows this frame.
struct ImportProgressView {
    bool visible = false;
    int jobs = 0;         // queued jobs; 0 in the first-frames phase
    std::string heading;  // "Importing" or "Opening project"
    std::string text;
    float progress = 0;   // 0..1
};
