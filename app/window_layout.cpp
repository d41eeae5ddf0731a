/*
 * Splits the work area into a sidebar of fixed width and a right column, where the preview gets
 * the height that scopes and timeline leave.
 */
#include "app/window_layout.h"

#include <cmath>

WindowLayout computeWindowLayout(const LayoutInputs& in) {
    WindowLayout l;
    l.workLeft = in.workX;
    l.workTop = in.workY + in.menuBarHeight;
    l.workWidth = in.workWidth;
    l.workHeight = in.workHeight - in.menuBarHeight;
    l.controlsWidth = 300;
    if (!in.showDockedScopes) l.scopeStripHeight = 0;
    else if (in.scopesCollapsed) l.scopeStripHeight = 36;
    else l.scopeStripHeight = std::floor((in.videoMode ? 0.22f : 0.30f) * l.workHeight);
    l.timelineHeight = in.videoMode ? std::floor(0.34f * l.workHeight) : 0;
    // Taking the remainder lets the preview absorb what rounding down cut off, so the three
    // heights fill the column: 1010 in video mode gives scopes 222, timeline 343, preview 445.
    l.previewHeight = l.workHeight - l.scopeStripHeight - l.timelineHeight;

    const float rightX = l.workLeft + l.controlsWidth;
    const float rightWidth = l.workWidth - l.controlsWidth;
    l.controls = {l.workLeft, l.workTop, l.controlsWidth, l.workHeight};
    l.preview = {rightX, l.workTop, rightWidth, l.previewHeight};
    l.timeline = {rightX, l.workTop + l.previewHeight, rightWidth, l.timelineHeight};
    l.scopes = {rightX, l.workTop + l.previewHeight + l.timelineHeight, rightWidth, l.scopeStripHeight};
    return l;
}
