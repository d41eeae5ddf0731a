// Where a transition may stand and which frames it covers: at a cut (a ends
// where b starts, on any two tracks) or where two clips overlap on different
// tracks. The list is repaired after every edit that moves clips.
#include <algorithm>
#include <unordered_map>

#include "timeline/timeline.h"

namespace {

bool eligible(const Clip& c) { return !c.audio && !c.caption && !c.adjustment && c.gfx->kind != kGraphicsNull; }

// The longest a transition on the cut between a and b may be.
int64_t cutLimit(const Clip& a, const Clip& b) {
    const int64_t shorter = b.length < a.length ? b.length : a.length;
    return std::max<int64_t>(2, shorter);
}

// The span of a transition of this duration between clips a on track ta and
// b on track tb, the one rule of where transitions stand.
bool spanBetween(const Clip* a, int32_t ta, const Clip* b, int32_t tb, int64_t duration, int64_t& from,
                 int64_t& to) {
    if (!a || !b || a == b || !eligible(*a) || !eligible(*b)) return false;
    if (a->end() == b->start) {
        from = b->start - duration / 2;
        to = from + duration;
        return true;
    }
    if (ta != tb && a->start < b->start && b->start < a->end() && a->end() < b->end() && a->end() - b->start >= 2) {
        from = b->start;
        to = a->end();
        return true;
    }
    return false;
}

struct Located {
    const Clip* clip = nullptr;
    int32_t track = -1;
};

} // namespace

bool Timeline::transitionSpan(const Transition& t, int64_t& from, int64_t& to, int32_t* trackA,
                              int32_t* trackB) const {
    int32_t ta = -1, tb = -1;
    const Clip* a = findClip(t.a, &ta);
    const Clip* b = findClip(t.b, &tb);
    if (!a || !b || a == b || !eligible(*a) || !eligible(*b)) return false;
    if (trackA) *trackA = ta;
    if (trackB) *trackB = tb;
    return spanBetween(a, ta, b, tb, t.duration, from, to);
}

bool Timeline::canTransition(int32_t a, int32_t b) const {
    Transition probe;
    probe.a = a;
    probe.b = b;
    int64_t from = 0, to = 0;
    return transitionSpan(probe, from, to);
}

int32_t Timeline::addTransition(int32_t a, int32_t b, int32_t type, int64_t frames) {
    if (!canTransition(a, b)) return 0;
    for (Transition& t : transitions)
        if (t.a == a && t.b == b) {
            t.type = type;
            return t.id;
        }
    Transition t;
    t.id = takeId();
    t.a = a;
    t.b = b;
    t.type = type;
    t.duration = std::clamp<int64_t>(frames, 2, cutLimit(*findClip(a), *findClip(b)));
    const int32_t id = t.id;
    transitions.push_back(t);
    fixTransitions();
    return id;
}

void Timeline::fixTransitions() {
    if (transitions.empty()) return;
    // One walk over the clips instead of a search per transition; the first
    // clip with an id wins, as findClip has it.
    std::unordered_map<int32_t, Located> byId;
    size_t clipCount = 0;
    for (const Track& t : tracks) clipCount += t.clips.size();
    byId.reserve(clipCount);
    for (size_t ti = 0; ti < tracks.size(); ++ti)
        for (const Clip& c : tracks[ti].clips) byId.emplace(c.id, Located{&c, static_cast<int32_t>(ti)});
    auto locate = [&](int32_t id) {
        auto it = byId.find(id);
        return it == byId.end() ? Located{} : it->second;
    };
    std::erase_if(transitions, [&](const Transition& t) {
        const Located a = locate(t.a), b = locate(t.b);
        int64_t from = 0, to = 0;
        return !spanBetween(a.clip, a.track, b.clip, b.track, t.duration, from, to);
    });
    for (Transition& t : transitions) {
        const Clip& a = *locate(t.a).clip;
        const Clip& b = *locate(t.b).clip;
        if (a.end() == b.start) t.duration = std::clamp<int64_t>(t.duration, 2, cutLimit(a, b));
        else t.duration = a.end() - b.start;
    }
}

void Timeline::removeTransition(int32_t id) {
    std::erase_if(transitions, [&](const Transition& t) { return t.id == id; });
}

Transition* Timeline::findTransition(int32_t id) {
    for (Transition& t : transitions)
        if (t.id == id) return &t;
    return nullptr;
}
