/*
 * Carries a file request from a panel to a dialog and the answer back to the panel. A request
 * captures its purpose and filter by value but the state by reference, so the state must outlive a
 * task that is still waiting. A cancelled dialog queues nothing; takeAnswer then hands out one
 * path per call, the oldest for that purpose first.
 */
#include "photo_ui/panels/panel_dialogs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "grade/image_paths.h"

namespace {

// With no runner set, the task runs at once, inside the caller's frame.
void runBetweenFrames(GradePanelState& state, std::function<void()> task) {
    if (state.runBetweenFrames)
        state.runBetweenFrames(std::move(task));
    else
        task();
}

void keepAnswer(GradePanelState& state, const std::string& purpose, const file_dialog::Result& result) {
    if (result.chosen()) state.dialogAnswers.push_back({purpose, result.paths.front()});
}

}  // namespace

void askToOpen(GradePanelState& state, const std::string& purpose, const file_dialog::Filter& filter) {
    runBetweenFrames(state, [&state, purpose, filter] { keepAnswer(state, purpose, file_dialog::openFile({filter})); });
}

void askToSave(GradePanelState& state, const std::string& purpose, const file_dialog::Filter& filter,
               const std::string& name) {
    runBetweenFrames(state, [&state, purpose, filter, name] {
        file_dialog::Result result = file_dialog::saveFile({filter}, {}, name);
        if (!result.chosen()) return;
        std::string& path = result.paths.front();
        // The text before the first comma: "glsl,frag" gives "glsl", and a list without a comma is
        // taken whole.
        const std::string extension = filter.extensions.substr(0, filter.extensions.find(','));
        std::error_code ec;
        // The error-code form of exists does not throw; a failed lookup counts as "no such file".
        if (fileExtensionLower(path) != extension && !std::filesystem::exists(path + "." + extension, ec))
            path += "." + extension;
        keepAnswer(state, purpose, result);
    });
}

std::string takeAnswer(GradePanelState& state, const std::string& purpose) {
    auto it = std::find_if(state.dialogAnswers.begin(), state.dialogAnswers.end(),
                           [&](const DialogAnswer& a) { return a.purpose == purpose; });
    if (it == state.dialogAnswers.end()) return {};
    // Copied first, because the erase invalidates the iterator.
    std::string path = it->path;
    state.dialogAnswers.erase(it);
    return path;
}

std::string nameAfterLastSeparator(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool readWholeFile(const std::string& path, std::string& text) {
    // The path is read as UTF-8, and binary mode keeps line endings as they are. A failed open
    // leaves `text` untouched.
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
