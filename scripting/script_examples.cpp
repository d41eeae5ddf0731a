// The example scripts and the reference texts of the three languages.
#include "scripting/script_examples.h"

#include <cstring>

// Holds the built-in example scripts and the help texts for CSS, JavaScript and Python as string
// literals. One table feeds everything about the examples: scriptExamplesOf picks the rows of a
// language and hands out pointers into it, and appendScriptExample adds the source of such a row
// to a script. The help texts stand apart from the table and are chosen by the same short codes,
// "css", "js" and "py".
const std::vector<ScriptExample>& scriptExamples() {
    // Built on the first call and never changed afterwards, which keeps pointers to its rows
    // valid. Each row is a title, a language code and a source, the source being adjacent literals
    // that the compiler joins, so line breaks exist only where "\n" is written and the leading
    // spaces of the Python lines are part of the program. The scripts carry their own edge cases:
    // in the bounce example s = 0 puts the ball on its floor at height * 0.75 with scaleY 0.85,
    // and from s = 1/6 upwards scaleY is back at 1.
    static const std::vector<ScriptExample> examples = {
        {"Fade and rise every text layer", "css",
         "/* every text layer fades in and rises when it starts */\n"
         "text {\n"
         "  animation: rise 0.8s cubic-bezier(.16, 1, .3, 1) both;\n"
         "}\n"
         "@keyframes rise {\n"
         "  from { opacity: 0; transform: translateY(60px) scale(.9); }\n"
         "  to { opacity: 1; transform: none; }\n"
         "}\n"},
        {"Pulse a layer by name", "css",
         "/* a layer called \"Logo\" breathes forever */\n"
         "#logo {\n"
         "  animation: pulse 1.6s ease-in-out infinite alternate;\n"
         "}\n"
         "@keyframes pulse {\n"
         "  to { transform: scale(1.08) rotate(2deg); }\n"
         "}\n"},
        {"Colour cycle (class)", "css",
         "/* layers with the class \"hot\" (Layer > Classes) change colour */\n"
         ".hot {\n"
         "  animation: hue 3s linear infinite;\n"
         "}\n"
         "@keyframes hue {\n"
         "  0%, 100% { color: #ff3b30; fill: #ff3b30; }\n"
         "  33% { color: #ffcc00; fill: #ffcc00; }\n"
         "  66% { color: #34c759; fill: #34c759; }\n"
         "}\n"},
        {"Spin shapes, staggered", "css",
         "shape { animation: spin 4s linear infinite; }\n"
         "shape.slow { animation-duration: 8s; }\n"
         "@keyframes spin { to { transform: rotate(360deg); } }\n"},
        {"Typewriter text", "css",
         "#title {\n"
         "  animation: type 2s steps(4, end) both;\n"
         "}\n"
         "@keyframes type {\n"
         "  0% { content: \"\"; }\n"
         "  25% { content: \"He\"; }\n"
         "  50% { content: \"Hell\"; }\n"
         "  75% { content: \"Hello\"; }\n"
         "  100% { content: \"Hello!\"; }\n"
         "}\n"},
        {"Orbit around the centre", "js",
         "// every shape layer circles the middle of the composition\n"
         "function update(t) {\n"
         "  layers(\"shape\").forEach(function (l, i) {\n"
         "    var a = 1.5 * t + 2 * Math.PI * i / 5;\n"
         "    l.x = width / 2 + 300 * Math.cos(a);\n"
         "    l.y = height / 2 + 300 * Math.sin(a);\n"
         "    l.rotation = a * 180 / Math.PI;\n"
         "  });\n"
         "}\n"},
        {"Wiggle like an expression", "js",
         "// animate(layer, t) runs for every layer\n"
         "function animate(l, t) {\n"
         "  if (!l.hasClass(\"shake\")) return;\n"
         "  l.x += wiggle(3, 25, l.id);\n"
         "  l.y += wiggle(3, 25, l.id + 100);\n"
         "  l.rotation += wiggle(2, 6, l.id + 200);\n"
         "}\n"},
        {"Counter text", "js",
         "// a text layer called \"Counter\" counts from 0 to 1000\n"
         "function update(t) {\n"
         "  var c = layer(\"Counter\");\n"
         "  if (!c) return;\n"
         "  var v = Math.round(easeOut(t, 0, 3, 0, 1000));\n"
         "  c.text = String(v);\n"
         "  c.set(\"text.fill.g\", 0.5 + 0.5 * Math.sin(3 * t));\n"
         "}\n"},
        {"Follow a null (bounce)", "js",
         "// the layer \"Ball\" bounces; layers parented to it follow\n"
         "function update(t) {\n"
         "  var b = layer(\"Ball\");\n"
         "  if (!b) return;\n"
         "  var p = (1.2 * t) % 1;\n"
         "  var s = Math.abs(Math.sin(Math.PI * p));\n"
         "  b.y = height * 0.75 - 400 * s;\n"
         "  b.scaleY = 1 - 0.15 * Math.max(0, 1 - 6 * s);  // squash near the floor\n"
         "}\n"},
        {"Sine wave of layers", "py",
         "# every layer with the class 'wave' moves on a sine wave\n"
         "def update(t):\n"
         "    for i, l in enumerate(layers(\".wave\")):\n"
         "        l.y = height / 2 + 120 * math.sin(2 * t + 0.6 * i)\n"
         "        l.opacity = 0.5 + 0.5 * math.sin(2 * t + 0.6 * i)\n"},
        {"Data driven bars", "py",
         "# shape layers grow to values (e.g. from a CSV you read here)\n"
         "values = [3, 7, 2, 9, 5]\n"
         "\n"
         "\n"
         "def update(t):\n"
         "    for i, l in enumerate(layers(\"shape\")):\n"
         "        v = values[i % 5]\n"
         "        grow = ease(t, 0.2 * i, 0.2 * i + 1.0, 0.0, 1.0)\n"
         "        l.set(\"shape0.height\", 40 * v * grow)\n"},
        {"Random positions per frame", "py",
         "# animate(layer, t) runs for every layer; random is seeded by the frame\n"
         "def animate(l, t):\n"
         "    if l.has_class(\"jitter\"):\n"
         "        l.x += random.uniform(-4, 4)\n"
         "        l.y += random.uniform(-4, 4)\n"},
    };
    // Returned by reference: a copy made by a caller would have rows at other addresses than those
    // scriptExamplesOf returns.
    return examples;
}

