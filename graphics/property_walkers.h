// The walks over every animated value of the motion-graphics records: each
// calls visitor(key, track) once per KeyTrack, in a fixed order, with the
// property key that project files and scripts use ("fill.r", "anim0.sel1.start",
// "stroke.paint.c0.r", ...). The order and the keys are part of the file
// format. A const record gives const tracks. Path tracks are never visited.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>

#include "graphics/graphics_records.h"

namespace walk_detail {

template <typename R, typename T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// Calls visit with prefix + key, so nested records and list elements put
// their place in front of their own keys.
template <typename V>
auto prefixed(std::string prefix, V& visit) {
    return [prefix = std::move(prefix), &visit](const std::string& key, auto& track) {
        visit(prefix + key, track);
    };
}

template <typename C, typename V>
void colour(const std::string& name, C& c, V& visit) {
    visit(name + ".r", c.r);
    visit(name + ".g", c.g);
    visit(name + ".b", c.b);
    visit(name + ".a", c.a);
}

}  // namespace walk_detail

template <walk_detail::RecordOf<TextSelector> R, typename V>
void forEachAnimatedProperty(R& s, V&& visit) {
    visit(std::string("start"), s.start);
    visit(std::string("end"), s.end);
    visit(std::string("offset"), s.offset);
    visit(std::string("amount"), s.amount);
    visit(std::string("smoothness"), s.smoothness);
    visit(std::string("easeHigh"), s.easeHigh);
    visit(std::string("easeLow"), s.easeLow);
    visit(std::string("maxAmount"), s.maxAmount);
    visit(std::string("minAmount"), s.minAmount);
    visit(std::string("wigglesPerSec"), s.wigglesPerSec);
    visit(std::string("correlation"), s.correlation);
    visit(std::string("temporalPhase"), s.temporalPhase);
    visit(std::string("spatialPhase"), s.spatialPhase);
}

template <walk_detail::RecordOf<TextAnimator> R, typename V>
void forEachAnimatedProperty(R& an, V&& visit) {
    visit(std::string("anchorX"), an.anchorX);
    visit(std::string("anchorY"), an.anchorY);
    visit(std::string("posX"), an.posX);
    visit(std::string("posY"), an.posY);
    visit(std::string("scaleX"), an.scaleX);
    visit(std::string("scaleY"), an.scaleY);
    visit(std::string("skew"), an.skew);
    visit(std::string("skewAxis"), an.skewAxis);
    visit(std::string("rotation"), an.rotation);
    visit(std::string("rotX"), an.rotX);
    visit(std::string("rotY"), an.rotY);
    visit(std::string("opacity"), an.opacity);
    walk_detail::colour("fill", an.fill, visit);
    visit(std::string("fillHue"), an.fillHue);
    visit(std::string("fillSat"), an.fillSat);
    visit(std::string("fillBright"), an.fillBright);
    visit(std::string("fillOpacity"), an.fillOpacity);
    walk_detail::colour("stroke", an.stroke, visit);
    visit(std::string("strokeWidth"), an.strokeWidth);
    visit(std::string("strokeOpacity"), an.strokeOpacity);
    visit(std::string("tracking"), an.tracking);
    visit(std::string("lineSpacing"), an.lineSpacing);
    visit(std::string("lineAnchor"), an.lineAnchor);
    visit(std::string("charOffset"), an.charOffset);
    visit(std::string("blur"), an.blur);
    for (size_t i = 0; i < an.selectors.size(); ++i)
        forEachAnimatedProperty(an.selectors[i], walk_detail::prefixed("sel" + std::to_string(i) + ".", visit));
}

template <walk_detail::RecordOf<TextHighlight> R, typename V>
void forEachAnimatedProperty(R& h, V&& visit) {
    walk_detail::colour("color", h.color, visit);
    visit(std::string("opacity"), h.opacity);
    visit(std::string("expandTop"), h.expandTop);
    visit(std::string("expandBottom"), h.expandBottom);
    visit(std::string("padX"), h.padX);
    visit(std::string("radius"), h.radius);
    visit(std::string("skew"), h.skew);
    visit(std::string("offsetY"), h.offsetY);
    visit(std::string("progress"), h.progress);
    visit(std::string("stagger"), h.stagger);
}

