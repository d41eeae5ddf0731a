// The running side of a video export: one ffmpeg child fed with rendered
// frames on its standard input, its standard error in a log file, the
// timeline's markers as chapters, and ffmpeg's own log as the failure message.
// Driven from the main thread by its owner, which renders the frames.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "media/export_audio_mix.h"
#include "media/export_settings.h"
#include "media/process.h"

struct Timeline;

// A single-file export is written under a name of the program's own in the
// output's folder ("oxtaline_<pid>_<n>_<maker>_export.<ext>": the maker names
// this machine and pid namespace, the output's extension lets ffmpeg pick the
// same container) and takes the chosen name only when ffmpeg has ended with
// success: a cancelled or failed export leaves the file that was there before
// as it was. Image sequences are written as they go. Such a file of a program
// that was killed during its export goes at a later export into that folder
// (removeAbandonedExports).
struct ExportJob {
    Process process;           // the ffmpeg child
    std::string logPath;       // ffmpeg's standard error
    std::string chaptersPath;  // the chapters file of this export; empty when none was written
    std::string outputPath;    // where the finished file goes
    std::string partialPath;   // what ffmpeg writes until it succeeds; empty for image sequences
    bool exited = false;       // the owner collected the exit code itself (audio-only exports poll)
    int exitCode = 0;          // that exit code

    // Passes one frame (render width x height x 4 bytes of RGBA, rows
    // bottom-up); blocks while ffmpeg's input is full. False once ffmpeg has ended.
    bool writeFrame(const void* pixels, size_t bytes);
    // Ends the input, waits for ffmpeg (or takes the stored exit code) and
    // removes the log and chapters files. On success the written file takes
    // the output's name; false with ffmpeg's log in `error` when it failed
    // (or the system's reason when the file could not take its name), the
    // written file then removed and an earlier file of that name untouched.
    bool finish(std::string& error);
    // Ends ffmpeg and removes the log, chapters and partly written files.
    void cancel();
};

// Checks what ffmpeg would reject late (no ffmpeg, a frame rate that is not
// usable, DNxHR below 256 x 120, sound media that are no regular files),
// writes the chapters and starts ffmpeg. True when it runs; on false nothing
// was started and `error` says why.
bool startExport(ExportJob& job, const Timeline& timeline, const ExportSettings& settings, std::string& error,
                 const std::vector<AudioMixItem>& extraItems = {});

// Removes from `folder` every regular file named exactly as an export's file
// in progress that is abandoned: one this machine's processes of this pid
// namespace made (its maker is this one's) whose process is no longer
// running, and one of another maker, or of the earlier name form without a
// maker ("oxtaline_<pid>_<n>_export.<ext>"), that nothing has written to for
// seven days, since its process may run where this one cannot see it.
// Files of running processes (this one too) stay, as does anything else:
// other names, folders and links.
void removeAbandonedExports(const std::string& folder);

// The maker part of the names this process gives its exports in progress:
// 16 lower-case hex digits naming this machine and pid namespace.
std::string exportMakerId();

// Writes the markers inside the export range as an ffmpeg metadata file of
// chapters. False without a marker in the range (no file is made) or when the
// file cannot be written completely.
bool writeChaptersFile(const Timeline& timeline, const ExportSettings& settings, const std::string& path);
