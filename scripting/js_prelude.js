// The layer API of composition scripts. Runs once per load, before the
// composition's own script, in the same global scope; the script may replace
// any of these names. The program calls __run once per frame with the frame's
// input (JSON text) and reads back the changed layers as JSON text.

var time = 0, frame = 0, fps = 25, width = 1920, height = 1080, duration = 0, comp = "";
var __layers = [];

// One active layer of the frame, built from its layer JSON element. Its
// values ("x", "opacity", "text", ...) are plain properties a script assigns.
function Layer(d) {
    this.id = d.id;
    this.name = d.name;
    this.type = d.type;
    this.classes = d.classes;
    this.cssId = d.cssId;
    this.index = d.index;
    this.inPoint = d.start;
    this.outPoint = d.end;
    this.localTime = d.local;
    this.__base = d.v || {};
    this.__set = {};
    this.__add = {};
    var keys = Object.keys(this.__base);
    for (var i = 0; i < keys.length; i++) this[keys[i]] = this.__base[keys[i]];
}
Layer.prototype.set = function (p, v) {
    this.__set[p] = v;
    return this;
};
Layer.prototype.add = function (p, v) {
    var before = Object.prototype.hasOwnProperty.call(this.__add, p) ? this.__add[p] : 0;
    this.__add[p] = before + v;
    return this;
};
Layer.prototype.hasClass = function (c) {
    return (" " + this.classes + " ").indexOf(" " + c + " ") >= 0;
};