template <walk_detail::RecordOf<GfxText> R, typename V>
void forEachAnimatedProperty(R& t, V&& visit) {
    visit(std::string("boxW"), t.boxW);
    visit(std::string("boxH"), t.boxH);
    visit(std::string("groupAlignX"), t.groupAlignX);
    visit(std::string("groupAlignY"), t.groupAlignY);
    visit(std::string("sizeScale"), t.sizeScale);
    visit(std::string("tracking"), t.tracking);
    visit(std::string("lineSpacingAdd"), t.lineSpacingAdd);
    walk_detail::colour("fill", t.fill, visit);
    walk_detail::colour("stroke", t.stroke, visit);
    visit(std::string("strokeWidth"), t.strokeWidth);
    for (size_t i = 0; i < t.animators.size(); ++i)
        forEachAnimatedProperty(t.animators[i], walk_detail::prefixed("anim" + std::to_string(i) + ".", visit));
    for (size_t i = 0; i < t.highlights.size(); ++i)
        forEachAnimatedProperty(t.highlights[i], walk_detail::prefixed("hl" + std::to_string(i) + ".", visit));
}

template <walk_detail::RecordOf<GfxPaint> R, typename V>
void forEachAnimatedProperty(R& p, V&& visit) {
    walk_detail::colour("c0", p.c0, visit);
    walk_detail::colour("c1", p.c1, visit);
    visit(std::string("opacity"), p.opacity);
    visit(std::string("gx0"), p.gx0);
    visit(std::string("gy0"), p.gy0);
    visit(std::string("gx1"), p.gx1);
    visit(std::string("gy1"), p.gy1);
    visit(std::string("midpoint"), p.midpoint);
}

template <walk_detail::RecordOf<GfxStroke> R, typename V>
void forEachAnimatedProperty(R& s, V&& visit) {
    forEachAnimatedProperty(s.paint, walk_detail::prefixed("paint.", visit));
    visit(std::string("width"), s.width);
    visit(std::string("dash"), s.dash);
    visit(std::string("gap"), s.gap);
    visit(std::string("dashOffset"), s.dashOffset);
}

template <walk_detail::RecordOf<GfxTransform> R, typename V>
void forEachAnimatedProperty(R& x, V&& visit) {
    visit(std::string("anchorX"), x.anchorX);
    visit(std::string("anchorY"), x.anchorY);
    visit(std::string("posX"), x.posX);
    visit(std::string("posY"), x.posY);
    visit(std::string("scaleX"), x.scaleX);
    visit(std::string("scaleY"), x.scaleY);
    visit(std::string("rotation"), x.rotation);
    visit(std::string("skew"), x.skew);
    visit(std::string("skewAxis"), x.skewAxis);
    visit(std::string("opacity"), x.opacity);
}

