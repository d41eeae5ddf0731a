// The "Speech to text" window: the program and model it finds, the options,
// the clips it would listen to and the run with its progress. Finished runs
// are taken every frame, also while the window is closed.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "media/component_check.h"
#include "media/components.h"
#include "media/speech_tools.h"
#include "platform/file_dialog.h"
#include "platform/text_trim.h"
#include "video_ui/speech/speech_settings.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

// Draws the speech window anew each frame and passes its buttons on to the recognition run. A
// frame first collects finished results, then loads the settings if that has not happened yet, and
// shows either the progress of a run or the setup page. The setup page keeps the found program and
// models in shared speech state, which is searched again after a short interval or as soon as the
// folder changes. File dialogs are put off until between frames, and their outcome shows up in the
// next drawing.
constexpr double kToolRefreshSeconds = 1.5;
constexpr float kWrap = 560.0f;
const ImVec4 kGrey(0.6f, 0.6f, 0.6f, 1.0f);

// The text goes through "%s" so that a percent sign in it is not read as a format. It wraps at the
// position the caller has pushed.
void greyWrapped(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

}  // namespace

// A dialog that cannot open leaves its reason in the window's message; a cancelled one changes
// nothing.
void VideoMode::pickSpeechModel() {
    const auto result = file_dialog::openFile({{"whisper model", "bin"}});
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
        speech.speechMessage = result.error;
        return;
    }
    if (result.chosen()) speech.speechOptions.model = result.paths.front();
}

void VideoMode::pickWhisperFolder() {
    const auto result = file_dialog::pickFolder(speech.whisperDir);
    if (result.outcome == file_dialog::Result::Outcome::kUnavailable) {
        speech.speechMessage = result.error;
        return;
    }
    if (!result.chosen()) return;
    // The path is first cut at a character boundary, leaving one byte for the closing NUL;
    // snprintf alone could split a multi-byte character in a long path.
    std::snprintf(speech.whisperDir, sizeof speech.whisperDir, "%s",
                  utf8Prefix(result.paths.front(), sizeof speech.whisperDir - 1).c_str());
    // Makes the next refresh search the new folder at once instead of waiting out the interval.
    speech.speechToolsStale = true;
}

void VideoMode::refreshSpeechTools() {
    const double now = ImGui::GetTime();
    // The search is too much for every frame, yet must notice files added while the window is
    // open. After a search at 10.0 seconds the next one comes once 11.5 has passed, or earlier
    // when marked stale.
    if (!speech.speechToolsStale && now - speech.speechToolsRefreshedAt <= kToolRefreshSeconds) return;
    speech.speechToolsStale = false;
    speech.speechToolsRefreshedAt = now;
    speech.speechToolPath = findWhisperCli();
    speech.speechModels = listSpeechModels();
}

