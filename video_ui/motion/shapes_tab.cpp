// The Shapes tab of the Motion graphics window: the item list of a shape
// layer (the first item is drawn in front) and the editor of the selected
// item with its geometry, fill, stroke, modifiers and own transform.
#include <algorithm>
#include <cfloat>
#include <string>
#include <utility>

#include "gfx_ui/editing/path_conversion.h"
#include "graphics/factories.h"
#include "imgui.h"
#include "photo_ui/panels/panel_widgets.h"
#include "video_ui/video_mode.h"
#include "video_ui/number_fields.h"

namespace {

// Draws the shape list and edits the selected item in place, inside the clip's own graphics. The
// selection is an index, canvasEdit.selectedShape, which gfxShapesTab brings back into range
// before using it. Changes to the list's order or length come first and end the frame's drawing,
// so shapeItemEditor gets a reference that is still good. Direct edits call
// pushUndoKeepingGraphics before they write, since the undo step has to hold the old value. The
// code goes on using its references after that call, so it depends on the clip's graphics staying
// in place.
constexpr const char* kShapeTypeNames[5] = {"Rectangle", "Ellipse", "Polygon", "Star", "Path"};

// A whole-number field on a plain value that only redraws, no undo step.
bool seedField(const char* label, int32_t& seed) {
    ImGui::SetNextItemWidth(120);
    // The buttons step by 1, or by 100 with Ctrl held. True means the seed changed in this frame,
    // which the caller uses to redraw the preview; zero and negative seeds are accepted.
    return ImGui::InputInt(label, &seed, 1, 100);
}

}  // namespace

// The order matters: adding runs before count is read, the clamp runs after the list box, and the
// buttons that move or remove items return before the editor is drawn.
void VideoMode::gfxShapesTab(Clip& clip) {
    Graphics& g = clip.gfx.write();
    std::vector<GfxShape>& shapes = g.shapes;

    ImGui::TextDisabled("Add:");
    // The loop index is both the position in kShapeTypeNames and the type given to
    // makeShapeGraphics, so the names must stay in the order of the type numbers.
    for (int type = 0; type < 5; ++type) {
        ImGui::SameLine(0, 3);
        if (!ImGui::Button(kShapeTypeNames[type])) continue;
        pushUndoKeepingGraphics(clip);
        // makeShapeGraphics builds a whole Graphics for the frame size; its first shape is taken
        // and the rest is dropped.
        GfxShape item = makeShapeGraphics(timeline.width, timeline.height, type).shapes.front();
        // New items are staggered by the number already there, so they don't cover each other
        // exactly: the first gets 0, the third gets 2 * 40 = 80 in x and y.
        const float step = static_cast<float>(shapes.size()) * 40.0f;
        item.xf.posX.v = step;
        item.xf.posY.v = step;
        // Index 0 is the front of the drawing order, so a new shape appears on top, and the
        // selection is set to it.
        shapes.insert(shapes.begin(), std::move(item));
        canvasEdit.selectedShape = 0;
    }
    ImGui::TextDisabled("Top of the list is drawn in front");

    const int count = static_cast<int>(shapes.size());
    // The box is one row taller than the list and stops growing at 6 rows: 2 shapes give 3 rows,
    // 10 shapes give 6, and an empty list gives 1.
    if (ImGui::BeginListBox("##shl", ImVec2(-FLT_MIN, ImGui::GetTextLineHeightWithSpacing() *
                                                            static_cast<float>(std::min(count + 1, 6))))) {
        // The clipper submits just the rows in view, so long lists stay cheap to draw.
        ImGuiListClipper rows;
        rows.Begin(count);
        while (rows.Step()) {
            for (int i = rows.DisplayStart; i < rows.DisplayEnd; ++i) {
                const GfxShape& s = shapes[static_cast<size_t>(i)];
                // The index after ## is part of the ImGui id but is not displayed, so two shapes
                // with the same name remain separate rows.
                const std::string label = s.name + (s.visible ? "" : "  (hidden)") + "##" + std::to_string(i);
                if (ImGui::Selectable(label.c_str(), i == canvasEdit.selectedShape)) canvasEdit.selectedShape = i;
            }
        }
        ImGui::EndListBox();
    }
    // The index may be left from another clip or a longer list: 7 with 3 shapes becomes 2. The
    // inner max keeps the upper bound at 0 for an empty list, since clamp needs low <= high.
    canvasEdit.selectedShape = std::clamp(canvasEdit.selectedShape, 0, std::max(count - 1, 0));
    if (count == 0) {
        ImGui::TextDisabled("No shapes.");
        return;
    }

    const size_t sel = static_cast<size_t>(canvasEdit.selectedShape);
    if (ImGui::SmallButton("Up")) {
        // The test is inside the click, so pressing Up on the first item takes no undo step.
        if (sel > 0) {
            pushUndoKeepingGraphics(clip);
            std::swap(shapes[sel], shapes[sel - 1]);
            // The selection moves with the item, so repeated clicks carry the same shape forward.
            --canvasEdit.selectedShape;
        }
        // sel still names the old position, so the editor is left out for this frame instead of
        // showing the neighbour.
        return;
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Down")) {
        // Written as sel + 1 < size, which needs no subtraction on an unsigned size.
        if (sel + 1 < shapes.size()) {
            pushUndoKeepingGraphics(clip);
            std::swap(shapes[sel], shapes[sel + 1]);
            ++canvasEdit.selectedShape;
        }
        return;
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Duplicate")) {
        pushUndoKeepingGraphics(clip);
        // A separate copy is made first, because the insert shifts the elements that shapes[sel]
        // refers to.
        GfxShape copy = shapes[sel];
        copy.name += " copy";
        copy.xf.posX.v += 30.0f;
        // Inserting at sel puts the copy in front of the original, which moves to sel + 1. The
        // unchanged selection index now points at the copy.
        shapes.insert(shapes.begin() + static_cast<std::ptrdiff_t>(sel), std::move(copy));
        return;
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("Delete")) {
        pushUndoKeepingGraphics(clip);
        shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(sel));
        // Selects the item before the deleted one: deleting index 2 selects 1. Deleting index 0
        // keeps 0, which is then the next item, or nothing if the list became empty.
        canvasEdit.selectedShape = std::max(canvasEdit.selectedShape - 1, 0);
        return;
    }
    ImGui::Separator();
    shapeItemEditor(clip, shapes[sel]);
}

