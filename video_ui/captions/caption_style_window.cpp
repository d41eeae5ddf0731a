// The "Caption style" window: which style is edited, the live preview of it
// rendered by the caption renderer, the built-in and saved looks, JSON copy and
// paste, "Apply to all caption layers", and the style controls beside them.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "platform/file_dialog.h"
#include "render/gl_objects.h"
#include "timeline/keys/word_weights.h"
#include "video_ui/captions/caption_looks.h"
#include "video_ui/captions/caption_preview.h"
#include "video_ui/video_mode.h"
#include "video_ui/control_kit.h"
#include "video_ui/number_fields.h"

namespace {

constexpr ImVec4 kLabelColour{0.4f, 0.8f, 1.0f, 1.0f};
constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr const char* kSampleText = "\"Sharp,\" she said - <i>to the pixel.</i>\nCaptions set by Tyvelle";

ImVec4 opaque(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// Ends the window with the 5 colours and 4 style variables pushed for it.
void endCaptionStyleWindow() {
    ImGui::End();
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(4);
}

uint64_t mix(uint64_t key, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        key ^= (value >> (8 * i)) & 0xff;
        key *= 0x100000001b3ull;
    }
    return key;
}

uint64_t floatBits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

void drawBackground(ImDrawList* dl, ImVec2 a, ImVec2 b, int kind) {
    if (kind == 1) {
        dl->AddRectFilled(a, b, IM_COL32(8, 8, 8, 255));
    } else if (kind == 2) {
        dl->AddRectFilled(a, b, IM_COL32(238, 238, 238, 255));
    } else if (kind == 3) {
        for (float y = a.y; y < b.y; y += 12) {
            for (float x = a.x; x < b.x; x += 12) {
                const bool odd = (static_cast<int>((x - a.x) / 12) + static_cast<int>((y - a.y) / 12)) % 2 != 0;
                dl->AddRectFilled(ImVec2(x, y), ImVec2(std::min(x + 12, b.x), std::min(y + 12, b.y)),
                                  odd ? IM_COL32(90, 90, 90, 255) : IM_COL32(70, 70, 70, 255));
            }
        }
    } else {
        dl->AddRectFilledMultiColor(a, b, IM_COL32(70, 84, 96, 255), IM_COL32(96, 88, 78, 255),
                                    IM_COL32(52, 48, 44, 255), IM_COL32(38, 46, 54, 255));
    }
}

void tick(ImDrawList* dl, float x0, float x1, float y, ImU32 colour) {
    dl->AddLine(ImVec2(x0, y), ImVec2(x1, y), colour, 1.0f);
}

int captionLayerCount(const Timeline& timeline) {
    return static_cast<int>(std::count_if(timeline.tracks.begin(), timeline.tracks.end(),
                                          [](const Track& t) { return t.kind == kTrackCaptions; }));
}

}  // namespace

CaptionStyle* VideoMode::editedCaptionStyle(std::string* label) {
    int clipTrack = -1;
    Clip* selected = selection.size() == 1 ? timeline.findClip(selection[0], &clipTrack) : nullptr;
    if (selected && !selected->caption) selected = nullptr;
    if (selected && selected->ownStyle && captionWindows.styleScope == 1) {
        if (label) *label = "Caption: " + selected->name;
        return &selected->style.write();
    }
    auto isCaptionLayer = [&](int index) {
        return index >= 0 && index < static_cast<int>(timeline.tracks.size()) &&
               timeline.tracks[static_cast<size_t>(index)].kind == kTrackCaptions;
    };
    int layer = selected && isCaptionLayer(clipTrack) ? clipTrack : -1;
    if (layer < 0 && selectedTrackId != 0 && isCaptionLayer(timeline.trackIndex(selectedTrackId)))
        layer = timeline.trackIndex(selectedTrackId);
    if (layer < 0) layer = timeline.trackOfKind(kTrackCaptions);
    if (layer < 0) return nullptr;
    Track& track = timeline.tracks[static_cast<size_t>(layer)];
    if (label) *label = "Layer: " + track.name;
    return &track.style;
}

void VideoMode::chooseFontFile() {
    const file_dialog::Result result = file_dialog::openFile({{"Fonts", "ttf,otf,ttc"}});
    if (!result.chosen()) {
        if (result.outcome == file_dialog::Result::Outcome::kUnavailable) statusText = result.error;
        return;
    }
    if (!editedCaptionStyle(nullptr)) return;
    pushUndo();
    editedCaptionStyle(nullptr)->textStyle.font = result.paths.front();
    playback.previewDirty = true;
}

