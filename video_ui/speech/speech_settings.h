// "speech_settings.json": the speech window's folder, model, language and
// caption options, read once per run and written when a run starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timeline/timeline.h"

// The file's fields, with the defaults taken for keys that are absent.
struct SpeechSettings {
    std::string dir;
    std::string model;
    std::string language = "auto";
    bool translate = false;
    int32_t maxChars = 42;
    int32_t maxLines = 2;
    bool wordStyle = true;
};

// The settings file in the preference folder.
std::string speechSettingsPath();
// Reads the keys of a file's text into `settings`: a key that is absent or
// holds a value of the wrong kind (a text holding a NUL included) keeps what
// `settings` held, the others are still taken. The folder and the language are cut at a character boundary
// to fit their fields (1,023 and 15 bytes). False when the text is no JSON
// object (nothing changes then).
bool readSpeechSettings(const std::string& text, SpeechSettings& settings);
// The file's text: one object, keys in alphabetical order, indented by one.
// Throws when a text is not valid UTF-8.
std::string speechSettingsText(const SpeechSettings& settings);
// Writes the file in place of the old one; a failure (a text that is not
// UTF-8 included) keeps the old file, is told on standard error and gives its
// reason in `reason` (when given). True when written.
bool writeSpeechSettings(const std::string& path, const SpeechSettings& settings, std::string* reason = nullptr);

// Where a listened clip sat when its run started.
struct SpeechClipRef {
    int32_t clipId = 0;
    int64_t start = 0;
    float speed = 1.0f;
};

// The clips to listen to: the selected clips with sound (muted or not), in
// selection order; without any, every audible clip of the unmuted, non-caption
// layers in layer order. Captions, adjustments, stills, ramped and reversed
// clips never. Pointers into the timeline.
std::vector<const Clip*> speechSourceClips(const Timeline& timeline, const std::vector<int>& selection);
// True when at least one selected clip would be listened to.
bool speechSelectionUsed(const Timeline& timeline, const std::vector<int>& selection);
