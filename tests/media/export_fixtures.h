// Fixtures of the export tests: timelines with one audible clip, real frames
// decoded from lavfi media and turned bottom-up as a GPU read-back gives them,
// ffprobe's report of an export, and the exported sound decoded again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "media/export_job.h"
#include "timeline/timeline.h"

namespace export_test {

// A 25 fps timeline of the given size with one audio track holding `clips`.
Timeline soundTimeline(std::vector<Clip> clips, int width = 256, int height = 144);
// An audible clip of the media file on the audio track.
Clip soundClip(const std::string& path, int64_t start, int64_t length);
// A WAV file of a 440 Hz sine at amplitude 0.5, mono 48 kHz, `seconds` long.
std::filesystem::path makeSine(const std::filesystem::path& folder, double seconds, const std::string& name = "sine.wav");
// A testsrc2 picture with a sine sound, 25 fps, as H.264 and AAC in MP4.
std::filesystem::path makePictureClip(const std::filesystem::path& folder, int width, int height, int frames);
// `count` frames of the clip decoded at width x height, each RGBA with its rows
// bottom-up.
std::vector<std::vector<uint8_t>> bottomUpFrames(const std::filesystem::path& clip, int width, int height, int count);
// Flips RGBA rows in place.
void flipRows(std::vector<uint8_t>& rgba, int width, int height);
// ffprobe's JSON of streams, format and chapters, with counted frames.
nlohmann::json probeExport(const std::filesystem::path& file);
// The sound of a file as mono 16-bit samples at `rate`.
std::vector<int16_t> decodeSound(const std::filesystem::path& file, int rate);
// Root mean square of the samples from..to seconds, relative to full scale.
double rms(const std::vector<int16_t>& samples, int rate, double from, double to);
// Runs an export with the frames written in order (none for audio-only
// formats) and finishes it; fails the test on any error.
void runExport(const Timeline& timeline, const ExportSettings& settings,
               const std::vector<std::vector<uint8_t>>& frames, const std::vector<AudioMixItem>& items = {});
// Names of the files in a folder, sorted.
std::vector<std::string> filesIn(const std::filesystem::path& folder);

}  // namespace export_test
