// The walks over every animated value of the motion-graphics records: each
// calls visitor(key, track) once per KeyTrack, in a fixed order, with the
// property key that project files and scripts use ("fill.r", "anim0.sel1.start",
// "stroke.paint.c0.r", ...). The order and the keys are part of the file
// format. A const record gives const tracks. Path tracks are never visited.
// forEachAnimatedTrack makes the same walk for a caller that needs the tracks
// alone, without building a key.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

#include "graphics/graphics_records.h"

namespace walk_detail {

// Strips const and then asks for the exact type, so one template serves both a record and a const
// record. The walks below share one name, and this constraint picks the walk for each record type.
template <typename R, typename T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// A visitor of the tracks alone: the walks build no keys for it, which makes
// a walk over every track of a layer of many items cheap enough to run each
// frame.
template <typename F>
struct TracksOnly {
    // A reference, not a copy: copies of TracksOnly made on the way down all reach the same
    // callable, so state it gathers is kept. The callable must outlive the walk.
    F& fn;
};

template <typename V>
inline constexpr bool isTracksOnly = false;
template <typename F>
inline constexpr bool isTracksOnly<TracksOnly<F>> = true;

template <typename V, typename T>
void leaf(V& visit, const char* key, T& track) {
    // The branch not taken is never instantiated, so a TracksOnly needs no call operator and an
    // ordinary visitor needs no fn member. The std::string key is built in the second branch
    // alone.
    if constexpr (isTracksOnly<std::remove_cvref_t<V>>) visit.fn(track);
    else visit(std::string(key), track);
}

// Calls visit with prefix + key, so nested records and list elements put
// their place in front of their own keys.
template <typename P, typename V>
auto prefixed(P&& prefix, V& visit) {
    if constexpr (isTracksOnly<std::remove_cvref_t<V>>) {
        // Returned by value, which copies just the reference inside it; the prefix is dropped, as
        // no key will be joined to it.
        return visit;
    } else {
        // Owns its prefix, since what it was given may be a temporary, but holds visit by
        // reference, so it must not outlive the walk that made it. Wrappers nest from the inside
        // out: "c0.r" becomes "paint.c0.r" in the inner one and "stroke.paint.c0.r" in the outer
        // one.
        return [prefix = std::string(std::forward<P>(prefix)), &visit](const std::string& key, auto& track) {
            visit(prefix + key, track);
        };
    }
}

// C is left open so that const and non-const colours both fit. The two branches must keep the same
// r, g, b, a order, or a walk with keys and a walk without would no longer match track for track.
template <typename C, typename V>
void colour(const char* name, C& c, V& visit) {
    if constexpr (isTracksOnly<std::remove_cvref_t<V>>) {
        visit.fn(c.r);
        visit.fn(c.g);
        visit.fn(c.b);
        visit.fn(c.a);
    } else {
        const std::string base(name);
        visit(base + ".r", c.r);
        visit(base + ".g", c.g);
        visit(base + ".b", c.b);
        visit(base + ".a", c.a);
    }
}

}  // namespace walk_detail

// Visits 13 tracks whatever the selector's type, so the wiggle tracks of a Range selector are
// walked too. Plain fields such as mode, shape and seed are not tracks and get no key here.
template <walk_detail::RecordOf<TextSelector> R, typename V>
void forEachAnimatedProperty(R& s, V&& visit) {
    walk_detail::leaf(visit, "start", s.start);
    walk_detail::leaf(visit, "end", s.end);
    walk_detail::leaf(visit, "offset", s.offset);
    walk_detail::leaf(visit, "amount", s.amount);
    walk_detail::leaf(visit, "smoothness", s.smoothness);
    walk_detail::leaf(visit, "easeHigh", s.easeHigh);
    walk_detail::leaf(visit, "easeLow", s.easeLow);
    walk_detail::leaf(visit, "maxAmount", s.maxAmount);
    walk_detail::leaf(visit, "minAmount", s.minAmount);
    walk_detail::leaf(visit, "wigglesPerSec", s.wigglesPerSec);
    walk_detail::leaf(visit, "correlation", s.correlation);
    walk_detail::leaf(visit, "temporalPhase", s.temporalPhase);
    walk_detail::leaf(visit, "spatialPhase", s.spatialPhase);
}

