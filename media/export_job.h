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

struct ExportJob {
    Process process;           // the ffmpeg child
    std::string logPath;       // ffmpeg's standard error
    std::string chaptersPath;  // the chapters file of this export; empty when none was written
    bool exited = false;       // the owner collected the exit code itself (audio-only exports poll)
    int exitCode = 0;          // that exit code

    // Passes one frame (render width x height x 4 bytes of RGBA, rows
    // bottom-up); blocks while ffmpeg's input is full. False once ffmpeg has ended.
    bool writeFrame(const void* pixels, size_t bytes);
    // Ends the input, waits for ffmpeg (or takes the stored exit code) and
    // removes the log and chapters files. False with ffmpeg's log in `error`
    // when it failed; the output file stays as ffmpeg left it.
    bool finish(std::string& error);
    // Ends ffmpeg and removes the log and chapters files; the partial output stays.
    void cancel();
};

// Checks what ffmpeg would reject late (no ffmpeg, a frame rate that is not
// usable, DNxHR below 256 x 120, sound media that are no regular files),
// writes the chapters and starts ffmpeg. True when it runs; on false nothing
// was started and `error` says why.
bool startExport(ExportJob& job, const Timeline& timeline, const ExportSettings& settings, std::string& error,
                 const std::vector<AudioMixItem>& extraItems = {});

// Writes the markers inside the export range as an ffmpeg metadata file of
// chapters. False without a marker in the range (no file is made) or when the
// file cannot be written completely.
bool writeChaptersFile(const Timeline& timeline, const ExportSettings& settings, const std::string& path);
