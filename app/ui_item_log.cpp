// The four hooks the user-interface library calls when its item hooks are on,
// and the per-frame item log they fill.
#include "app/ui_item_log.h"

#include "imgui.h"
#include "imgui_internal.h"

#include <cstdio>
#include <cstdlib>

namespace ui_log {
namespace {

struct Log {
    int frame = -1;
    std::vector<Item> items;
    bool captureText = false;
    std::string text;          // text of the frame being drawn
    std::string lastText;      // text of the last complete frame
    // The library's text log of the current window, written to a memory
    // stream: the log ends (and closes the stream) with each window.
    char* windowText = nullptr;
    size_t windowTextSize = 0;
};

Log& log() {
    static Log instance;
    return instance;
}

// The text of the window whose log has ended moves to the frame's text.
void takeWindowText() {
    Log& l = log();
    if (!l.windowText) return;
    l.text.append(l.windowText, l.windowTextSize);
    l.text += "\n";
    std::free(l.windowText);
    l.windowText = nullptr;
    l.windowTextSize = 0;
}

void startWindowLog(ImGuiContext* ctx) {
    Log& l = log();
    takeWindowText();
    FILE* stream = open_memstream(&l.windowText, &l.windowTextSize);
    if (!stream) return;
    ImGui::LogBegin(ImGuiLogType_File, 0);
    ctx->LogFile = stream;
    // Logging never opens a collapsed tree node or header.
    ctx->LogDepthToExpand = -1000000;
}

// Ends the frame's text once its last window has ended.
void endFrameText(ImGuiContext*, ImGuiContextHook*) {
    Log& l = log();
    takeWindowText();
    l.lastText = std::move(l.text);
    l.text.clear();
}

// The id of our hook in ctx, 0 when it has none. The hook lives with its
// context: the context of an App started after the last one was shut down
// has none yet, even where the library reuses the old one's memory.
ImGuiID frameTextHook(ImGuiContext* ctx) {
    if (!ctx) return 0;
    for (const ImGuiContextHook& hook : ctx->Hooks)
        if (hook.Callback == endFrameText && hook.Type != ImGuiContextHookType_PendingRemoval_) return hook.HookId;
    return 0;
}

// Items of one frame stay together: the first hook of a new frame starts a new list.
std::vector<Item>& itemsOfFrame(ImGuiContext* ctx) {
    Log& l = log();
    if (l.frame != ctx->FrameCount) {
        l.frame = ctx->FrameCount;
        l.items.clear();
    }
    if (l.captureText && !ctx->LogEnabled && ctx->CurrentWindow) startWindowLog(ctx);
    return l.items;
}

}  // namespace

const std::vector<Item>& lastFrameItems() { return log().items; }
int lastFrameNumber() { return log().frame; }
void clear() {
    Log& l = log();
    l.frame = -1;
    l.items.clear();
}
void captureText(bool on) {
    Log& l = log();
    l.captureText = on;
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (on) {
        if (ctx && !frameTextHook(ctx)) {
            ImGuiContextHook hook;
            hook.Type = ImGuiContextHookType_EndFramePost;
            hook.Callback = endFrameText;
            ImGui::AddContextHook(ctx, &hook);
            // Text kept before (perhaps of an earlier context's frames) is
            // no frame of this one.
            takeWindowText();
            l.text.clear();
            l.lastText.clear();
        }
        return;
    }
    if (ctx && ctx->LogEnabled) ImGui::LogFinish();
    if (const ImGuiID hook = frameTextHook(ctx)) ImGui::RemoveContextHook(ctx, hook);
    takeWindowText();
    l.text.clear();
}
const std::string& lastFrameText() { return log().lastText; }

}  // namespace ui_log

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, ImGuiID id, const ImRect& bb, const ImGuiLastItemData*) {
    auto& items = ui_log::itemsOfFrame(ctx);
    ui_log::Item item;
    item.id = id;
    if (ctx->CurrentWindow) item.window = ctx->CurrentWindow->Name;
    item.x0 = bb.Min.x;
    item.y0 = bb.Min.y;
    item.x1 = bb.Max.x;
    item.y1 = bb.Max.y;
    items.push_back(std::move(item));
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
    auto& items = ui_log::itemsOfFrame(ctx);
    // The info of an item follows its ItemAdd closely; search from the back.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->id == id) {
            if (label) it->label = label;
            it->statusFlags = flags;
            return;
        }
    }
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
