// The speech settings file and the choice of the clips to listen to.
#include "video_ui/speech/speech_settings.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/json_numbers.h"
#include "platform/pref_file_path.h"
#include "platform/safe_write.h"
#include "platform/text_trim.h"

namespace {

constexpr size_t kDirBytes = 1023;
constexpr size_t kLanguageBytes = 15;

// A text holding a NUL is a bad value too: the window's fields are C
// strings and would keep only what comes before it.
void readString(const nlohmann::json& j, const char* key, std::string& into) {
    const auto found = j.find(key);
    if (found == j.end() || !found->is_string()) return;
    const std::string& text = found->get_ref<const std::string&>();
    if (text.find('\0') == std::string::npos) into = text;
}

void readBool(const nlohmann::json& j, const char* key, bool& into) {
    const auto found = j.find(key);
    if (found != j.end() && found->is_boolean()) into = found->get<bool>();
}

// Whole numbers that fit 32 bits; anything else keeps the member.
void readInt(const nlohmann::json& j, const char* key, int32_t& into) {
    const auto found = j.find(key);
    if (found == j.end()) return;
    if (found->is_number_integer()) {
        const int64_t value = found->is_number_unsigned() && found->get<uint64_t>() > uint64_t(INT64_MAX)
                                  ? INT64_MAX
                                  : found->get<int64_t>();
        if (value >= INT32_MIN && value <= INT32_MAX) into = static_cast<int32_t>(value);
    }
}

bool clipHasSpeech(const Clip& clip) {
    return clip.hasAudio && !clip.path.empty() && !clip.caption && !clip.adjustment && !clip.still && !clip.ramp &&
           !clip.reverse;
}

}  // namespace

std::string speechSettingsPath() { return prefFilePath("speech_settings.json"); }

bool readSpeechSettings(const std::string& text, SpeechSettings& settings) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    readString(j, "dir", settings.dir);
    readString(j, "model", settings.model);
    readString(j, "language", settings.language);
    readBool(j, "translate", settings.translate);
    readInt(j, "max_chars", settings.maxChars);
    readInt(j, "max_lines", settings.maxLines);
    readBool(j, "word_style", settings.wordStyle);
    settings.dir = utf8Prefix(settings.dir, kDirBytes);
    settings.language = utf8Prefix(settings.language, kLanguageBytes);
    return true;
}

std::string speechSettingsText(const SpeechSettings& settings) {
    // nlohmann's object keeps its keys sorted.
    const nlohmann::json j = {{"dir", settings.dir},           {"model", settings.model},
                              {"language", settings.language}, {"translate", settings.translate},
                              {"max_chars", settings.maxChars}, {"max_lines", settings.maxLines},
                              {"word_style", settings.wordStyle}};
    return jsonFileText(j, 1);
}

bool writeSpeechSettings(const std::string& path, const SpeechSettings& settings, std::string* reason) {
    // The JSON writer throws on text that is not UTF-8 (a folder name may be
    // any bytes on Linux); that must not end the program. A failed write says
    // why on standard error itself.
    std::string text;
    try {
        text = speechSettingsText(settings);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Cannot write %s: %s\n", path.c_str(), error.what());
        if (reason) *reason = error.what();
        return false;
    }
    return writeFileReplacing(path, text, reason) == WriteResult::kWritten;
}

bool speechSelectionUsed(const Timeline& timeline, const std::vector<int>& selection) {
    for (int id : selection)
        if (const Clip* clip = timeline.findClip(id); clip && clipHasSpeech(*clip)) return true;
    return false;
}

std::vector<const Clip*> speechSourceClips(const Timeline& timeline, const std::vector<int>& selection) {
    std::vector<const Clip*> clips;
    for (int id : selection)
        if (const Clip* clip = timeline.findClip(id); clip && clipHasSpeech(*clip)) clips.push_back(clip);
    if (!clips.empty()) return clips;
    for (const Track& track : timeline.tracks) {
        if (track.mute || track.kind == kTrackCaptions) continue;
        for (const Clip& clip : track.clips)
            if (clipHasSpeech(clip) && !clip.muted) clips.push_back(&clip);
    }
    return clips;
}
