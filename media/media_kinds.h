// Which files the video editor takes: video, audio and subtitle files, by the
// lower-cased extension of the path.
#pragma once

#include <string>

bool isVideoFile(const std::string& path);     // mp4, mov, m4v, mkv, avi, webm, mxf, mts, m2ts, mpg, mpeg, wmv, flv, 3gp, ts, ogv
bool isAudioFile(const std::string& path);     // wav, mp3, m4a, aac, flac, ogg, opus, aif, aiff, wma, ac3, mka
bool isSubtitleFile(const std::string& path);  // srt, vtt

// The video extensions joined with "," (the "Video" filter of the open dialog).
std::string videoExtensionList();
// The audio extensions joined with "," (the "Audio" filter).
std::string audioExtensionList();