// Selectors: "*" or "" for every layer; a leading type word ("text", or
// "layer" for any type); then "#css-id" and ".class" conditions, all of which
// must hold ("text.title").
function __match(l, sel) {
    var s = String(sel).trim();
    if (s === "*" || s === "") return true;
    var typeWord = /^[A-Za-z]+/.exec(s);
    if (typeWord && typeWord[0] !== l.type && typeWord[0] !== "layer") return false;
    var condition = /([#.])([\w-]+)/g;
    var c;
    while ((c = condition.exec(s)) !== null) {
        if (c[1] === "#") {
            if (c[2].toLowerCase() !== l.cssId) return false;
        } else if (!l.hasClass(c[2])) {
            return false;
        }
    }
    return true;
}

function layers(sel) {
    if (sel === undefined || sel === null || sel === "") return __layers.slice();
    return __layers.filter(function (l) { return __match(l, sel); });
}

// A layer by track number, name, selector or CSS id; null when none.
function layer(k) {
    var i;
    if (typeof k === "number") {
        for (i = 0; i < __layers.length; i++) if (__layers[i].index === k) return __layers[i];
        return null;
    }
    for (i = 0; i < __layers.length; i++) if (__layers[i].name === k) return __layers[i];
    for (i = 0; i < __layers.length; i++) if (__match(__layers[i], k)) return __layers[i];
    var id = String(k).toLowerCase();
    for (i = 0; i < __layers.length; i++) if (__layers[i].cssId === id) return __layers[i];
    return null;
}

function clamp(v, a, b) { return Math.min(Math.max(v, a), b); }
function lerp(a, b, t) { return a + (b - a) * t; }

// The clamped fraction of t between t0 and t1 (1 when they are equal).
function __fraction(t, t0, t1) { return t1 === t0 ? 1 : clamp((t - t0) / (t1 - t0), 0, 1); }

function linear(t, t0, t1, v0, v1) {
    if (t1 === t0) return t >= t1 ? v1 : v0;
    return lerp(v0, v1, clamp((t - t0) / (t1 - t0), 0, 1));
}
function ease(t, t0, t1, v0, v1) { var u = __fraction(t, t0, t1); return lerp(v0, v1, u * u * (3 - 2 * u)); }
function easeIn(t, t0, t1, v0, v1) { var u = __fraction(t, t0, t1); return lerp(v0, v1, u * u * u); }
function easeOut(t, t0, t1, v0, v1) {
    var u = __fraction(t, t0, t1);
    return lerp(v0, v1, 1 - (1 - u) * (1 - u) * (1 - u));
}

// Value noise: a smooth curve through pseudo-random values at whole numbers, -1..1.
function __hash(n) {
    var s = Math.sin(127.1 * n + 311.7) * 43758.5453;
    return s - Math.floor(s);
}
function noise(x) {
    var i = Math.floor(x), f = x - i, u = f * f * (3 - 2 * f);
    return lerp(__hash(i), __hash(i + 1), u) * 2 - 1;
}
function wiggle(freq, amp, seed, t) {
    if (t === undefined) t = time;
    if (seed === undefined) seed = 0;
    return noise(t * freq + seed * 17.13) * amp;
}

// Mulberry32: the state starts at the seed plus the step, and every call adds
// the step once more before mixing. Values in 0 <= r < 1.
function seededRandom(seed) {
    var state = ((seed | 0) + 0x6D2B79F5) | 0;
    return function () {
        state = (state + 0x6D2B79F5) | 0;
        var t = Math.imul(state ^ (state >>> 15), state | 1);
        t = (t + Math.imul(t ^ (t >>> 7), t | 61)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

// The same number for every call within a frame: random(), random(max), random(min, max).
function random(a, b) {
    var r = seededRandom(frame * 7919 + 1)();
    if (arguments.length === 0) return r;
    if (arguments.length === 1) return r * a;
    return a + r * (b - a);
}

var Easing = {
    linear: function (t) { return t; },
    inQuad: function (t) { return t * t; },
    outQuad: function (t) { return 1 - (1 - t) * (1 - t); },
    inOutQuad: function (t) { return t < 0.5 ? 2 * t * t : 1 - Math.pow(-2 * t + 2, 2) / 2; },
    inCubic: function (t) { return t * t * t; },
    outCubic: function (t) { return 1 - Math.pow(1 - t, 3); },
    inOutCubic: function (t) { return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2; },
    outBack: function (t) {
        var c1 = 1.70158, c3 = c1 + 1;
        return 1 + c3 * Math.pow(t - 1, 3) + c1 * Math.pow(t - 1, 2);
    },
    outElastic: function (t) {
        if (t === 0) return 0;
        if (t === 1) return 1;
        return Math.pow(2, -10 * t) * Math.sin((10 * t - 0.75) * (2 * Math.PI) / 3) + 1;
    },
    outBounce: function (t) {
        var n = 7.5625, d = 2.75;
        if (t < 1 / d) return n * t * t;
        if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
        if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
        t -= 2.625 / d;
        return n * t * t + 0.984375;
    }
};

// One frame: set the globals and layers, call update(t) and animate(layer, t, i),
// and return what changed: [{id, set: {...}, add: {...}, text?}, ...].
function __run(js) {
    var d = JSON.parse(js);
    time = d.time;
    frame = d.frame;
    fps = d.fps;
    width = d.width;
    height = d.height;
    duration = d.duration;
    comp = d.comp;
    __layers = d.layers.map(function (e) { return new Layer(e); });
    if (typeof update === "function") update(time);
    if (typeof animate === "function") {
        for (var i = 0; i < __layers.length; i++) animate(__layers[i], time, i);
    }
    var out = [];
    for (var j = 0; j < __layers.length; j++) {
        var l = __layers[j];
        var r = { id: l.id, set: {}, add: {} };
        var changed = false;
        var keys = Object.keys(l.__base);
        for (var n = 0; n < keys.length; n++) {
            var k = keys[n];
            if (k === "text") {
                if (typeof l.text === "string" && l.text !== l.__base.text) {
                    r.text = l.text;
                    changed = true;
                }
            } else {
                var v = l[k];
                if (typeof v === "number" && isFinite(v) && v !== l.__base[k]) {
                    r.set[k] = v;
                    changed = true;
                }
            }
        }
        var setKeys = Object.keys(l.__set);
        for (n = 0; n < setKeys.length; n++) {
            r.set[setKeys[n]] = +l.__set[setKeys[n]];
            changed = true;
        }
        var addKeys = Object.keys(l.__add);
        for (n = 0; n < addKeys.length; n++) {
            r.add[addKeys[n]] = +l.__add[addKeys[n]];
            changed = true;
        }
        if (changed) out.push(r);
    }
    return JSON.stringify(out);
}