void VideoMode::drawTranscribe() {
    // This must stay above the visibility check, or a run that ends with the window closed would
    // never deliver its captions.
    if (speech.transcribe.resultsReady) takeSpeechResults();
    if (!showTranscribe || !active) return;
    // Loading has to precede the first save: saveSpeechSettings writes every field, so starting a
    // run without it would replace the stored choices with the defaults.
    if (!speech.speechSettingsLoaded) loadSpeechSettings();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowSizeConstraints(ImVec2(600, 0), ImVec2(FLT_MAX, FLT_MAX));
    // The pivot of 0.5, 0.5 puts the window's centre on this point. FirstUseEver leaves a position
    // that ImGui remembers alone.
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.4f),
                            ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    if (!ImGui::Begin("Speech to text", &showTranscribe,
                      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
        // ImGui wants End after every Begin, also when Begin returns false, so each early return
        // below this point calls it too.
        ImGui::End();
        return;
    }

    // While a run works, the setup page is not drawn, so its options cannot be changed here and no
    // second run can be started. Closing the window does not stop the run; Cancel does.
    if (speech.transcribe.running) {
        ImGui::TextUnformatted(speech.transcribe.status().c_str());
        ImGui::ProgressBar(speech.transcribe.progress(), ImVec2(520, 0));
        ImGui::TextColored(kGrey, "This runs on your computer. You can keep editing meanwhile.");
        if (ImGui::Button("Cancel", ImVec2(120, 0))) {
            speech.transcribe.stop();
            speech.speechMessage = "Cancelled.";
        }
        ImGui::End();
        return;
    }

    // The window sizes itself to its content, so the text needs a fixed wrap width; wrapping at
    // the window's edge would make each depend on the other.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWrap);
    ImGui::TextWrapped(
        "Recognises the words spoken in the clips and adds them as captions on a new layer, each word with its own "
        "time. It uses the free whisper.cpp program, which runs on this computer.");
    ImGui::PopTextWrapPos();
    // The folder is handed over before the search, which takes no folder argument of its own.
    setWhisperDir(speech.whisperDir);
    refreshSpeechTools();

    ImGui::SeparatorText("Program and model");
    ImGui::SetNextItemWidth(400);
    if (ImGui::InputTextWithHint("##wdir",
                                 "folder with whisper-cli and the model (empty: \"whisper\" next to the program)",
                                 speech.whisperDir, sizeof speech.whisperDir))
        speech.speechToolsStale = true;
    ImGui::SameLine();
    if (ImGui::Button("Choose folder...")) {
        VideoMode* self = this;
        // The dialog returns only when the user is done, so it must not open in the middle of a
        // half-built ImGui frame.
        runBetweenFrames([self] { self->pickWhisperFolder(); });
    }
    if (!speech.speechToolPath.empty())
        ImGui::TextColored(ImVec4(0.4f, 0.9f, 0.4f, 1), "Program: %s", speech.speechToolPath.c_str());
    else
        ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.3f, 1), "whisper-cli was not found");

    if (speech.speechOptions.model.empty() && !speech.speechModels.empty() &&
        std::find(speech.speechModels.begin(), speech.speechModels.end(), speech.speechOptions.model) ==
            speech.speechModels.end())
        speech.speechOptions.model = speech.speechModels.front();
    ImGui::SetNextItemWidth(400);
    const std::string preview =
        speech.speechOptions.model.empty() ? std::string("(none found)") : fileNameOf(speech.speechOptions.model);
    if (ImGui::BeginCombo("Model", preview.c_str())) {
        for (const std::string& model : speech.speechModels) {
            // The full path serves as the ID because two folders can hold models with the same
            // file name, and equal labels would clash in ImGui.
            ImGui::PushID(model.c_str());
            if (ImGui::Selectable(fileNameOf(model).c_str(), model == speech.speechOptions.model))
                speech.speechOptions.model = model;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    if (ImGui::Button("Model file...")) {
        VideoMode* self = this;
        runBetweenFrames([self] { self->pickSpeechModel(); });
    }

    // The setup help appears when either half is missing, the program or a found model.
    if (speech.speechToolPath.empty() || speech.speechModels.empty()) {
        if (ImGui::Button("Download a speech model...")) openComponentsDialog();
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWrap);
        greyWrapped("Or set it up yourself:");
        greyWrapped(
            "1. whisper-cli comes with the program. To use another build, put it in a folder called \"whisper\" "
            "next to the program, or choose its folder above.");
        greyWrapped(
            "2. Get a model file (ggml-base.bin is quick, ggml-small.bin or ggml-medium.bin are more accurate; the "
            ".en ones understand English only) with \"Download a speech model...\" above.");
        greyWrapped(
            "3. Put the program files and the model into a folder called \"whisper\" next to Oxtaline, or choose "
            "the folder above.");
        ImGui::PopTextWrapPos();
    }

    ImGui::SeparatorText("Options");
    ImGui::SetNextItemWidth(120);
    ImGui::InputText("Language", speech.speechLanguage, sizeof speech.speechLanguage);
    itemTooltip("\"auto\" detects it; or a code such as en, de, fr, es, it, sr, hr, ja");
    ImGui::SameLine();
    ImGui::Checkbox("Translate to English", &speech.speechOptions.translate);
    ImGui::SetNextItemWidth(120);
    // Clicking a slider already moves its value, so the number from before is kept for the
    // double-click entry that follows.
    const int maxCharsBefore = speech.speechOptions.maxChars;
    ImGui::SliderInt("Characters per line", &speech.speechOptions.maxChars, 12, 60, "%d", ImGuiSliderFlags_AlwaysClamp);
    typeNumberOnDoubleClick(speech.speechOptions.maxChars, maxCharsBefore);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(80);
    const int maxLinesBefore = speech.speechOptions.maxLines;
    ImGui::SliderInt("Lines", &speech.speechOptions.maxLines, 1, 3, "%d", ImGuiSliderFlags_AlwaysClamp);
    typeNumberOnDoubleClick(speech.speechOptions.maxLines, maxLinesBefore);
    itemTooltip("Short captions (e.g. 16 characters, 1 line) suit the word-by-word styles");
    ImGui::Checkbox("Highlight the word being spoken on the new layer", &speech.speechWordStyle);

    // This is the same choice startSpeechRecognition makes, so the count shown is what a click
    // would send. With only a still selected and three clips with sound on the timeline, the
    // choice falls back to all three and the text says so.
    const size_t listened = speechSourceClips(timeline, selection).size();
    if (listened == 0)
        ImGui::TextColored(kGrey, "No clip with sound on the timeline");
    else if (speechSelectionUsed(timeline, selection))
        ImGui::TextColored(kGrey, "Listens to the %d selected clip(s)", static_cast<int>(listened));
    else
        ImGui::TextColored(kGrey, "Listens to all %d clip(s) with sound (select clips to limit it)",
                           static_cast<int>(listened));

    // Holds the outcome of the last run or dialog problem, and stays until another message
    // replaces it or a new run clears it.
    if (!speech.speechMessage.empty()) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWrap);
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.8f, 0.4f, 1));
        ImGui::TextWrapped("%s", speech.speechMessage.c_str());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
    }

    // A run needs both a program and a model, so the button stays grey until both are set.
    ImGui::BeginDisabled(speech.speechToolPath.empty() || speech.speechOptions.model.empty());
    if (ImGui::Button("Recognise speech", ImVec2(160, 0))) startSpeechRecognition();
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Close", ImVec2(100, 0))) showTranscribe = false;
    ImGui::End();
}
