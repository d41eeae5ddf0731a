// What the "Speech to text" window holds between frames: the speech job and
// its options, the window's fields (folder, language, word highlighting),
// where each listened clip sat when the run started, the message line, and
// the program and models found with the time of the last look.
#pragma once

#include <string>
#include <vector>

#include "media/transcribe_job.h"
#include "video_ui/speech/speech_settings.h"

struct SpeechWindow {
    TranscribeJob transcribe;
    TranscribeOptions speechOptions;
    bool speechSettingsLoaded = false;
    char whisperDir[1024] = {};                // folder with whisper-cli and the models
    char speechLanguage[16] = "auto";          // language code as typed
    bool speechWordStyle = true;               // word highlighting on the new layer
    std::vector<SpeechClipRef> speechPending;  // where each listened clip sat when the run started
    std::string speechMessage;                 // message line of the window
    // The program and models found, refreshed every 1.5 s (interface clock).
    std::string speechToolPath;
    std::vector<std::string> speechModels;
    double speechToolsRefreshedAt = 0;
    bool speechToolsStale = true;  // refresh on the next frame
};
