# Runs a composition's Python script over every frame of the composition in
# one go. Arguments: the composition script, the input JSON (every frame's
# layers), the output JSON to write (every frame's changes). Progress goes to
# standard error as "PROGRESS <frame> <frames>" lines; an exception ends the
# run with its traceback and a non-zero exit code.
import json
import math
import random
import sys

# Helpers of the script's own namespace: they read its globals (time, _layers).
HELPERS = r'''
def clamp(v, a, b):
    return min(max(v, a), b)


def lerp(a, b, t):
    return a + (b - a) * t


def linear(t, t0, t1, v0, v1):
    if t1 == t0:
        return v1 if t >= t1 else v0
    return lerp(v0, v1, clamp((t - t0) / (t1 - t0), 0, 1))


def ease(t, t0, t1, v0, v1):
    u = 1 if t1 == t0 else clamp((t - t0) / (t1 - t0), 0, 1)
    return lerp(v0, v1, u * u * (3 - 2 * u))


def _hash(n):
    s = math.sin(127.1 * n + 311.7) * 43758.5453
    return s - math.floor(s)


def noise(x):
    i = math.floor(x)
    f = x - i
    u = f * f * (3 - 2 * f)
    return lerp(_hash(i), _hash(i + 1), u) * 2 - 1


def wiggle(freq, amp, seed=0, t=None):
    if t is None:
        t = time
    return noise(t * freq + seed * 17.13) * amp


_WORD = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-")


def _match(l, sel):
    s = "*" if sel is None else str(sel).strip()
    if s == "*" or s == "":
        return True
    n = 0
    while n < len(s) and s[n].isascii() and s[n].isalpha():
        n += 1
    if n > 0 and s[:n] != l.type and s[:n] != "layer":
        return False
    i = n
    while i < len(s):
        if s[i] in "#.":
            j = i + 1
            while j < len(s) and s[j] in _WORD:
                j += 1
            if j > i + 1:
                name = s[i + 1:j]
                if s[i] == "#":
                    if name.lower() != l.cssId:
                        return False
                elif not l.has_class(name):
                    return False
                i = j
                continue
        i += 1
    return True


def layers(sel=None):
    if sel is None or str(sel).strip() == "":
        return list(_layers)
    return [l for l in _layers if _match(l, sel)]


def layer(k):
    if isinstance(k, int) and not isinstance(k, bool):
        for l in _layers:
            if l.index == k:
                return l
        return None
    for l in _layers:
        if l.name == k:
            return l
    lowered = str(k).lower()
    for l in _layers:
        if _match(l, k) or l.cssId == lowered:
            return l
    return None
'''


class Layer:
    """One active layer of a frame; its values are plain attributes."""

    def __init__(self, d):
        self._base = d.get("v") or {}
        self._set = {}
        self._add = {}
        self.id = d.get("id")
        self.name = d.get("name")
        self.type = d.get("type")
        self.classes = d.get("classes")
        self.index = d.get("index")
        self.cssId = d.get("cssId")
        self.in_point = d.get("start")
        self.out_point = d.get("end")
        self.local_time = d.get("local")
        for k, v in self._base.items():
            setattr(self, k, v)

    def set(self, p, v):
        self._set[p] = float(v)
        return self

    def add(self, p, v):
        self._add[p] = self._add.get(p, 0.0) + float(v)
        return self

    def has_class(self, c):
        return str(c).lower() in (self.classes or "").lower().split()


def changes_of(l):
    result = {"id": l.id}
    values = {}
    for k, base in l._base.items():
        v = getattr(l, k, None)
        if k == "text":
            if isinstance(v, str) and v != base:
                result["text"] = v
        elif isinstance(v, (int, float)) and not isinstance(v, bool) and v != base:
            values[k] = float(v)
    values.update(l._set)
    if values:
        result["set"] = values
    if l._add:
        result["add"] = dict(l._add)
    return result


def main():
    script_path, input_path, output_path = sys.argv[1:4]
    with open(script_path, encoding="utf-8") as f:
        source = f.read()
    with open(input_path, encoding="utf-8") as f:
        data = json.load(f)

    g = {"__name__": "__composition__", "math": math, "random": random, "Layer": Layer,
         "_layers": [], "time": 0.0, "frame": 0}
    exec(compile(HELPERS, "helpers", "exec"), g)
    exec(compile(source, "composition.py", "exec"), g)
    update = g.get("update")
    animate = g.get("animate")

    frames = data.get("frames") or []
    count = len(frames)
    output = []
    for index, frame in enumerate(frames):
        current = [Layer(e) for e in frame.get("layers") or []]
        g["time"] = frame.get("time", 0.0)
        g["frame"] = frame.get("frame", index)
        g["fps"] = data.get("fps")
        g["width"] = data.get("width")
        g["height"] = data.get("height")
        g["duration"] = data.get("duration")
        g["comp"] = data.get("comp")
        g["_layers"] = current
        random.seed(g["frame"])
        if callable(update):
            update(g["time"])
        if callable(animate):
            for l in current:
                animate(l, g["time"])
        changes = []
        for l in current:
            c = changes_of(l)
            if len(c) > 1:
                changes.append(c)
        output.append(changes)
        if index % 25 == 0:
            sys.stderr.write("PROGRESS %d %d\n" % (index, count))
            sys.stderr.flush()

    with open(output_path, "w", encoding="utf-8") as f:
        json.dump(output, f)


main()
