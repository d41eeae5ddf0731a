/*
 * Makes speech test inputs by running outside programs: python3 writes the model, espeak-ng speaks
 * the text, and makeMedia pads the recording with silence. The checks inside don't stop the
 * caller, so a path comes back even when its program failed.
 */
#include "tests/media/speech_fixtures.h"

#include <gtest/gtest.h>

#include "tests/media/media_fixtures.h"
#include "tests/support/child_process.h"

namespace speech_test {

std::filesystem::path makeTestModel(const std::filesystem::path& folder, const std::string& name) {
    const auto path = folder / name;
    const auto result = test_support::runChild(
        {"python3", std::string(OXTALINE_TEST_MEDIA_DIR) + "/make_test_whisper_model.py", path.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return path;
}

std::filesystem::path makeSpeech(const std::filesystem::path& folder, const std::string& text, double seconds,
                                 const std::string& name) {
    // The raw recording gets a name of its own, because the padding step reads it while writing
    // the final file in the same folder.
    const auto spoken = folder / ("spoken_" + name);
    const auto result = test_support::runChild({"espeak-ng", "-w", spoken.string(), text});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto path = folder / name;
    char pad[64];
    std::snprintf(pad, sizeof pad, "apad=whole_dur=%.3f", seconds);
    media_test::makeMedia({"-i", spoken.string(), "-af", pad, path.string()});
    return path;
}

std::string realWhisperCli() {
    const std::string path = (std::filesystem::path(OXTALINE_PROGRAM).parent_path() / "whisper-cli").string();
    if (!std::filesystem::is_regular_file(path)) {
        // Marks the test as failed but goes on, so the caller receives an empty string.
        ADD_FAILURE() << "whisper-cli is not beside the program; run scripts/setup.sh";
        return {};
    }
    return path;
}

}  // namespace speech_test
