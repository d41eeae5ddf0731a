// The text an App frame showed: every string the interface library rendered
// in visible windows (captions, value texts, combo previews, tooltips), read
// from the item log's text capture.
#pragma once

#include <string>

#include "app/ui_item_log.h"

namespace ui_test {

class FrameText {
public:
    FrameText() { ui_log::captureText(true); }
    ~FrameText() { ui_log::captureText(false); }
    FrameText(const FrameText&) = delete;
    FrameText& operator=(const FrameText&) = delete;

    const std::string& text() const { return ui_log::lastFrameText(); }
    bool shows(const std::string& part) const { return text().find(part) != std::string::npos; }
};

}  // namespace ui_test
