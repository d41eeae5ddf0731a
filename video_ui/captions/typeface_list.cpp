// The Typeface combo shared by the caption look and the text layer editor:
// the default font first, then the fonts found whose display name holds the
// filter in any case, told apart by path; only the visible rows are built,
// since the list may hold thousands.
#include <cctype>
#include <vector>

#include "imgui.h"
#include "render/text/font_cache.h"
#include "render/text/system_fonts.h"
#include "video_ui/video_mode.h"

namespace {

std::string lowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool VideoMode::typefaceCombo(const std::string& font, std::string& chosen) {
    if (!ImGui::BeginCombo("Typeface", tyv::fontDisplayName(font).c_str(), ImGuiComboFlags_HeightLarge)) return false;
    bool picked = false;
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##ff", "type to filter", captionWindows.fontFilter, sizeof captionWindows.fontFilter);
    if (ImGui::Selectable(tyv::fontDisplayName("").c_str(), font.empty()) && !font.empty()) {
        chosen.clear();
        picked = true;
    }
    const std::string filter = lowerAscii(captionWindows.fontFilter);
    const std::vector<tyv::SystemFont>& fonts = tyv::scanSystemFonts(false);
    std::vector<const tyv::SystemFont*> shown;
    shown.reserve(fonts.size());
    for (const tyv::SystemFont& f : fonts)
        if (filter.empty() || lowerAscii(f.name).find(filter) != std::string::npos) shown.push_back(&f);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(shown.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const tyv::SystemFont& f = *shown[static_cast<size_t>(i)];
            ImGui::PushID(f.path.c_str());
            if (ImGui::Selectable(f.name.c_str(), font == f.path) && font != f.path) {
                chosen = f.path;
                picked = true;
            }
            ImGui::PopID();
        }
    }
    ImGui::EndCombo();
    return picked;
}
