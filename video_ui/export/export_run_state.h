// The state of one export run, from the start of the form to its result: the
// frame counters and clock of the progress, the run's own render target and
// read-back buffer, and the ffmpeg job the frames go to. `exportDone` keeps
// the result for the dialog after the run has ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/export_job.h"

struct ExportRun {
    bool exporting = false;
    bool exportDone = false;    // a run ended and its result waits to be shown
    bool exportFailed = false;  // the last start or run failed or was cancelled
    bool exportAudioOnly = false;
    int64_t exportFrame = 0;  // next frame to render; the progress estimate of a sound-only run
    int64_t exportFramesWritten = 0;
    uint64_t decoderRestarts = 0;  // ffmpeg restarts at a seek in the run's decoders, summed at its end
    int64_t exportStartTime = 0;  // steady clock, nanoseconds
    std::string exportResult;
    unsigned exportFbo = 0, exportTexture = 0;
    int exportRenderW = 0, exportRenderH = 0;
    std::vector<uint8_t> exportPixels;  // one RGBA read-back buffer for the whole run
    ExportJob exportJob;
};