// Neither on nor props is looked at: the tracks of a switched-off group are still visited, so keys
// do not come and go as groups are toggled. An animator gives 31 tracks of its own and 13 for each
// selector, so 57 with two selectors.
template <walk_detail::RecordOf<TextAnimator> R, typename V>
void forEachAnimatedProperty(R& an, V&& visit) {
    walk_detail::leaf(visit, "anchorX", an.anchorX);
    walk_detail::leaf(visit, "anchorY", an.anchorY);
    walk_detail::leaf(visit, "posX", an.posX);
    walk_detail::leaf(visit, "posY", an.posY);
    walk_detail::leaf(visit, "scaleX", an.scaleX);
    walk_detail::leaf(visit, "scaleY", an.scaleY);
    walk_detail::leaf(visit, "skew", an.skew);
    walk_detail::leaf(visit, "skewAxis", an.skewAxis);
    walk_detail::leaf(visit, "rotation", an.rotation);
    walk_detail::leaf(visit, "rotX", an.rotX);
    walk_detail::leaf(visit, "rotY", an.rotY);
    walk_detail::leaf(visit, "opacity", an.opacity);
    walk_detail::colour("fill", an.fill, visit);
    walk_detail::leaf(visit, "fillHue", an.fillHue);
    walk_detail::leaf(visit, "fillSat", an.fillSat);
    walk_detail::leaf(visit, "fillBright", an.fillBright);
    walk_detail::leaf(visit, "fillOpacity", an.fillOpacity);
    walk_detail::colour("stroke", an.stroke, visit);
    walk_detail::leaf(visit, "strokeWidth", an.strokeWidth);
    walk_detail::leaf(visit, "strokeOpacity", an.strokeOpacity);
    walk_detail::leaf(visit, "tracking", an.tracking);
    walk_detail::leaf(visit, "lineSpacing", an.lineSpacing);
    walk_detail::leaf(visit, "lineAnchor", an.lineAnchor);
    walk_detail::leaf(visit, "charOffset", an.charOffset);
    walk_detail::leaf(visit, "blur", an.blur);
    // The index is the place in the vector, so removing or moving a selector renames the keys of
    // those after it: without sel0, the old "sel1.start" is "sel0.start". An empty list adds
    // nothing.
    for (size_t i = 0; i < an.selectors.size(); ++i)
        forEachAnimatedProperty(an.selectors[i], walk_detail::prefixed("sel" + std::to_string(i) + ".", visit));
}

template <walk_detail::RecordOf<TextHighlight> R, typename V>
void forEachAnimatedProperty(R& h, V&& visit) {
    // The key is spelt "color", unlike the helper's name; it is part of the file format and must
    // not follow a rename in the code.
    walk_detail::colour("color", h.color, visit);
    walk_detail::leaf(visit, "opacity", h.opacity);
    walk_detail::leaf(visit, "expandTop", h.expandTop);
    walk_detail::leaf(visit, "expandBottom", h.expandBottom);
    walk_detail::leaf(visit, "padX", h.padX);
    walk_detail::leaf(visit, "radius", h.radius);
    walk_detail::leaf(visit, "skew", h.skew);
    walk_detail::leaf(visit, "offsetY", h.offsetY);
    walk_detail::leaf(visit, "progress", h.progress);
    walk_detail::leaf(visit, "stagger", h.stagger);
}

// Sixteen tracks of the text itself come first, then those of its lists. The box size is visited
// in each box mode, as boxMode is not looked at.
template <walk_detail::RecordOf<GfxText> R, typename V>
void forEachAnimatedProperty(R& t, V&& visit) {
    walk_detail::leaf(visit, "boxW", t.boxW);
    walk_detail::leaf(visit, "boxH", t.boxH);
    walk_detail::leaf(visit, "groupAlignX", t.groupAlignX);
    walk_detail::leaf(visit, "groupAlignY", t.groupAlignY);
    walk_detail::leaf(visit, "sizeScale", t.sizeScale);
    walk_detail::leaf(visit, "tracking", t.tracking);
    walk_detail::leaf(visit, "lineSpacingAdd", t.lineSpacingAdd);
    walk_detail::colour("fill", t.fill, visit);
    walk_detail::colour("stroke", t.stroke, visit);
    walk_detail::leaf(visit, "strokeWidth", t.strokeWidth);
    for (size_t i = 0; i < t.animators.size(); ++i)
        forEachAnimatedProperty(t.animators[i], walk_detail::prefixed("anim" + std::to_string(i) + ".", visit));
    // Comes after all animators, so adding an animator moves these tracks later in the walk but
    // leaves their keys as they were.
    for (size_t i = 0; i < t.highlights.size(); ++i)
        forEachAnimatedProperty(t.highlights[i], walk_detail::prefixed("hl" + std::to_string(i) + ".", visit));
}

