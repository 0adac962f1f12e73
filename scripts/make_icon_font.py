#!/usr/bin/python3
"""Builds the client's icon font (family "iconfont") from SVG glyphs.

Usage: make_icon_font.py <output.ttf> <code-point table>...

Each table line is "<hex code point> <SVG file>" (the path relative to the
table's folder); '#' starts a comment. A code point listed twice must name
the same glyph (identical SVG content): two different glyphs for one code
point fail the build. Needs python3-fontforge.
"""
import hashlib
import os
import sys


def read_tables(paths):
    glyphs = {}
    for table in paths:
        base = os.path.dirname(os.path.abspath(table))
        with open(table, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                parts = line.split()
                if len(parts) != 2:
                    sys.exit(f"{table}:{number}: expected '<hex code point> <svg file>'")
                try:
                    code = int(parts[0], 16)
                except ValueError:
                    sys.exit(f"{table}:{number}: not a hex code point: {parts[0]}")
                svg = os.path.join(base, parts[1])
                if not os.path.isfile(svg):
                    sys.exit(f"{table}:{number}: no such glyph file: {svg}")
                with open(svg, "rb") as g:
                    digest = hashlib.sha256(g.read()).hexdigest()
                if code in glyphs and glyphs[code][1] != digest:
                    sys.exit(f"{table}:{number}: U+{code:04X} is given two different glyphs: "
                             f"{glyphs[code][0]} and {svg}")
                glyphs.setdefault(code, (svg, digest))
    return glyphs


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    output, tables = sys.argv[1], sys.argv[2:]
    glyphs = read_tables(tables)
    import fontforge  # only needed once the tables are known to be sound

    font = fontforge.font()
    font.encoding = "UnicodeBmp"
    font.familyname = "iconfont"
    font.fontname = "iconfont"
    font.fullname = "iconfont"
    font.em = 1000
    font.ascent = 880
    font.descent = 120
    # A space and a .notdef make the font a plain Unicode font (a font of
    # private-use glyphs alone is written with a symbol character map, which
    # text engines do not use for these code points).
    font.createChar(-1, ".notdef").width = 1000
    font.createChar(0x20, "space").width = 333
    for code, (svg, _) in sorted(glyphs.items()):
        glyph = font.createChar(code, f"uni{code:04X}")
        glyph.importOutlines(svg)
        glyph.width = 1000
        # Holes first (inner contours turned against the outer ones), then
        # overlapping strokes merged.
        glyph.correctDirection()
        glyph.removeOverlap()
    tmp = output + ".tmp.ttf"  # fontforge picks the format by the extension
    font.generate(tmp)
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
