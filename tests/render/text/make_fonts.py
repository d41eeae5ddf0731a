#!/usr/bin/env python3
"""Builds the fixture fonts of the font tests with fontTools, and reads real
fonts back for comparison.

  make_fonts.py build SPEC.json   builds every font the recipe lists
  make_fonts.py read FONT LETTERS prints, as JSON, what fontTools reads from
                                  FONT and the vertical bounds of LETTERS

A recipe is a JSON list; each entry builds one file:
  {"path": ..., "upm": 1000, "cff": false, "macStyle": 0,
   "glyphs": {"H": [yMin, yMax], ...},       each a rectangle, mapped to its letter
   "empty": ["space"],                        mapped glyphs without an outline
   "hhea": {"ascender": .., "descender": .., "lineGap": ..} or null,
   "os2": {"version": .., "weight": .., "width": .., "fsSelection": .., "typoAscender": ..,
           "typoDescender": .., "typoLineGap": .., "winAscent": .., "winDescent": ..,
           "xHeight": .., "capHeight": .., "strikeoutSize": .., "strikeoutPosition": ..} or null,
   "post": {"italicAngle": .., "underlinePosition": .., "underlineThickness": .., "fixedPitch": ..} or null,
   (false in place of null leaves a table out too)
   "names": [[platform, encoding, language, nameId, "hex bytes"], ...],
   "kern": [["A", "V", -50], ...], "gpos": "feature text"}
  {"path": ..., "collection": [path, ...]}   a collection of fonts built before it
"""

import json
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import ControlBoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._n_a_m_e import NameRecord
from fontTools.ttLib.ttCollection import TTCollection

ADVANCE = 600


def draw_box(pen, y_min, y_max):
    pen.moveTo((50, y_min))
    pen.lineTo((50, y_max))
    pen.lineTo((ADVANCE - 50, y_max))
    pen.lineTo((ADVANCE - 50, y_min))
    pen.closePath()


def glyph_name(letter):
    return letter if letter.isalnum() else "uni%04X" % ord(letter)


def build_font(recipe):
    for key in ("hhea", "os2", "post"):  # false leaves the table out (JSON merge patches drop nulls)
        if recipe.get(key) is False:
            recipe[key] = None
    cff = recipe.get("cff", False)
    fb = FontBuilder(recipe.get("upm", 1000), isTTF=not cff)
    boxes = recipe.get("glyphs", {})
    empty = recipe.get("empty", [])
    order = [".notdef"] + [glyph_name(c) for c in boxes] + [glyph_name(c) for c in empty]
    fb.setupGlyphOrder(order)
    cmap = {ord(c): glyph_name(c) for c in list(boxes) + empty}
    fb.setupCharacterMap(cmap)

    if cff:
        charstrings = {}
        for name in order:
            pen = T2CharStringPen(ADVANCE, None)
            letter = next((c for c in boxes if glyph_name(c) == name), None)
            if letter is not None:
                draw_box(pen, *boxes[letter])
            charstrings[name] = pen.getCharString()
        fb.setupCFF("FixturePS", {"FullName": "Fixture"}, charstrings, {})
    else:
        glyphs = {}
        for name in order:
            pen = TTGlyphPen(None)
            letter = next((c for c in boxes if glyph_name(c) == name), None)
            if letter is not None:
                draw_box(pen, *boxes[letter])
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (ADVANCE, 50) for name in order})

    hhea = recipe.get("hhea", {"ascender": 800, "descender": -200, "lineGap": 0})
    fb.setupHorizontalHeader(ascent=hhea["ascender"] if hhea else 800,
                             descent=hhea["descender"] if hhea else -200)
    if hhea:
        fb.font["hhea"].lineGap = hhea.get("lineGap", 0)

    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.font["name"].names = []
    for platform, encoding, language, name_id, hex_bytes in recipe.get("names", []):
        record = NameRecord()
        record.platformID, record.platEncID, record.langID, record.nameID = platform, encoding, language, name_id
        record.string = bytes.fromhex(hex_bytes)
        fb.font["name"].names.append(record)

    os2 = recipe.get("os2", {})
    if os2 is not None:
        fb.setupOS2(version=os2.get("version", 4), usWeightClass=os2.get("weight", 400),
                    usWidthClass=os2.get("width", 5), fsSelection=os2.get("fsSelection", 0),
                    sTypoAscender=os2.get("typoAscender", 800), sTypoDescender=os2.get("typoDescender", -200),
                    sTypoLineGap=os2.get("typoLineGap", 0), usWinAscent=os2.get("winAscent", 900),
                    usWinDescent=os2.get("winDescent", 250), sxHeight=os2.get("xHeight", 0),
                    sCapHeight=os2.get("capHeight", 0), yStrikeoutSize=os2.get("strikeoutSize", 0),
                    yStrikeoutPosition=os2.get("strikeoutPosition", 0))
    post = recipe.get("post", {})
    fb.setupPost(italicAngle=(post or {}).get("italicAngle", 0),
                 underlinePosition=(post or {}).get("underlinePosition", -100),
                 underlineThickness=(post or {}).get("underlineThickness", 50),
                 isFixedPitch=(post or {}).get("fixedPitch", 0))
    fb.font["head"].macStyle = recipe.get("macStyle", 0)

    if recipe.get("kern"):
        from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
        kern = newTable("kern")
        kern.version = 0
        sub = KernTable_format_0()
        sub.version, sub.coverage, sub.format = 0, 1, 0
        sub.kernTable = {(glyph_name(a), glyph_name(b)): v for a, b, v in recipe["kern"]}
        kern.kernTables = [sub]
        fb.font["kern"] = kern
    if recipe.get("gpos"):
        from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
        addOpenTypeFeaturesFromString(fb.font, recipe["gpos"])

    # Tables the recipe leaves out are dropped only now: the builder needs them
    # while the others are made.
    if os2 is None and "OS/2" in fb.font:
        del fb.font["OS/2"]
    if post is None:
        del fb.font["post"]
    fb.font.save(recipe["path"])