void VideoMode::drawCaptionPreview(const CaptionStyle& style, const std::string& text) {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float w = std::max(avail.x, 1.0f);
    const float h = std::clamp(0.42f * avail.y, 220.0f, 420.0f);
    const ImGuiIO& io = ImGui::GetIO();
    const float s = std::clamp(std::max(1.0f, io.DisplayFramebufferScale.x), 1.0f, 3.0f);
    const TextStyle& ts = style.textStyle;

    tyv::CaptionWordState word;
    word.progress = 1.0f;
    if (ts.wordFx) {
        const int words = static_cast<int>(wordWeights(text).size());
        if (words > 0) word = previewWordAt(ImGui::GetTime(), words, ts.wordAnimTime);
    }

    uint64_t key = 0xcbf29ce484222325ull;
    key = mix(key, textStyleHash(ts));
    key = mix(key, floatBits(h));
    key = mix(key, floatBits(s));
    key = mix(key, static_cast<uint64_t>(static_cast<int64_t>(word.index)));
    key = mix(key, floatBits(word.progress));
    for (unsigned char c : text) {
        key ^= c;
        key *= 0x100000001b3ull;
    }
    key = mix(key, floatBits(style.maxWidth));
    key = mix(key, floatBits(w));
    key = mix(key, static_cast<uint64_t>(timeline.width));
    key = mix(key, static_cast<uint64_t>(timeline.height));
    key = mix(key, floatBits(captionWindows.previewZoom));

    if (key != captionWindows.previewKey || captionWindows.previewTexture == 0) {
        captionWindows.previewKey = key;
        const float tw = static_cast<float>(std::max(timeline.width, 1));
        const float th = static_cast<float>(std::max(timeline.height, 1));
        const float r = std::min(tw, th) / 1080.0f;
        const float e = style.maxWidth / 100.0f * tw;
        const tyv::CaptionImage trial = tyv::renderCaption(ts, text, 0.5f * e, 0.5f * r, nullptr);
        const float f = trial.ok ? previewFitFactor(trial.width, trial.height, w, h) : 1.0f;
        const float z = f * s * captionWindows.previewZoom;
        captionWindows.previewImage = tyv::renderCaption(ts, text, z * e, z * r, word.index >= 0 ? &word : nullptr);
        ++captionWindows.previewRenders;
        if (captionWindows.previewImage.ok) {
            unpremultiply(captionWindows.previewImage.pixels);
            uploadRgbaTexture(captionWindows.previewTexture, captionWindows.previewImage.width,
                              captionWindows.previewImage.height, captionWindows.previewImage.pixels.data());
            captionWindows.previewTextureSize[0] = captionWindows.previewImage.width;
            captionWindows.previewTextureSize[1] = captionWindows.previewImage.height;
            captionWindows.previewPixelScale = s;
        }
    }

    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b(a.x + w, a.y + h);
    ImGui::InvisibleButton("##pv", ImVec2(w, h));
    if (ImGui::IsItemHovered() && io.MouseWheel != 0.0f)
        captionWindows.previewZoom =
            std::clamp(captionWindows.previewZoom * std::pow(1.15f, io.MouseWheel), 0.4f, 6.0f);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(a, b, true);
    drawBackground(dl, a, b, captionWindows.previewBackground);
    const tyv::CaptionImage& img = captionWindows.previewImage;
    if (img.ok && captionWindows.previewTexture != 0) {
        const float inv = 1.0f / std::max(captionWindows.previewPixelScale, 1.0f);
        const auto snap = [&](float v) {
            return std::round(v * captionWindows.previewPixelScale) / captionWindows.previewPixelScale;
        };
        const ImVec2 origin(snap(a.x + w * 0.5f - (img.boxX + img.boxWidth * 0.5f) * inv),
                            snap(a.y + h * 0.5f - (img.boxY + img.boxHeight * 0.5f) * inv));
        dl->AddImage(
            reinterpret_cast<ImTextureID>(static_cast<intptr_t>(captionWindows.previewTexture)), origin,
            ImVec2(origin.x + static_cast<float>(img.width) * inv, origin.y + static_cast<float>(img.height) * inv));
        if (captionWindows.previewGuides) {
            for (const tyv::CaptionLineBox& line : img.lines) {
                const float x0 = origin.x + line.x * inv;
                const float x1 = x0 + line.width * inv;
                const float base = std::floor(origin.y + line.baseline * inv) + 0.5f;
                const auto both = [&](float y, ImU32 colour) {
                    tick(dl, x0 - 22, x0 - 4, y, colour);
                    tick(dl, x1 + 4, x1 + 22, y, colour);
                };
                both(base - img.ascender * inv, IM_COL32(190, 190, 190, 150));
                both(base + img.descender * inv, IM_COL32(190, 190, 190, 150));
                both(base - img.capHeight * inv, IM_COL32(80, 230, 120, 255));
                both(base - img.xHeight * inv, IM_COL32(90, 170, 255, 255));
                both(base, IM_COL32(255, 80, 80, 255));
            }
            const ImVec2 boxA(origin.x + img.boxX * inv, origin.y + img.boxY * inv);
            dl->AddRect(boxA, ImVec2(boxA.x + img.boxWidth * inv, boxA.y + img.boxHeight * inv),
                        IM_COL32(255, 220, 60, 110), 0.0f, 0, 1.0f);
        }
        const int lines = static_cast<int>(img.lines.size());
        if (ts.maxLines >= 1 && lines > ts.maxLines) {
            char warning[64];
            std::snprintf(warning, sizeof warning, "%d lines (more than %d)", lines, ts.maxLines);
            ImGui::SetCursorScreenPos(ImVec2(a.x + 6, b.y - 18));
            ImGui::TextColored(ImVec4(1.0f, 150 / 255.0f, 80 / 255.0f, 1.0f), "%s", warning);
            ImGui::SetCursorScreenPos(ImVec2(a.x, b.y + ImGui::GetStyle().ItemSpacing.y));
        }
    }
    dl->PopClipRect();
    dl->AddRect(a, b, IM_COL32(70, 70, 70, 255), 0.0f, 0, 1.0f);
}

