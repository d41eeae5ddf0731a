// Layers of every kind for the scripting tests, built in memory.
#pragma once

#include <string>
#include <vector>

#include "graphics/factories.h"
#include "timeline/timeline.h"

namespace script_test {

inline Clip textLayer(const std::string& name, float fontSize = 40.0f) {
    Clip c;
    c.name = name;
    c.length = 100;
    c.gfx = makeTextGraphics(1920, 1080, "Hello", false);
    c.gfx.write().text.style.size = fontSize;
    return c;
}

inline Clip shapeLayer(const std::string& name, int shapes) {
    Clip c;
    c.name = name;
    c.length = 100;
    c.gfx = makeShapeGraphics(1920, 1080, kShapeRectangle);
    c.gfx.write().shapes.resize(static_cast<size_t>(shapes), c.gfx->shapes.front());
    return c;
}

inline Clip nullLayer(const std::string& name) {
    Clip c = shapeLayer(name, 0);
    c.gfx.write().kind = kGraphicsNull;
    return c;
}

inline Clip videoLayer(const std::string& name) {
    Clip c;
    c.name = name;
    c.path = "/media/" + name + ".mp4";
    c.length = 100;
    c.srcDuration = 4.0;
    return c;
}

// A 1920 x 1080, 25 fps timeline with each clip at its own start on a track
// of its own (ids handed out by the timeline).
inline Timeline timelineWith(const std::vector<Clip>& clips) {
    Timeline t;
    for (const Clip& c : clips) {
        const int32_t track = t.addTrack("T", c.trackKind());
        t.addClip(track, c, c.start);
    }
    return t;
}

inline Clip* clipNamed(Timeline& t, const std::string& name) {
    for (Track& track : t.tracks)
        for (Clip& c : track.clips)
            if (c.name == name) return &c;
    return nullptr;
}

}  // namespace script_test