def build(spec_path):
    with open(spec_path, encoding="utf-8") as f:
        recipes = json.load(f)
    for recipe in recipes:
        if "collection" in recipe:
            collection = TTCollection()
            collection.fonts = [TTFont(p) for p in recipe["collection"]]
            collection.save(recipe["path"])
        else:
            build_font(recipe)


def read(font_path, letters):
    font = TTFont(font_path)
    glyph_set = font.getGlyphSet()
    cmap = font.getBestCmap()
    out = {"unitsPerEm": font["head"].unitsPerEm, "macStyle": font["head"].macStyle}
    if "hhea" in font:
        h = font["hhea"]
        out["hhea"] = [h.ascent, h.descent, h.lineGap]
    if "OS/2" in font:
        o = font["OS/2"]
        out["os2"] = {"version": o.version, "weight": o.usWeightClass, "fsSelection": o.fsSelection,
                      "typo": [o.sTypoAscender, o.sTypoDescender, o.sTypoLineGap],
                      "win": [o.usWinAscent, o.usWinDescent],
                      "strikeout": [o.yStrikeoutSize, o.yStrikeoutPosition],
                      "xHeight": getattr(o, "sxHeight", 0), "capHeight": getattr(o, "sCapHeight", 0)}
    if "post" in font:
        p = font["post"]
        out["post"] = [p.italicAngle, p.underlinePosition, p.underlineThickness]
    out["fullName"] = font["name"].getDebugName(4) or ""
    out["tables"] = sorted(font.keys())
    bounds = {}
    for letter in letters:
        name = cmap.get(ord(letter))
        if name is None:
            continue
        if "glyf" in font:  # the glyph header's box, as the glyph library reads it
            g = font["glyf"][name]
            if g.numberOfContours != 0:
                bounds[letter] = [g.yMin, g.yMax]
            continue
        pen = ControlBoundsPen(glyph_set)  # CFF: the box of every point the charstring visits
        glyph_set[name].draw(pen)
        if pen.bounds is not None:
            bounds[letter] = [pen.bounds[1], pen.bounds[3]]
    out["bounds"] = bounds
    print(json.dumps(out))


if __name__ == "__main__":
    if sys.argv[1] == "build":
        build(sys.argv[2])
    else:
        read(sys.argv[2], sys.argv[3])
