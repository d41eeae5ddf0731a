#!/usr/bin/env python3
"""Writes the demo film stock profiles of the built-in pack. They are made-up
stocks with smooth, plausible shapes (Gaussian sensitivities and dyes, logistic
characteristic curves), marked synthetic; not measurements of any film.
Usage: make_demo_stocks.py <folder>. The JSON files are committed."""
import json, math, os, sys

WL = [380 + 5 * j for j in range(81)]
LOG10E = math.log10(math.e)

def gauss(l, peak, sigma):
    return math.exp(-0.5 * ((l - peak) / sigma) ** 2)

def log_sens(peak, sigma, floor=-5.0):
    return [max(floor, -0.5 * ((l - peak) / sigma) ** 2 * LOG10E) for l in WL]

def logistic(x, dmin, dmax, k, x0):
    return dmin + (dmax - dmin) / (1 + math.exp(-k * (x - x0)))

def r5(v):
    return round(v, 5)

def clean(obj):
    if isinstance(obj, float):
        return r5(obj)
    if isinstance(obj, list):
        return [clean(v) for v in obj]
    if isinstance(obj, dict):
        return {k: clean(v) for k, v in obj.items()}
    return obj

def source(text):
    return {"document": text, "synthetic": True, "method": "hand-authored demonstration data"}

def base(name, kind, category):
    return {"format": "oxtaline-filmstock", "version": 1, "name": name, "manufacturer": "Oxtaline",
            "category": category, "type": kind, "wavelengths": {"start": 380, "step": 5, "count": 81}}

def colour_negative():
    doc = base("Demo Colour Negative 200", "negative", "colour negative")
    doc["source"] = source("demo colour negative")
    doc["densitometry"] = "status_m"
    doc["reference_illuminant"] = "D55"
    doc["sensitivity"] = {"r": log_sens(645, 22), "g": log_sens(545, 26), "b": log_sens(450, 22)}
    logE = [-3.0 + 0.1 * i for i in range(41)]
    doc["curves"] = {"logE": logE,
                     "r": [logistic(x, 0.22, 2.30, 1.15, -0.9) for x in logE],
                     "g": [logistic(x, 0.60, 2.75, 1.15, -0.9) for x in logE],
                     "b": [logistic(x, 0.85, 3.05, 1.15, -0.9) for x in logE]}
    doc["dyes"] = {"c": [gauss(l, 665, 48) + 0.08 * gauss(l, 450, 40) for l in WL],
                   "m": [gauss(l, 548, 34) + 0.18 * gauss(l, 440, 35) for l in WL],
                   "y": [gauss(l, 448, 30) for l in WL],
                   "min": [0.20 + 0.55 * gauss(l, 440, 45) + 0.30 * gauss(l, 520, 40) for l in WL],
                   "normalized": True}
    doc["model"] = {"mask": 0.5, "interlayer": 0.2}
    return doc

def colour_print():
    doc = base("Demo Colour Print", "print", "colour print")
    doc["source"] = source("demo colour print")
    doc["densitometry"] = "status_a"
    doc["reference_illuminant"] = "3200K"
    doc["viewing_illuminant"] = "D55"
    doc["sensitivity"] = {"r": log_sens(680, 16), "g": log_sens(550, 18), "b": log_sens(455, 20)}
    logE = [-1.0 + 0.1 * i for i in range(41)]
    doc["curves"] = {"logE": logE,
                     "r": [logistic(x, 0.06, 3.6, 3.2, 1.1) for x in logE],
                     "g": [logistic(x, 0.06, 3.6, 3.2, 1.1) for x in logE],
                     "b": [logistic(x, 0.06, 3.6, 3.2, 1.1) for x in logE]}
    doc["dyes"] = {"c": [gauss(l, 670, 42) + 0.05 * gauss(l, 440, 40) for l in WL],
                   "m": [gauss(l, 550, 30) + 0.10 * gauss(l, 430, 30) for l in WL],
                   "y": [gauss(l, 445, 28) for l in WL],
                   "min": [0.05 + 0.02 * gauss(l, 420, 40) for l in WL],
                   "normalized": True}
    doc["model"] = {"mask": 0.0, "interlayer": 0.0}
    return doc

