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

A README also names the code it describes, and those names must exist: every
backticked name in a folder's README that reads as a code identifier must be
defined in the code of that folder (its sub-folders included) or of a folder
the README itself names in backticks (`captions/`, or the folder of a path such
as `timeline/clip_key_tracks.h`), looked up from the root or from a folder
holding the README. A backticked text reads as an identifier when it is one
C++ name, perhaps qualified (`App::init`) or followed by "()", and it is
qualified, followed by "()", camelCase (`drawGuidesPanel`) or capitalised and
then lower case (`VideoMode`); plain lower-case words (`update`, snake_case
JSON keys), ALL_CAPS names, file names, paths, quoted texts and commands (any
text with a dot, slash, space, quote or other sign) are left alone. A name is
defined where the code (comments and string literals aside; C++ and GLSL
files) declares it: right after struct, class, enum, union, namespace, using
or #define, after a type (a name that is not a keyword such as return or
const, or one of > * &), its qualification aside, or as an enumerator.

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
CODE_ENDINGS = SOURCE_ENDINGS + (".glsl",)  # where the names a README gives may be defined
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
BACKTICKED = re.compile(r"`([^`]+)`")
GL_HEADER = re.compile(r"^(glad/|GL/|GLES\d*/|KHR/|SDL_opengl)")
GL_CALL = re.compile(r"\b(gl[A-Z][A-Za-z0-9_]*)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')
CODE_STRING = re.compile(r'R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
IDENTIFIER_TEXT = re.compile(r"^(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)(\(\))?$")
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|&&|\S")
# Words after which a name is used, not declared.
NOT_A_TYPE = {"alignof", "and", "case", "co_await", "co_return", "co_yield", "const", "constexpr", "decltype",
              "default", "delete", "do", "else", "explicit", "extern", "for", "friend", "goto", "if", "inline",
              "mutable", "new", "not", "operator", "or", "private", "protected", "public", "return", "sizeof",
              "static", "switch", "template", "throw", "typename", "virtual", "volatile", "while"}
DECLARING = {"struct", "class", "enum", "union", "namespace", "using", "define"}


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


def identifier_in(backticked):
    """The name a backticked README text gives as a code identifier, or None
    when the text reads as something else (see the module's description)."""
    m = IDENTIFIER_TEXT.match(backticked)
    if not m:
        return None
    name = m.group(1)
    if m.group(2) or "::" in backticked or re.search(r"[a-z][A-Z]", name) or re.match(r"[A-Z][a-z]", name):
        return name
    return None


def declared_names(code):
    """The names a C++ or GLSL text declares (comments and strings aside)."""
    tokens = TOKEN.findall(CODE_STRING.sub('""', COMMENT.sub(" ", code)))
    names = set()
    for i, token in enumerate(tokens):
        if not (token[0].isalpha() or token[0] == "_"):
            continue
        j = i - 1
        while j >= 1 and tokens[j] == "::":  # Owner::name: look before the owner
            j -= 2
        if j >= 0 and tokens[j] == "~":
            j -= 1
        before = tokens[j] if j >= 0 else ""
        after = tokens[i + 1] if i + 1 < len(tokens) else ""
        if before in DECLARING or before in (">", "*", "&", "&&"):
            names.add(token)
        elif (before[:1].isalpha() or before[:1] == "_") and before not in NOT_A_TYPE:
            names.add(token)
        elif before in ("{", ",") and after in (",", "=", "}"):
            names.add(token)
    return names


def readme_name_faults(root, units_and_parts):
    """One fault a backticked identifier of a README that no code it may
    describe defines."""
    cache = {}

    def names_in(folder):
        if folder not in cache:
            found = set()
            for here, subfolders, files in os.walk(os.path.join(root, folder)):
                for file in files:
                    if file.endswith(CODE_ENDINGS):
                        with open(os.path.join(here, file), encoding="utf-8", errors="replace") as f:
                            found |= declared_names(f.read())
            cache[folder] = found
        return cache[folder]

    faults = []
    for name in sorted(units_and_parts):
        with open(os.path.join(root, name, "README.md"), encoding="utf-8") as f:
            text = f.read()
        above = [name[:i + 1] for i in range(len(name) - 1) if name[i] == "/"]  # "video_ui/", ...
        folders = {name}
        for backticked in BACKTICKED.findall(text):
            if "/" not in backticked or " " in backticked:
                continue
            named = backticked if backticked.endswith("/") else backticked.rsplit("/", 1)[0] + "/"
            for base in [""] + above:
                if os.path.isdir(os.path.join(root, base + named)):
                    folders.add(base + named)
                    break
        known = set()
        for folder in folders:
            known |= names_in(folder)
        for backticked in BACKTICKED.findall(text):
            identifier = identifier_in(backticked)
            if identifier and identifier not in known:
                faults.append(f"{name}README.md names `{backticked}`, which its code does not define")
    return sorted(set(faults), key=faults.index)


def readme_folders(root):
    """Every program folder with a README.md ("grade/", "video_ui/motion/")."""
    found = []
    for folder, subfolders, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if rel == ".":
            subfolders[:] = [d for d in subfolders if d not in NOT_CHECKED and not d.startswith("build")]
        elif "README.md" in files:
            found.append(rel.replace(os.sep, "/") + "/")
    return found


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
    return faults + readme_name_faults(root, readme_folders(root))


def self_test():
    """A small tree with known faults: the check must find each of them, and a
    tree without them must pass."""

    def write(root, path, text):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    with tempfile.TemporaryDirectory() as root:
        low_readme = ("# low/\n- `a.h`: `lowThing()`, `Owner::run`, `Owner::count`, `Shade` (`Dark`), `kindOf`,\n"
                      "  `Box<int>`, `boxed`, `sub/deep.h`'s `deepThing`, `kernelMain`; no names: `low/a.h`,\n"
                      "  `schema_version`, `TMPDIR`, `update`, `\"Open\"`, `ls -l`, `a.b`, `x = 1`.\n"
                      "- May use: the standard library.\n")
        write(root, "low/README.md", low_readme)
        write(root, "low/a.h", "#pragma once\nstruct Owner {\n    void run();\n    ~Owner();\n};\n"
                               "enum class Shade { Dark, Light };\nint lowThing();\n"
                               "static const char* kindOf = \"x\";\ntemplate <class T> struct Box {};\n"
                               "Box<int> boxed;\n")
        write(root, "low/a.cpp", "int Owner::count = 0;\n")
        write(root, "low/sub/deep.h", "inline int deepThing() { return 1; }\n")
        write(root, "low/kernel.glsl", "void kernelMain(out vec4 c) { c = vec4(0.0); }\n")
        write(root, "mid/README.md", "# mid/\n- `b.h`: `low/`'s `Owner` and `midThing`.\n"
                                     "- May use: `low/`,\n  nlohmann-json.\n")
        write(root, "mid/b.h", '#include "low/a.h"\nextern int midThing;\n')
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
        write(root, "low/README.md", low_readme + "- Also `goneAway`, `calledOnly`, `memberCalled()`, `midThing`,\n"
                                               "  `returnedOnly`, `helper()`.\n")
        write(root, "low/use.cpp", '// goneAway was here\nconst char* was = "goneAway";\n'
                                   "void use(Owner& o) {\n    calledOnly();\n    o.memberCalled();\n"
                                   "    helper(lowThing());\n    return returnedOnly();\n}\n")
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
            "low/README.md names `goneAway`, which its code does not define",
            "low/README.md names `calledOnly`, which its code does not define",
            "low/README.md names `memberCalled()`, which its code does not define",
            "low/README.md names `midThing`, which its code does not define",
            "low/README.md names `returnedOnly`, which its code does not define",
            "low/README.md names `helper()`, which its code does not define",
        ]
        readme_faults = [f for f in faults if f.startswith("low/README.md names")]
        problems = [f"found too: {f}" for f in readme_faults if f not in expected]
        problems += [f"not found: {e}" for e in expected if e not in faults]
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
