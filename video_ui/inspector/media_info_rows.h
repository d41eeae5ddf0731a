// The Info tab's rows: what a media probe found, as name and value texts,
// leaving out rows whose value is empty.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "media/media_probe.h"

using InfoRows = std::vector<std::pair<std::string, std::string>>;

// "Container", "File size", "Duration", ... "Audio", in table order.
InfoRows mediaInfoRows(const MediaInfo& info);
// Every tag of the container, then the video stream, then the sound stream,
// each list in the order of its names.
InfoRows mediaInfoTags(const MediaInfo& info);