template <walk_detail::RecordOf<GfxPaint> R, typename V>
void forEachAnimatedProperty(R& p, V&& visit) {
    walk_detail::colour("c0", p.c0, visit);
    walk_detail::colour("c1", p.c1, visit);
    walk_detail::leaf(visit, "opacity", p.opacity);
    walk_detail::leaf(visit, "gx0", p.gx0);
    walk_detail::leaf(visit, "gy0", p.gy0);
    walk_detail::leaf(visit, "gx1", p.gx1);
    walk_detail::leaf(visit, "gy1", p.gy1);
    walk_detail::leaf(visit, "midpoint", p.midpoint);
}

template <walk_detail::RecordOf<GfxStroke> R, typename V>
void forEachAnimatedProperty(R& s, V&& visit) {
    // The prefix keeps the paint's opacity at "paint.opacity", apart from the stroke's own keys,
    // and the paint's 14 tracks come before the stroke's four.
    forEachAnimatedProperty(s.paint, walk_detail::prefixed("paint.", visit));
    walk_detail::leaf(visit, "width", s.width);
    walk_detail::leaf(visit, "dash", s.dash);
    walk_detail::leaf(visit, "gap", s.gap);
    walk_detail::leaf(visit, "dashOffset", s.dashOffset);
}

// Rotation comes before skew here but after it in the TextAnimator walk, so the two cannot share
// one helper without changing an order.
template <walk_detail::RecordOf<GfxTransform> R, typename V>
void forEachAnimatedProperty(R& x, V&& visit) {
    walk_detail::leaf(visit, "anchorX", x.anchorX);
    walk_detail::leaf(visit, "anchorY", x.anchorY);
    walk_detail::leaf(visit, "posX", x.posX);
    walk_detail::leaf(visit, "posY", x.posY);
    walk_detail::leaf(visit, "scaleX", x.scaleX);
    walk_detail::leaf(visit, "scaleY", x.scaleY);
    walk_detail::leaf(visit, "rotation", x.rotation);
    walk_detail::leaf(visit, "skew", x.skew);
    walk_detail::leaf(visit, "skewAxis", x.skewAxis);
    walk_detail::leaf(visit, "opacity", x.opacity);
}

// A shape gives 70 tracks: 11 of its geometry, 14 of the fill, 18 of the stroke, 17 from trimStart
// to repEndOp, and 10 of its transform. No field of the shape is tested, so the count is fixed.
template <walk_detail::RecordOf<GfxShape> R, typename V>
void forEachAnimatedProperty(R& s, V&& visit) {
    walk_detail::leaf(visit, "posX", s.posX);
    walk_detail::leaf(visit, "posY", s.posY);
    walk_detail::leaf(visit, "width", s.width);
    walk_detail::leaf(visit, "height", s.height);
    walk_detail::leaf(visit, "roundness", s.roundness);
    walk_detail::leaf(visit, "points", s.points);
    walk_detail::leaf(visit, "outerRadius", s.outerRadius);
    walk_detail::leaf(visit, "innerRadius", s.innerRadius);
    walk_detail::leaf(visit, "outerRound", s.outerRound);
    walk_detail::leaf(visit, "innerRound", s.innerRound);
    walk_detail::leaf(visit, "starRotation", s.starRotation);
    forEachAnimatedProperty(s.fill, walk_detail::prefixed("fill.", visit));
    forEachAnimatedProperty(s.stroke, walk_detail::prefixed("stroke.", visit));
    walk_detail::leaf(visit, "trimStart", s.trimStart);
    walk_detail::leaf(visit, "trimEnd", s.trimEnd);
    walk_detail::leaf(visit, "trimOffset", s.trimOffset);
    walk_detail::leaf(visit, "cornerRadius", s.cornerRadius);
    walk_detail::leaf(visit, "wigSize", s.wigSize);
    walk_detail::leaf(visit, "wigDetail", s.wigDetail);
    walk_detail::leaf(visit, "wigSpeed", s.wigSpeed);
    walk_detail::leaf(visit, "zigSize", s.zigSize);
    walk_detail::leaf(visit, "zigRidges", s.zigRidges);
    walk_detail::leaf(visit, "copies", s.copies);
    walk_detail::leaf(visit, "repOffset", s.repOffset);
    walk_detail::leaf(visit, "repPosX", s.repPosX);
    walk_detail::leaf(visit, "repPosY", s.repPosY);
    walk_detail::leaf(visit, "repScale", s.repScale);
    walk_detail::leaf(visit, "repRot", s.repRot);
    walk_detail::leaf(visit, "repStartOp", s.repStartOp);
    walk_detail::leaf(visit, "repEndOp", s.repEndOp);
    // Without the prefix the transform's posX and posY would collide with the shape's own keys of
    // the same names.
    forEachAnimatedProperty(s.xf, walk_detail::prefixed("xf.", visit));
}

