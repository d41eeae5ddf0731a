// The Info tab: what the media probe found out about the clip's file, its
// metadata tags and ffprobe's own report. A file not yet probed is probed
// once, at its first showing; the result stays in the cache.
#include <imgui.h>

#include "video_ui/inspector/media_info_rows.h"
#include "video_ui/video_mode.h"

namespace {

constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};

void nameValueTable(const char* id, const InfoRows& rows, ImGuiTableFlags flags) {
    if (!ImGui::BeginTable(id, 2, flags)) return;
    for (const auto& [name, value] : rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextColored(kGrey, "%s", name.c_str());
        ImGui::TableNextColumn();
        ImGui::TextWrapped("%s", value.c_str());
    }
    ImGui::EndTable();
}

}  // namespace

void VideoMode::inspectorMediaInfo(Clip& clip) {
    const MediaInfo* info = probeNow(clip.path);
    if (!info) {
        const auto failed = mediaInfo.find(clip.path);
        ImGui::TextColored(ImVec4(1, 0.5f, 0.3f, 1), "Cannot read media:\n%s",
                           failed != mediaInfo.end() ? failed->second.error.c_str() : "");
        return;
    }
    ImGui::TextWrapped("%s", clip.path.c_str());
    nameValueTable("##mi", mediaInfoRows(*info), ImGuiTableFlags_RowBg);
    const InfoRows tags = mediaInfoTags(*info);
    if (!tags.empty()) {
        ImGui::SeparatorText("Metadata");
        nameValueTable("##tags", tags, ImGuiTableFlags_None);
    }
    if (ImGui::CollapsingHeader("Raw ffprobe output")) {
        // Read only: the field never writes into the cached text.
        ImGui::InputTextMultiline("##raw", const_cast<char*>(info->rawJson.c_str()), info->rawJson.size() + 1,
                                  ImVec2(ImGui::GetContentRegionAvail().x, 200), ImGuiInputTextFlags_ReadOnly);
    }
}
