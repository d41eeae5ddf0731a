// A minimal ZIP reader that pulls the FFmpeg programs and their libraries out
// of a downloaded build archive: stored and deflated members, 32-bit sizes,
// one disk. Archive folders are dropped; names become lower case.
#pragma once

#include <string>

// True when the archive is a ZIP file whose member name `base` (after the last
// "/" or "\", lower-cased) is one of the wanted ones: "ffmpeg", "ffprobe" (or
// with ".exe"), or a ".so" library under a "bin/" or "lib/" folder.
bool isWantedFfmpegMember(const std::string& memberName);

// Writes every wanted member of the archive as `destination` (ending in "/")
// + base, through a ".part" file. Programs get execute permission. True when
// at least one member was written; otherwise false with the reason in `error`.
bool unzipFfmpeg(const std::string& archivePath, const std::string& destination, std::string& error);