template <walk_detail::RecordOf<GfxEffects> R, typename V>
void forEachAnimatedProperty(R& e, V&& visit) {
    // The key is "shadow", not the field name shadowColor, so it gives "shadow.r"; glowColor is
    // shortened to "glow" in the same way.
    walk_detail::colour("shadow", e.shadowColor, visit);
    walk_detail::leaf(visit, "shadowOpacity", e.shadowOpacity);
    walk_detail::leaf(visit, "shadowAngle", e.shadowAngle);
    walk_detail::leaf(visit, "shadowDistance", e.shadowDistance);
    walk_detail::leaf(visit, "shadowSoftness", e.shadowSoftness);
    walk_detail::colour("glow", e.glowColor, visit);
    walk_detail::leaf(visit, "glowRadius", e.glowRadius);
    walk_detail::leaf(visit, "glowIntensity", e.glowIntensity);
    walk_detail::leaf(visit, "wigFreq", e.wigFreq);
    walk_detail::leaf(visit, "wigPos", e.wigPos);
    walk_detail::leaf(visit, "wigRot", e.wigRot);
    walk_detail::leaf(visit, "wigScale", e.wigScale);
}

// Gives 19 bare keys such as "posX"; forEachGraphicsProperty does not reach masks, so a caller
// walking several must add a prefix to tell them apart.
template <walk_detail::RecordOf<ClipMask> R, typename V>
void forEachAnimatedProperty(R& m, V&& visit) {
    walk_detail::leaf(visit, "posX", m.posX);
    walk_detail::leaf(visit, "posY", m.posY);
    walk_detail::leaf(visit, "width", m.width);
    walk_detail::leaf(visit, "height", m.height);
    walk_detail::leaf(visit, "roundness", m.roundness);
    walk_detail::leaf(visit, "rotation", m.rotation);
    walk_detail::leaf(visit, "points", m.points);
    walk_detail::leaf(visit, "outerRadius", m.outerRadius);
    walk_detail::leaf(visit, "innerRadius", m.innerRadius);
    walk_detail::leaf(visit, "feather", m.feather);
    walk_detail::leaf(visit, "opacity", m.opacity);
    walk_detail::leaf(visit, "expansion", m.expansion);
    walk_detail::leaf(visit, "gx0", m.gx0);
    walk_detail::leaf(visit, "gy0", m.gy0);
    walk_detail::leaf(visit, "gx1", m.gx1);
    walk_detail::leaf(visit, "gy1", m.gy1);
    walk_detail::leaf(visit, "startOpacity", m.startOpacity);
    walk_detail::leaf(visit, "endOpacity", m.endOpacity);
    walk_detail::leaf(visit, "midpoint", m.midpoint);
}

// Every animated value of a graphics layer at clip level: "xf.", then "text."
// (text layers only), each "shape<i>.", then "fx.". A clip's masks follow
// as "mask<i>." where the caller takes them in.
template <walk_detail::RecordOf<Graphics> R, typename V>
void forEachGraphicsProperty(R& g, V&& visit) {
    forEachAnimatedProperty(g.xf, walk_detail::prefixed("xf.", visit));
    // Apart from list lengths, the one test of a record's value in these walks: on another kind of
    // layer the text record is skipped, so the number of tracks changes with the kind. A text
    // layer with no shapes, animators or highlights gives 10 + 16 + 18 = 44 tracks.
    if (g.kind == kGraphicsText) forEachAnimatedProperty(g.text, walk_detail::prefixed("text.", visit));
    for (size_t i = 0; i < g.shapes.size(); ++i)
        forEachAnimatedProperty(g.shapes[i], walk_detail::prefixed("shape" + std::to_string(i) + ".", visit));
    forEachAnimatedProperty(g.fx, walk_detail::prefixed("fx.", visit));
}

// The same walk as forEachAnimatedProperty, calling fn(track) without the
// keys: same tracks, same order.
template <typename R, typename F>
void forEachAnimatedTrack(R& record, F&& fn) {
    // fn is a named parameter, so the reference TracksOnly takes to it holds until the walk
    // returns. remove_reference_t drops the reference that F carries for an lvalue callable but
    // keeps const, so a const callable fits too.
    forEachAnimatedProperty(record, walk_detail::TracksOnly<std::remove_reference_t<F>>{fn});
}