def reversal():
    doc = base("Demo Reversal 100", "reversal", "colour reversal")
    doc["source"] = source("demo reversal")
    doc["densitometry"] = "status_a"
    doc["reference_illuminant"] = "D55"
    doc["viewing_illuminant"] = "D50"
    doc["sensitivity"] = {"r": log_sens(640, 20), "g": log_sens(545, 24), "b": log_sens(450, 22)}
    logE = [-3.0 + 0.1 * i for i in range(41)]
    doc["curves"] = {"logE": logE,
                     "r": [logistic(x, 3.4, 0.15, 2.6, -1.2) for x in logE],
                     "g": [logistic(x, 3.4, 0.15, 2.6, -1.2) for x in logE],
                     "b": [logistic(x, 3.4, 0.15, 2.6, -1.2) for x in logE]}
    doc["dyes"] = {"c": [gauss(l, 660, 40) + 0.05 * gauss(l, 450, 40) for l in WL],
                   "m": [gauss(l, 545, 30) + 0.12 * gauss(l, 435, 30) for l in WL],
                   "y": [gauss(l, 445, 26) for l in WL],
                   "min": [0.12 + 0.03 * gauss(l, 420, 40) for l in WL],
                   "normalized": True}
    doc["model"] = {"mask": 0.0, "interlayer": 0.35}
    return doc

def bw_negative():
    doc = base("Demo Panchromatic 400", "bw_negative", "black-and-white negative")
    doc["source"] = source("demo black-and-white negative")
    doc["densitometry"] = "status_m"
    doc["reference_illuminant"] = "D55"
    doc["sensitivity"] = {"k": [max(-5.0, math.log10(max(1e-5, 0.15 * gauss(l, 420, 40) + gauss(l, 540, 70)
                                                          * (1 if l < 650 else gauss(l, 650, 25))))) for l in WL]}
    logE = [-3.0 + 0.1 * i for i in range(41)]
    doc["curves"] = {"logE": logE, "k": [logistic(x, 0.28, 2.6, 1.2, -0.8) for x in logE]}
    doc["dyes"] = {"k": [1.0 + 0.12 * (l - 550) / 200 for l in WL],
                   "min": [0.28 for _ in WL],
                   "normalized": True}
    doc["exposure"] = {"midgray_logE": -1.3}
    doc["model"] = {"mask": 0.0, "interlayer": 0.0}
    return doc

def measured_look():
    doc = base("Demo Measured Look", "lut", "measured look")
    del doc["wavelengths"]
    doc["source"] = source("demo colour table")
    size = 17
    data = []
    for b in range(size):
        for g in range(size):
            for r in range(size):
                c = [r / (size - 1), g / (size - 1), b / (size - 1)]
                luma = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
                out = []
                for i, v in enumerate(c):
                    v = luma + 0.85 * (v - luma)                     # a little less saturation
                    v = v + 0.12 * (v - 0.5) * (1 - abs(2 * v - 1))  # gentle S-curve
                    v += (0.025, 0.0, -0.03)[i] * (1 - luma)         # warm shadows
                    out.append(min(1.0, max(0.0, v)))
                data.extend(out)
    doc["lut"] = {"size": size, "data": data}
    doc["fit_summary"] = "demo look, 17-point table"
    return doc

def main():
    folder = sys.argv[1]
    stocks = {"demo_colour_negative": colour_negative(), "demo_colour_print": colour_print(),
              "demo_reversal": reversal(), "demo_bw_negative": bw_negative(),
              "demo_measured_look": measured_look()}
    for name, doc in stocks.items():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(clean(doc), f, indent=1, sort_keys=True)
            f.write("\n")

main()
