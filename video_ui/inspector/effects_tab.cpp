// The Effects tab: the effect stack of the one selected clip's grade, or the
// paste of the effect clipboard into every selected clip.
#include <imgui.h>

#include "photo_ui/effects/effect_clipboard.h"
#include "video_ui/video_mode.h"

namespace {

constexpr ImVec4 kGrey{0.6f, 0.6f, 0.6f, 1.0f};
constexpr ImVec4 kNameColour{0.4f, 0.8f, 1.0f, 1.0f};

}  // namespace

void VideoMode::inspectorEffects(Clip* clip) {
    if (!clip) {
        const EffectClipboard& board = effectClipboard();
        ImGui::Text("%d clips selected", static_cast<int>(selection.size()));
        ImGui::BeginDisabled(!board.hasContent);
        if (ImGui::Button("Paste effects into all selected", ImVec2(-1, 0))) pasteEffectsIntoSelection();
        ImGui::EndDisabled();
        if (board.hasContent) ImGui::TextColored(kGrey, "Clipboard: %s", board.description.c_str());
        else ImGui::TextColored(kGrey, "Copy effects from a clip first (select one clip > Effects > Copy)");
        return;
    }

    ImGui::TextColored(kNameColour, "%s", clip->name.c_str());
    ImGui::TextColored(kGrey, "%s", clip->adjustment ? "Effects of this adjustment layer" : "Effects on this clip only");
    if (gradeMaster) {
        ImGui::TextColored(ImVec4(1, 0.75f, 0.3f, 1), "The sidebar is set to the whole timeline.");
        if (ImGui::Button("Edit this clip's effects in the sidebar", ImVec2(-1, 0))) gradeMaster = false;
    }

    // The stack edits the grade in place. The grade from before the call is
    // kept in reused scratch records (no allocation once they have grown),
    // and only a reported change costs a timeline snapshot, which is then
    // given that earlier grade.
    inspectorState.effectsGradeBefore = *clip->grade;
    inspectorState.effectsStashBefore = clip->fxStash;
    const bool wasGraded = clip->graded;
    if (drawEffectStack(clip->grade.write(), clip->fxStash, clip->name.c_str())) {
        history.push(timeline);
        if (Clip* before = history.undoStates.back().findClip(clip->id)) {
            before->grade = CopyOnWrite<GradeState>(inspectorState.effectsGradeBefore);
            before->fxStash = inspectorState.effectsStashBefore;
            before->graded = wasGraded;
        }
        clip->graded = true;
        playback.previewDirty = true;
    }
    ImGui::TextColored(kGrey, "Ctrl+Shift+C / Ctrl+Shift+V copy / paste effects;");
    ImGui::TextColored(kGrey, "select several clips to paste into all of them.");
}
