// The encoder list, read once per run from the installed ffmpeg.
#include "media/encoder_list.h"

#include <algorithm>
#include <sstream>

#include "media/process.h"
#include "media/tool_discovery.h"

std::vector<std::string> parseEncoderList(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream lines(text);
    std::string line;
    bool pastLegend = false;
    while (std::getline(lines, line)) {
        // The legend lines above the dashes also have flags and a second word, so they must be
        // skipped or they would be taken for encoders.
        if (!pastLegend) {
            pastLegend = line.find("------") != std::string::npos;
            continue;
        }
        std::istringstream words(line);
        std::string flags, name;
        // " V....D libx264 ..." gives "libx264"; a line with fewer than two words is dropped.
        if (words >> flags >> name) names.push_back(name);
    }
    return names;
}

const std::vector<std::string>& listEncoders() {
    static std::vector<std::string> names;
    static bool built = false;
    if (!built) {
        // Set before the attempt, so a missing or failing ffmpeg is not run again on each call.
        built = true;
        const std::string ffmpeg = findTool("ffmpeg");
        std::string output;
        if (!ffmpeg.empty() && runCapture({ffmpeg, "-hide_banner", "-encoders"}, output) == 0) {
            names = parseEncoderList(output);
        }
    }
    return names;
}

bool encoderAvailable(const std::string& name) {
    const std::vector<std::string>& names = listEncoders();
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}
