// Speech made by espeak-ng, the tiny test speech model, and whisper-cli stand-ins.
#pragma once

#include <filesystem>
#include <string>

namespace speech_test {

// Writes the tiny model (it always hears " hello world") and returns its path.
std::filesystem::path makeTestModel(const std::filesystem::path& folder, const std::string& name = "ggml-test.bin");
// Spoken text as a WAV file made by espeak-ng, padded with silence to at least `seconds`.
std::filesystem::path makeSpeech(const std::filesystem::path& folder, const std::string& text, double seconds = 0,
                                 const std::string& name = "speech.wav");
// The whisper-cli the setup placed beside the oxtaline program; fails the test when it is missing.
std::string realWhisperCli();

}  // namespace speech_test