// The geometry is converted for the clip frame under the playhead. shapeItemEditor goes on drawing
// the same shape afterwards, so the reference has to outlive this call.
void VideoMode::convertShapeToPath(Clip& clip, GfxShape& shape) {
    pushUndoKeepingGraphics(clip);
    convertToEditablePath(shape, clipFrameAtPlayhead(clip));
}

// Draws the sections from geometry to transform for one shape. Most values go through the keyed
// helpers and graphicsCheckbox, which take the clip; the plain ones here handle undo and
// previewDirty on the spot.
void VideoMode::shapeItemEditor(Clip& clip, GfxShape& shape) {
    const int64_t f = clipFrameAtPlayhead(clip);
    // The name grows with the text, so a long name from a project is never cut.
    ImGui::SetNextItemWidth(200);
    // ImGui writes straight into the string's storage, with one extra byte for the terminator.
    // stringResizeCallback grows it when needed, and after an edit the string's size is set again
    // from the terminator.
    if (ImGui::InputText("Name##sh", shape.name.data(), shape.name.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                         stringResizeCallback, &shape.name))
        shape.name.resize(std::char_traits<char>::length(shape.name.c_str()));
    ImGui::SameLine();
    graphicsCheckbox(clip, "Visible", shape.visible);

    ImGui::SeparatorText("Geometry");
    switch (shape.type) {
        case kShapeRectangle:
        case kShapeEllipse:
            keyedPair(clip, shape.width, shape.height, "Size", 1, "%.0f px", 1);
            keyedPair(clip, shape.posX, shape.posY, "Position", 1, "%.0f px", 1);
            if (shape.type == kShapeRectangle) keyedSlider(clip, shape.roundness, "Roundness", 0, 2000, "%.0f px", 1, 0.5f);
            break;
        case kShapePolygon:
        case kShapeStar: {
            int kind = shape.type == kShapeStar ? 1 : 0;
            const char* kinds[2] = {"Polygon", "Star"};
            if (ImGui::Combo("Type##ps", &kind, kinds, 2)) {
                pushUndoKeepingGraphics(clip);
                // Only the type changes. The inner radius and roundness stay in the shape, so
                // going to Polygon and back to Star brings them back.
                shape.type = kind == 1 ? kShapeStar : kShapePolygon;
                playback.previewDirty = true;
            }
            // Read after the combo, so a switch to Star shows the inner fields in the same frame.
            const bool star = shape.type == kShapeStar;
            keyedSlider(clip, shape.points, "Points", 3, 60, "%.0f", 1, 0.05f);
            keyedPair(clip, shape.posX, shape.posY, "Position", 1, "%.0f px", 1);
            keyedSlider(clip, shape.starRotation, "Rotation", 0, 0, "%.1f deg", 1, 0.5f);
            if (star) keyedSlider(clip, shape.innerRadius, "Inner radius", 0, 5000, "%.0f px", 1, 0.5f);
            keyedSlider(clip, shape.outerRadius, "Outer radius", 0, 5000, "%.0f px", 1, 0.5f);
            if (star) keyedSlider(clip, shape.innerRound, "Inner roundness", -100, 200, "%.0f %%", 1, 0);
            keyedSlider(clip, shape.outerRound, "Outer roundness", -100, 200, "%.0f %%", 1, 0);
            break;
        }
        default: {
            keyButton(clip, nullptr, 0, &shape.path);
            ImGui::SameLine(0, 4);
            // Counts the points of the path as it is at the playhead, which can differ from the
            // base value when the path has keys.
            ImGui::Text("Path: %d points", static_cast<int>(shape.path.valueAt(static_cast<double>(f)).v.size()));
            bool closed = shape.path.value.closed;
            if (ImGui::Checkbox("Closed", &closed)) {
                pushUndoKeepingGraphics(clip);
                shape.path.value.closed = closed;
                // Closed is set on the base value and on every key alike, so the outline does not
                // change between open and closed during the animation.
                for (PathKey& key : shape.path.keys) key.path.closed = closed;
                playback.previewDirty = true;
            }
            ImGui::SameLine();
            // Pen mode is state of the canvas editor and not of the shape, so it takes no undo
            // step.
            ImGui::Checkbox("Pen: click in the viewer adds points", &canvasEdit.penMode);
            ImGui::TextDisabled(
                "Viewer: drag points; Alt+drag a point pulls out curve handles;\nright-click a point deletes it. "
                "Keyframe the path with the diamond.");
            break;
        }
    }
    if (shape.type != kShapePath && ImGui::SmallButton("Convert to editable path")) convertShapeToPath(clip, shape);

    ImGui::SeparatorText("Fill");
    graphicsCheckbox(clip, "Fill##on", shape.fill.on);
    ImGui::SameLine();
    graphicsCheckbox(clip, "Even-odd rule", shape.evenOdd);
    itemTooltip("Overlapping parts become holes");
    if (shape.fill.on) paintEditor(clip, shape.fill, "fill");

    ImGui::SeparatorText("Stroke");
    GfxStroke& stroke = shape.stroke;
    graphicsCheckbox(clip, "Stroke##on", stroke.on);
    if (stroke.on) {
        keyedSlider(clip, stroke.width, "Stroke width", 0, 500, "%.1f px", 1, 0.2f);
        paintEditor(clip, stroke.paint, "stroke");
        const char* caps[3] = {"Butt", "Round", "Projecting"};
        const char* joins[3] = {"Miter", "Round", "Bevel"};
        // The combos edit local copies, so the undo step is pushed while the stroke still has its
        // old cap or join. The stored numbers are the positions in the name arrays.
        int cap = stroke.cap, join = stroke.join;
        if (ImGui::Combo("Line cap", &cap, caps, 3)) {
            pushUndoKeepingGraphics(clip);
            stroke.cap = cap;
            playback.previewDirty = true;
        }
        if (ImGui::Combo("Line join", &join, joins, 3)) {
            pushUndoKeepingGraphics(clip);
            stroke.join = join;
            playback.previewDirty = true;
        }
        // The limit matters for mitred joins alone. join is read after the combo, so choosing
        // Miter shows the slider at once.
        if (stroke.join == 0) {
            float miter = stroke.miter;
            const float before = miter;
            bool edited = ImGui::SliderFloat("Miter limit", &miter, 1, 20, "%.1f");
            // |= evaluates its right side even when the slider has already moved; with || the
            // double-click check would be skipped then.
            edited |= typeNumberOnDoubleClick(miter, before);
            // IsItemActivated is true in the frame the mouse goes down, so a whole drag is one
            // undo step. It stands before the write below: dragging from 4 to 9 leaves 4 in the
            // undo state.
            if (ImGui::IsItemActivated()) pushUndoKeepingGraphics(clip);
            if (edited) {
                stroke.miter = miter;
                playback.previewDirty = true;
            }
        }
        graphicsCheckbox(clip, "Dashes", stroke.dashed);
        if (stroke.dashed) {
            keyedSlider(clip, stroke.dash, "Dash", 0, 1000, "%.1f px", 1, 0.2f);
            keyedSlider(clip, stroke.gap, "Gap", 0, 1000, "%.1f px", 1, 0.2f);
            keyedSlider(clip, stroke.dashOffset, "Dash offset", 0, 0, "%.1f px", 1, 0.5f);
        }
    }

    ImGui::SeparatorText("Modifiers");
    graphicsCheckbox(clip, "Trim paths", shape.trim);
    itemTooltip("Draw only part of the outline: keyframe End to draw it on");
    if (shape.trim) {
        keyedSlider(clip, shape.trimStart, "Start", 0, 100, "%.1f %%", 1, 0);
        keyedSlider(clip, shape.trimEnd, "End", 0, 100, "%.1f %%", 1, 0);
        keyedSlider(clip, shape.trimOffset, "Offset", 0, 0, "%.1f deg", 1, 0.5f);
    }
    graphicsCheckbox(clip, "Round corners", shape.roundCorners);
    if (shape.roundCorners) keyedSlider(clip, shape.cornerRadius, "Radius", 0, 1000, "%.1f px", 1, 0.3f);
    graphicsCheckbox(clip, "Wiggle paths", shape.wiggle);
    if (shape.wiggle) {
        keyedSlider(clip, shape.wigSize, "Size", 0, 500, "%.1f px", 1, 0.2f);
        keyedSlider(clip, shape.wigDetail, "Detail", 1, 40, "%.1f", 1, 0.05f);
        keyedSlider(clip, shape.wigSpeed, "Wiggles / second", 0, 30, "%.2f", 1, 0.02f);
        if (seedField("Seed##wig", shape.wigSeed)) playback.previewDirty = true;
    }
    graphicsCheckbox(clip, "Zig zag", shape.zigzag);
    if (shape.zigzag) {
        keyedSlider(clip, shape.zigSize, "Zig zag size", 0, 300, "%.1f px", 1, 0.2f);
        keyedSlider(clip, shape.zigRidges, "Ridges", 1, 200, "%.0f", 1, 0.1f);
        graphicsCheckbox(clip, "Smooth points", shape.zigSmooth);
    }
    graphicsCheckbox(clip, "Repeater", shape.repeat);
    if (shape.repeat) {
        // "Offset" is also a label under Trim paths; the pushed id keeps the two fields apart when
        // both modifiers are on.
        ImGui::PushID("repeater");
        keyedSlider(clip, shape.copies, "Copies", 0, 100, "%.1f", 1, 0.05f);
        keyedSlider(clip, shape.repOffset, "Offset", -20, 20, "%.2f", 1, 0.02f);
        keyedPair(clip, shape.repPosX, shape.repPosY, "Position per copy", 1, "%.0f px", 1);
        keyedSlider(clip, shape.repScale, "Scale per copy", 0, 300, "%.0f %%", 100, 0.5f);
        keyedSlider(clip, shape.repRot, "Rotation per copy", 0, 0, "%.1f deg", 1, 0.5f);
        keyedSlider(clip, shape.repStartOp, "Start opacity", 0, 100, "%.0f %%", 100, 0);
        keyedSlider(clip, shape.repEndOp, "End opacity", 0, 100, "%.0f %%", 100, 0);
        graphicsCheckbox(clip, "Later copies on top", shape.repAbove);
        ImGui::PopID();
    }

    ImGui::SeparatorText("Shape transform");
    GfxTransform& xf = shape.xf;
    // "Rotation" also appears in the polygon and star geometry, so these fields need an id scope
    // of their own.
    ImGui::PushID("shapexf");
    keyedPair(clip, xf.anchorX, xf.anchorY, "Anchor point", 1, "%.0f px", 1);
    // This is the offset that Add and Duplicate write to: a third shape starts with 80 px here,
    // while the Position under Geometry is a separate value.
    keyedPair(clip, xf.posX, xf.posY, "Position offset", 1, "%.0f px", 1);
    keyedPair(clip, xf.scaleX, xf.scaleY, "Scale", 0.5f, "%.0f %%", 100);
    keyedSlider(clip, xf.rotation, "Rotation", 0, 0, "%.1f deg", 1, 0.5f);
    keyedSlider(clip, xf.skew, "Skew", -80, 80, "%.1f deg", 1, 0.2f);
    keyedSlider(clip, xf.skewAxis, "Skew axis", -180, 180, "%.1f deg", 1, 0.5f);
    keyedSlider(clip, xf.opacity, "Opacity", 0, 100, "%.0f %%", 100, 0);
    ImGui::PopID();
}