void VideoMode::drawCaptionStyleWindow() {
    if (!captionWindows.captionStyleOpen || !active) return;
    registerFontFolders();
    loadSavedLooks();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowSize(ImVec2(900, 660), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.45f),
                            ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 5));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6, 3));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, opaque(24, 24, 24));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, opaque(44, 44, 44));
    ImGui::PushStyleColor(ImGuiCol_Button, opaque(52, 52, 52));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, opaque(74, 74, 74));
    ImGui::PushStyleColor(ImGuiCol_Border, opaque(80, 80, 80));
    if (!ImGui::Begin("Caption style", &captionWindows.captionStyleOpen, ImGuiWindowFlags_NoCollapse)) {
        endCaptionStyleWindow();
        return;
    }

    int clipTrack = -1;
    Clip* selected = selection.size() == 1 ? timeline.findClip(selection[0], &clipTrack) : nullptr;
    if (selected && !selected->caption) selected = nullptr;
    if (!selected || !selected->ownStyle) captionWindows.styleScope = 0;

    if (timeline.trackOfKind(kTrackCaptions) < 0) {
        ImGui::TextWrapped("There is no caption layer yet.");
        if (ImGui::Button("Add a caption at the playhead")) addCaptionAt(playhead, -1, "New caption");
        ImGui::SameLine();
        if (ImGui::Button("Import subtitles (.srt / .vtt)...")) openSubtitleDialog(-1);
        endCaptionStyleWindow();
        return;
    }

    const float paneWidth = std::max(0.47f * ImGui::GetContentRegionAvail().x, 300.0f);
    ImGui::BeginChild("##left", ImVec2(paneWidth, 0));
    std::string label;
    CaptionStyle* edited = editedCaptionStyle(&label);
    ImGui::TextColored(kLabelColour, "%s", label.c_str());

    if (selected && selected->ownStyle) {
        if (ImGui::RadioButton("Layer style", captionWindows.styleScope == 0)) captionWindows.styleScope = 0;
        itemTooltip("The look of every caption on the layer that has no style of its own");
        ImGui::SameLine();
        if (ImGui::RadioButton("This caption only", captionWindows.styleScope == 1)) captionWindows.styleScope = 1;
        edited = editedCaptionStyle(&label);
    } else if (selected) {
        if (ImGui::SmallButton("Give this caption its own style")) {
            pushUndo();
            const Track* track = clipTrack >= 0 ? &timeline.tracks[static_cast<size_t>(clipTrack)] : nullptr;
            if (track) selected->style.write() = track->style;
            selected->ownStyle = true;
            captionWindows.styleScope = 1;
            playback.previewDirty = true;
            edited = editedCaptionStyle(&label);
        }
    } else {
        ImGui::TextColored(kGrey, "Applies to every caption on this layer. Select a caption to style it alone.");
    }

    std::string sample = captionWindows.previewText;
    if (sample.empty() && selected) sample = selected->text;
    if (sample.empty()) {
        for (const Track& track : timeline.tracks) {
            if (track.kind != kTrackCaptions) continue;
            for (const Clip& clip : track.clips)
                if (clip.caption && clip.start <= playhead && playhead < clip.end()) sample = clip.text;
        }
    }
    if (sample.empty()) sample = kSampleText;
    drawCaptionPreview(*edited, sample);

    ImGui::Checkbox("Guides", &captionWindows.previewGuides);
    itemTooltip(
        "red: baseline   blue: x-height   green: cap height   grey: ascender / descender   "
        "yellow: the text block");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(90);
    ImGui::Combo("##bg", &captionWindows.previewBackground, "Picture\0Black\0White\0Checker\0");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(std::max(40.0f, ImGui::GetContentRegionAvail().x - 48));
    const float zoomBefore = captionWindows.previewZoom;
    ImGui::SliderFloat("Zoom", &captionWindows.previewZoom, 0.4f, 6.0f, "%.1fx", ImGuiSliderFlags_Logarithmic);
    typeNumberOnDoubleClick(captionWindows.previewZoom, zoomBefore);
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##sample", "Preview text (empty: the selected caption / the caption at the playhead)",
                             captionWindows.previewText, sizeof captionWindows.previewText);

    ImGui::SeparatorText("Looks");
    int removeSaved = -1;
    const CaptionStyle* chosenLook = nullptr;
    const std::string editedName = edited->name;
    ImGui::BeginChild("##presets", ImVec2(0, std::max(ImGui::GetContentRegionAvail().y - 92, 60.0f)), true);
    for (const CaptionStyle& look : captionLooks())
        if (ImGui::Selectable(look.name.c_str(), look.name == editedName)) chosenLook = &look;
    for (size_t i = 0; i < captionWindows.savedLooks.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const std::string row = captionWindows.savedLooks[i].name + "  (saved)";
        if (ImGui::Selectable(row.c_str(), captionWindows.savedLooks[i].name == editedName, 0,
                              ImVec2(ImGui::GetContentRegionAvail().x - 26, 0)))
            chosenLook = &captionWindows.savedLooks[i];
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) removeSaved = static_cast<int>(i);
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (chosenLook) {
        const CaptionStyle look = *chosenLook;
        pushUndo();
        CaptionStyle* target = editedCaptionStyle(nullptr);
        const std::string font = target->textStyle.font;
        *target = look;
        if (look.textStyle.font.empty()) target->textStyle.font = font;
        playback.previewDirty = true;
    }
    if (removeSaved >= 0) {
        captionWindows.savedLooks.erase(captionWindows.savedLooks.begin() + removeSaved);
        saveSavedLooks();
    }

    ImGui::SetNextItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x - 110));
    ImGui::InputTextWithHint("##pname", "name for this look", captionWindows.lookName, sizeof captionWindows.lookName);
    ImGui::SameLine();
    if (ImGui::Button("Save look") && captionWindows.lookName[0] != '\0') {
        CaptionStyle* target = editedCaptionStyle(nullptr);
        target->name = captionWindows.lookName;
        bool replaced = false;
        for (CaptionStyle& saved : captionWindows.savedLooks) {
            if (saved.name == target->name) {
                saved = *target;
                replaced = true;
            }
        }
        if (!replaced) captionWindows.savedLooks.push_back(*target);
        saveSavedLooks();
        captionWindows.lookName[0] = '\0';
    }

    if (ImGui::Button("Copy as Tyvelle JSON"))
        SDL_SetClipboardText(captionStyleToJson(*editedCaptionStyle(nullptr)).dump(2).c_str());
    itemTooltip("The style with Tyvelle's property names (size, heightReference, lineSpacing, charSpace, ...)");
    ImGui::SameLine();
    if (ImGui::Button("Paste JSON")) {
        char* clip = SDL_GetClipboardText();
        const std::string text = clip ? clip : "";
        SDL_free(clip);
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) {
            statusText = "The clipboard does not hold a style (JSON)";
        } else if (j.is_object()) {
            CaptionStyle read = *editedCaptionStyle(nullptr);
            try {
                captionStyleFromJson(j, read);
                pushUndo();
                *editedCaptionStyle(nullptr) = read;
                playback.previewDirty = true;
            } catch (const nlohmann::json::exception&) {
                statusText = "The clipboard does not hold a style (JSON)";
            }
        }
    }
    if (captionLayerCount(timeline) >= 2) {
        ImGui::SameLine();
        if (ImGui::Button("Apply to all caption layers")) {
            pushUndo();
            const CaptionStyle style = *editedCaptionStyle(nullptr);
            for (Track& track : timeline.tracks)
                if (track.kind == kTrackCaptions) track.style = style;
            playback.previewDirty = true;
        }
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##right", ImVec2(0, 0));
    if (CaptionStyle* style = editedCaptionStyle(nullptr)) {
        // A working copy: a snapshot taken by a control must not share what it writes.
        CaptionStyle working = *style;
        captionWindows.styleEdited = false;
        styleControls(working);
        if (captionWindows.styleEdited) *editedCaptionStyle(nullptr) = std::move(working);
    }
    ImGui::EndChild();
    endCaptionStyleWindow();
}
