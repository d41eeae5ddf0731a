// The four hooks the user-interface library calls when its item hooks are on,
// and the per-frame item log they fill.
#include "app/ui_item_log.h"

#include "imgui.h"
#include "imgui_internal.h"

namespace ui_log {
namespace {

struct Log {
    int frame = -1;
    std::vector<Item> items;
};

Log& log() {
    static Log instance;
    return instance;
}

// Items of one frame stay together: the first hook of a new frame starts a new list.
std::vector<Item>& itemsOfFrame(ImGuiContext* ctx) {
    Log& l = log();
    if (l.frame != ctx->FrameCount) {
        l.frame = ctx->FrameCount;
        l.items.clear();
    }
    return l.items;
}

}  // namespace

const std::vector<Item>& lastFrameItems() { return log().items; }
int lastFrameNumber() { return log().frame; }
void clear() { log() = Log{}; }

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
