// The argument list of the one ffmpeg child of an export: the raw picture on
// standard input, the clips' sound straight from their files, the chapters,
// one filter graph for picture and sound, the encoders with their options,
// colour tags, container options, metadata, the user's extra options, the
// length and the output file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/export_audio_mix.h"
#include "media/export_settings.h"

struct Timeline;

// Replaces `args` with the whole list, ffmpegPath first. The settings are
// within their ranges; frames written to the child are render size x 4 bytes
// of RGBA, rows bottom-up.
void buildFfmpegArgs(std::vector<std::string>& args, const Timeline& timeline, const ExportSettings& settings,
                     const std::string& ffmpegPath, const std::vector<AudioMixItem>& extraItems = {});
// The video encoder of the settings' format and family; empty for audio-only formats.
std::string chooseVideoEncoder(const ExportSettings& settings);
// "yuv420p", "yuv422p" or "yuv444p", with "10le" for 10 bits or more.
std::string pixelFormatFor(int bitDepth, int chroma);
// Splits option text into arguments: blanks separate, single or double quotes
// group (and may give an empty argument), an unterminated quote runs to the end.
std::vector<std::string> splitArgs(const std::string& text);
// One double printed with a printf format.
std::string formatNumber(const char* format, double value);
std::string int64ToString(int64_t value);
// The output file: the path itself, or for image sequences the numbered
// pattern (path before its last "." + "_%06d." + extension, every "%" of the
// path doubled so ffmpeg reads it as a plain character).
std::string exportOutputPath(const ExportSettings& settings);