template <walk_detail::RecordOf<GfxShape> R, typename V>
void forEachAnimatedProperty(R& s, V&& visit) {
    visit(std::string("posX"), s.posX);
    visit(std::string("posY"), s.posY);
    visit(std::string("width"), s.width);
    visit(std::string("height"), s.height);
    visit(std::string("roundness"), s.roundness);
    visit(std::string("points"), s.points);
    visit(std::string("outerRadius"), s.outerRadius);
    visit(std::string("innerRadius"), s.innerRadius);
    visit(std::string("outerRound"), s.outerRound);
    visit(std::string("innerRound"), s.innerRound);
    visit(std::string("starRotation"), s.starRotation);
    forEachAnimatedProperty(s.fill, walk_detail::prefixed("fill.", visit));
    forEachAnimatedProperty(s.stroke, walk_detail::prefixed("stroke.", visit));
    visit(std::string("trimStart"), s.trimStart);
    visit(std::string("trimEnd"), s.trimEnd);
    visit(std::string("trimOffset"), s.trimOffset);
    visit(std::string("cornerRadius"), s.cornerRadius);
    visit(std::string("wigSize"), s.wigSize);
    visit(std::string("wigDetail"), s.wigDetail);
    visit(std::string("wigSpeed"), s.wigSpeed);
    visit(std::string("zigSize"), s.zigSize);
    visit(std::string("zigRidges"), s.zigRidges);
    visit(std::string("copies"), s.copies);
    visit(std::string("repOffset"), s.repOffset);
    visit(std::string("repPosX"), s.repPosX);
    visit(std::string("repPosY"), s.repPosY);
    visit(std::string("repScale"), s.repScale);
    visit(std::string("repRot"), s.repRot);
    visit(std::string("repStartOp"), s.repStartOp);
    visit(std::string("repEndOp"), s.repEndOp);
    forEachAnimatedProperty(s.xf, walk_detail::prefixed("xf.", visit));
}

template <walk_detail::RecordOf<GfxEffects> R, typename V>
void forEachAnimatedProperty(R& e, V&& visit) {
    walk_detail::colour("shadow", e.shadowColor, visit);
    visit(std::string("shadowOpacity"), e.shadowOpacity);
    visit(std::string("shadowAngle"), e.shadowAngle);
    visit(std::string("shadowDistance"), e.shadowDistance);
    visit(std::string("shadowSoftness"), e.shadowSoftness);
    walk_detail::colour("glow", e.glowColor, visit);
    visit(std::string("glowRadius"), e.glowRadius);
    visit(std::string("glowIntensity"), e.glowIntensity);
    visit(std::string("wigFreq"), e.wigFreq);
    visit(std::string("wigPos"), e.wigPos);
    visit(std::string("wigRot"), e.wigRot);
    visit(std::string("wigScale"), e.wigScale);
}

template <walk_detail::RecordOf<ClipMask> R, typename V>
void forEachAnimatedProperty(R& m, V&& visit) {
    visit(std::string("posX"), m.posX);
    visit(std::string("posY"), m.posY);
    visit(std::string("width"), m.width);
    visit(std::string("height"), m.height);
    visit(std::string("roundness"), m.roundness);
    visit(std::string("rotation"), m.rotation);
    visit(std::string("points"), m.points);
    visit(std::string("outerRadius"), m.outerRadius);
    visit(std::string("innerRadius"), m.innerRadius);
    visit(std::string("feather"), m.feather);
    visit(std::string("opacity"), m.opacity);
    visit(std::string("expansion"), m.expansion);
    visit(std::string("gx0"), m.gx0);
    visit(std::string("gy0"), m.gy0);
    visit(std::string("gx1"), m.gx1);
    visit(std::string("gy1"), m.gy1);
    visit(std::string("startOpacity"), m.startOpacity);
    visit(std::string("endOpacity"), m.endOpacity);
    visit(std::string("midpoint"), m.midpoint);
}

// Every animated value of a graphics layer at clip level: "xf.", then "text."
// (text layers only), each "shape<i>.", then "fx.". A clip's masks follow
// as "mask<i>." where the caller takes them in.
template <walk_detail::RecordOf<Graphics> R, typename V>
void forEachGraphicsProperty(R& g, V&& visit) {
    forEachAnimatedProperty(g.xf, walk_detail::prefixed("xf.", visit));
    if (g.kind == kGraphicsText) forEachAnimatedProperty(g.text, walk_detail::prefixed("text.", visit));
    for (size_t i = 0; i < g.shapes.size(); ++i)
        forEachAnimatedProperty(g.shapes[i], walk_detail::prefixed("shape" + std::to_string(i) + ".", visit));
    forEachAnimatedProperty(g.fx, walk_detail::prefixed("fx.", visit));
}
