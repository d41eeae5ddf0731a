// Where whisper-cli and the speech models are: the folder the user chose, the
// folders beside the program, then the downloaded components. Nothing is
// cached; every call searches again. Safe from any thread.
#pragma once

#include <string>
#include <vector>

// Sets the process-wide whisper folder (empty to clear).
void setWhisperDir(const std::string& folder);
// The folders searched, in order, each ending with "/".
std::vector<std::string> whisperSearchDirs();
// The path of whisper-cli (or of an old "main"), "whisper-cli" when only the
// search path has it, or empty when it is nowhere.
std::string findWhisperCli();
// The speech models ("ggml-*.bin", neither "silero" nor "encoder") directly
// inside the search folders, each once, sorted by bytes.
std::vector<std::string> listSpeechModels();