// The rows keep their table order, so "css" gives five, "js" four and "py" three, each in the
// order written above. The pointers refer to the static table, so the caller must not delete them.
std::vector<const ScriptExample*> scriptExamplesOf(const std::string& language) {
    std::vector<const ScriptExample*> rows;
    for (const ScriptExample& e : scriptExamples()) {
        // The match is exact and case sensitive; a code that no row carries, such as "CSS", gives
        // an empty list rather than an error.
        if (e.language == language) rows.push_back(&e);
    }
    return rows;
}

void appendScriptExample(std::string& script, const ScriptExample& example) {
    // The example has to start on a line of its own, or its first line would join the script's
    // last one; after a Python or JavaScript line comment it would even become part of that
    // comment. "a" becomes "a\n" before the source is added, while "a\n" and an empty script get
    // no extra newline. The sources in the table end in a newline themselves, so examples can be
    // appended one after another.
    if (!script.empty() && script.back() != '\n') script += '\n';
    script += example.source;
}

// Returns a pointer to a string literal, which stays valid for the whole run and must not be freed
// or written to.
const char* scriptHelpText(const char* language) {
    // Plain text with its own line breaks; lines indented by two spaces continue the entry above
    // them. Unlike the example sources, the last line has no newline, so text placed after it
    // needs its own separator.
    static const char* const css =
        "Selectors: text, shape, null, video, image, comp, adjustment, caption, layer / *,\n"
        "  #name (the layer name, lower case, spaces as '-'), .class (Layer > Classes), combined: text.title\n"
        "Animations: animation (shorthand), animation-name / -duration / -delay / -timing-function /\n"
        "  -iteration-count / -direction / -fill-mode, @keyframes with from / to / percentages.\n"
        "  Time starts where the layer starts. Timing: linear, ease, ease-in, ease-out, ease-in-out,\n"
        "  cubic-bezier(), steps(n, start|end|jump-none|jump-both)\n"
        "Properties: opacity, transform (translate / translateX / translateY / scale / scaleX / scaleY /\n"
        "  rotate / rotateX / rotateY / skew / skewX), translate, scale, rotate, left, top, transform-origin,\n"
        "  color, fill, stroke, stroke-width, letter-spacing, font-size, width, height, border-radius,\n"
        "  visibility, display, volume, content (text), and any layer value as a custom property:\n"
        "  --text.fill.r: 0.5;  --shape0.trimEnd: 40;  --mask0.feather: 20;\n"
        "Transforms are added to the keyframed position / scale / rotation of the layer.";
    // The names here are in JavaScript's camel case; the Python text lists the same layer members
    // as in_point, out_point, local_time and has_class, so a change to one list usually concerns
    // the other as well.
    static const char* const js =
        "Define update(t) (runs every frame) and / or animate(layer, t) (runs for every layer).\n"
        "Globals: time, frame, fps, width, height, duration, comp\n"
        "layer('Name' | '#css-id' | '.class' | index) -> one layer;  layers(selector) -> array\n"
        "Layer: x, y, scale, scaleX, scaleY, rotation, opacity, anchorX, anchorY, skew, skewAxis, volume, text,\n"
        "  name, id, type, classes, index, inPoint, outPoint, localTime, hasClass(c),\n"
        "  set('text.fill.r', 1) / add('shape0.width', 10) for any other value of the layer\n"
        "Helpers: linear / ease / easeIn / easeOut(t, t0, t1, v0, v1), wiggle(freq, amount, seed),\n"
        "  noise(x), random(a, b) (same every time for a frame), seededRandom(seed), clamp, lerp, Easing.*\n"
        "console.log() writes to the messages below. Scripts should only depend on time.";
    static const char* const py =
        "Define update(t) and / or animate(layer, t), as in JavaScript (module: math, random).\n"
        "Globals: time, frame, fps, width, height, duration, comp\n"
        "layer(name) / layers(selector) give Layer objects: x, y, scale, scaleX, scaleY, rotation, opacity,\n"
        "  anchorX, anchorY, skew, skewAxis, volume, text, name, id, type, classes, index, in_point,\n"
        "  out_point, local_time, has_class(c), set(name, v), add(name, v)\n"
        "Helpers: linear, ease, wiggle(freq, amount, seed), noise, clamp, lerp\n"
        "The whole composition is computed by Python in the background whenever it changes;\n"
        "the preview uses the result when it is ready. Needs Python 3 installed.";
    // The null test comes first because strcmp must not be given a null pointer.
    if (language && std::strcmp(language, "css") == 0) return css;
    if (language && std::strcmp(language, "js") == 0) return js;
    // Python is the fallback as well as the "py" answer: null, an empty code and an unknown one
    // all end here, so the function never returns null. A new language needs its own test above,
    // or it would show the Python help.
    return py;
}
