#!/usr/bin/env python3
"""Checks that every folder includes only what its README says it may use.

A folder with a README.md is a unit; a source file belongs to the deepest unit
above it. The README's "May use:" paragraph names the units the folder may
include, each in backticks with a trailing slash (`grade/`, `timeline/keys/`);
"every other folder" allows them all. Dear ImGui may be included only where the
"May use:" paragraph names it, or in the files a line "Dear ImGui only in:"
names. OpenGL likewise: a file may call it (a gl... call, or an include of the
GL headers or their loader) only where the "May use:" paragraph names OpenGL,
or where a line "OpenGL only in:" names the file. The includes between units
must also form no circle. A README whose "Part of:" line names a folder above
it (`video_ui/`) only describes a part of that unit: its files are checked as
the unit's own.

Usage: check_layering.py ROOT      check the tree at ROOT
       check_layering.py --self-test
Exits 1 and prints one line a fault when the tree breaks a rule.
"""

import os
import re
import sys
import tempfile

# Folders that are not program code: tests and benchmarks may use every unit.
NOT_CHECKED = {"tests", "bench", "fuzz", "scripts", "cmake", "assets", ".git", ".ci"}
SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
BACKTICKED = re.compile(r"`([^`]+)`")
GL_HEADER = re.compile(r"^(glad/|GL/|GLES\d*/|KHR/|SDL_opengl)")
GL_CALL = re.compile(r"\b(gl[A-Z][A-Za-z0-9_]*)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def is_imgui(header):
    name = header.rsplit("/", 1)[-1]
    return name.startswith("imgui")


def paragraph_after(text, label):
    """The text of the README line holding `label` and the wrapped lines that
    continue it, up to the next list item, heading or blank line."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        at = line.find(label)
        if at < 0:
            continue
        parts = [line[at + len(label):]]
        for more in lines[i + 1:]:
            stripped = more.strip()
            if not stripped or stripped.startswith(("-", "#", "*")):
                break
            parts.append(stripped)
        return " ".join(parts)
    return None


def gl_use(text):
    """The first GL header included or GL function called in a source text
    (comments and string literals aside), or None."""
    for kind, header in INCLUDE.findall(text):
        if GL_HEADER.match(header):
            return header
    code = STRING.sub('""', COMMENT.sub(" ", text))
    call = GL_CALL.search(code)
    return call.group(1) if call else None


class Unit:
    def __init__(self, name, readme_text):
        self.name = name  # "grade/", "timeline/keys/"
        may_use = paragraph_after(readme_text, "May use:")
        self.declared = may_use is not None
        may_use = may_use or ""
        self.everything = "every other folder" in may_use
        self.allowed = {t for t in BACKTICKED.findall(may_use) if t.endswith("/")}
        self.imgui = "Dear ImGui" in may_use
        files = paragraph_after(readme_text, "Dear ImGui only in:") or ""
        self.imgui_files = {self.name + t for t in BACKTICKED.findall(files)}
        self.gl = "OpenGL" in may_use
        files = paragraph_after(readme_text, "OpenGL only in:") or ""
        self.gl_files = {self.name + t for t in BACKTICKED.findall(files)}


def find_units(root):
    units = {}
    for folder, subfolders, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            subfolders[:] = [d for d in subfolders if d not in NOT_CHECKED and not d.startswith("build")]
            continue
        if "README.md" in files:
            name = rel.replace(os.sep, "/") + "/"
            with open(os.path.join(folder, "README.md"), encoding="utf-8") as f:
                text = f.read()
            if not is_part_of_folder_above(name, text):
                units[name] = Unit(name, text)
    return units


def is_part_of_folder_above(name, readme_text):
    """Whether the README's "Part of:" line names a folder holding `name`."""
    part_of = paragraph_after(readme_text, "Part of:") or ""
    return any(t.endswith("/") and t != name and name.startswith(t) for t in BACKTICKED.findall(part_of))


def unit_of(path, units):
    """The deepest unit holding `path` (a "/" path relative to the root)."""
    best = None
    for name in units:
        if path.startswith(name) and (best is None or len(name) > len(best)):
            best = name
    return best


def find_circle(edges):
    """One circle of the graph as a list of units, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        trail.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, trail)
                if found:
                    return found
        trail.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def check(root):
    units = find_units(root)
    faults = []
    for name, unit in sorted(units.items()):
        if not unit.declared:
            faults.append(f"{name}README.md has no 'May use:' line")
    top_level = {n.split("/")[0] for n in units} | NOT_CHECKED
    edges = {}
    for folder, subfolders, files in os.walk(root):
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel == ".":
            subfolders[:] = [d for d in subfolders if d not in NOT_CHECKED and not d.startswith("build")]
            continue
        for file in sorted(files):
            if not file.endswith(SOURCE_ENDINGS):
                continue
            path = f"{rel}/{file}"
            source = unit_of(path, units)
            if source is None:
                faults.append(f"{path}: no README.md above it says what it may use")
                continue
            with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as f:
                text = f.read()
            u = units[source]
            if not (u.gl or path in u.gl_files):
                used = gl_use(text)
                if used:
                    faults.append(f"{path}: calls OpenGL ({used}), which {source} may not use")
            for kind, header in INCLUDE.findall(text):
                if is_imgui(header):
                    if not (u.imgui or path in u.imgui_files):
                        faults.append(f"{path}: includes Dear ImGui ({header}), which {source} may not use")
                    continue
                if kind != '"' or header.split("/")[0] not in top_level:
                    continue
                target = unit_of(header, units)
                if header.split("/")[0] in NOT_CHECKED:
                    faults.append(f"{path}: includes {header}, which program code may not use")
                    continue
                if target is None or target == source:
                    continue
                edges.setdefault(source, set()).add(target)
                if not (u.everything or target in u.allowed):
                    faults.append(f"{path}: includes {header}, but {source} may not use {target}")
    circle = find_circle(edges)
    if circle:
        faults.append("the folders include each other in a circle: " + " -> ".join(circle))
    return faults


def self_test():
    """A small tree with known faults: the check must find each of them, and a
    tree without them must pass."""

    def write(root, path, text):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    with tempfile.TemporaryDirectory() as root:
        write(root, "low/README.md", "# low/\n- May use: the standard library.\n")
        write(root, "low/a.h", "#pragma once\n")
        write(root, "mid/README.md", "# mid/\n- May use: `low/`,\n  nlohmann-json.\n")
        write(root, "mid/b.h", '#include "low/a.h"\n')
        write(root, "mid/sub/README.md", "# mid/sub/\n- May use: `low/`.\n- Dear ImGui only in: `panel.cpp`.\n")
        write(root, "mid/sub/panel.cpp", '#include "imgui.h"\n#include "low/a.h"\n')
        write(root, "mid/part/README.md", "# mid/part/\n- Part of: `mid/`.\n")
        write(root, "mid/part/p.h", '#include "mid/b.h"\n#include "low/a.h"\n')
        write(root, "mid/e.h", '#include "mid/part/p.h"\n')
        write(root, "ui/README.md", "# ui/\n- May use: every other folder, Dear ImGui.\n"
                                    "- OpenGL only in: `view.cpp`.\n")
        write(root, "ui/w.cpp", '#include "imgui.h"\n#include "mid/b.h"\n#include <SDL.h>\n'
                                '// glBindTexture(...) is the draw layer\'s business.\n'
                                'const char* s = "glFlush()"; int glyphs(int); int n = glyphs(2);\n')
        write(root, "ui/view.cpp", "#include <glad/gl.h>\nvoid f() { glFlush(); }\n")
        write(root, "draw/README.md", "# draw/\n- May use: `low/`, OpenGL (through glad).\n")
        write(root, "draw/d.cpp", '#include <glad/gl.h>\n#include "low/a.h"\nvoid d() { glClear(0); }\n')
        faults = check(root)
        if faults:
            return ["a tree that keeps every rule was refused: " + f for f in faults]

        write(root, "low/bad.cpp", '#include "mid/b.h"\n#include <backends/imgui_impl_sdl2.h>\n')
        write(root, "mid/sub/other.cpp", '#include "imgui_internal.h"\n#include "tests/support/x.h"\n')
        write(root, "mid/c.cpp", '#include "ui/w.h"\n')
        write(root, "loose/d.cpp", "int d;\n")
        write(root, "quiet/README.md", "# quiet/\nNothing about uses.\n")
        write(root, "stray/README.md", "# stray/\n- Part of: `mid/`.\n")
        write(root, "mid/part/q.cpp", '#include "ui/w.h"\n')
        write(root, "mid/gl_types.h", "#pragma once\n#include <glad/gl.h>\n")
        write(root, "ui/panel.cpp", "void p(unsigned t) { glDeleteTextures (1, &t); }\n")
        faults = check(root)
        expected = [
            "low/bad.cpp: includes mid/b.h, but low/ may not use mid/",
            "low/bad.cpp: includes Dear ImGui (backends/imgui_impl_sdl2.h), which low/ may not use",
            "mid/sub/other.cpp: includes Dear ImGui (imgui_internal.h), which mid/sub/ may not use",
            "mid/sub/other.cpp: includes tests/support/x.h, which program code may not use",
            "mid/c.cpp: includes ui/w.h, but mid/ may not use ui/",
            "loose/d.cpp: no README.md above it says what it may use",
            "quiet/README.md has no 'May use:' line",
            "stray/README.md has no 'May use:' line",
            "mid/part/q.cpp: includes ui/w.h, but mid/ may not use ui/",
            "mid/gl_types.h: calls OpenGL (glad/gl.h), which mid/ may not use",
            "ui/panel.cpp: calls OpenGL (glDeleteTextures), which ui/ may not use",
        ]
        problems = [f"not found: {e}" for e in expected if e not in faults]
        if not any(f.startswith("the folders include each other in a circle") for f in faults):
            problems.append("not found: the circle between low/ and mid/")
        return problems


def main(argv):
    if argv[1:] == ["--self-test"]:
        problems = self_test()
        for p in problems:
            print(p)
        print("layering check self-test: " + ("failed" if problems else "passed"))
        return 1 if problems else 0
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults = check(argv[1])
    for f in faults:
        print(f)
    print(f"layering: {len(faults)} fault(s)" if faults else "layering: every folder keeps to what it may use")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
