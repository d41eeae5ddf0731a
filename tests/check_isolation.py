#!/usr/bin/env python3
"""Checks that the test suite leaves the user's folders alone.

`snapshot STATE TESTS_ROOT LEFTOVERS` runs before any test: it records every
file (with a hash of its bytes) in the program's folders under the user's
data, settings and cache folders and the entries of every folder a test is
started in (each folder under TESTS_ROOT that holds a CTestTestfile.cmake),
and empties LEFTOVERS, where isolated.sh notes the program files ("oxtaline*")
each test left in the temporary folder it was given.
`compare STATE` runs after the last test and fails, naming each difference,
when any of that changed or a test left a file in its temporary folder. The
system's temporary folder itself is not judged: other copies of the program
running at the same time leave their files there too, and no test of the
suite writes there (isolated.sh gives each one a temporary folder of its own,
and `literals` below refuses a test that names a fixed path there).
`wiring ISOLATED CTEST BUILD_DIR` fails when CTest would start any test other
than these two without the ISOLATED wrapper first on its command line (with
the file for leftovers), or without needing the check around it (so a test
added with a bare add_test cannot slip past).
`literals TESTS_SOURCE` fails when a test's C++ source names a fixed path in
the system's temporary folder, which the suite's temporary folders cannot
cover: a string literal (comments aside) holding "/tmp" or "/var/tmp" as a
whole path at its start or after a space or "=" ("/tmp/out.mov",
"-y /tmp/x", "/tmp"). Only the test support's temporary-folder code
(support/temp_folder.cpp, the fallback when TMPDIR is unset) may; a test that
needs a file makes it in a TempFolder, and a path only compared or handed on
uses a folder that is no temporary one ("/pictures/out.mov").
`--self-test` runs these on small trees of its own and checks that a changed
setting, a new setting, a file left in a start folder, a file a test left in
its temporary folder and a test wired without the wrapper or the check are
each reported, and that a file another program leaves in the system's
temporary folder is not.
"""
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile

PROGRAM_FOLDER = "Oxtaline"
FIXTURE = "user_folders_untouched"
LEFTOVERS_OPTION = "--leftovers="  # isolated.sh's first argument: where it notes the files a test left
ISOLATED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "isolated.sh")
CHECK_TESTS = ("Isolation.RecordUserFolders", "Isolation.NoTestTouchedUserFoldersOrLeftFiles")
TEST_SOURCE_ENDINGS = (".cpp", ".cc", ".h", ".hpp")
MAY_NAME_SYSTEM_TEMP = ("support/temp_folder.cpp",)  # relative to the tests' source folder
CPP_COMMENT_OR_LITERAL = re.compile(
    r"""//[^\n]*|/\*.*?\*/|(R"([^(\s]*)\((.*?)\)\2"|"((?:\\.|[^"\\\n])*)")|'(?:\\.|[^'\\\n])*'""", re.S)
SYSTEM_TEMP_PATH = re.compile(r'(?:^|[\s=])(?:/var)?/tmp(?=/|\s|$)')


def user_folders(env):
    home = env.get("HOME", os.path.expanduser("~"))
    bases = [
        env.get("XDG_DATA_HOME") or os.path.join(home, ".local", "share"),
        env.get("XDG_CONFIG_HOME") or os.path.join(home, ".config"),
        env.get("XDG_CACHE_HOME") or os.path.join(home, ".cache"),
    ]
    return [os.path.join(base, PROGRAM_FOLDER) for base in bases]


def start_folders(tests_root):
    found = []
    for folder, dirs, files in os.walk(tests_root):
        dirs[:] = [d for d in dirs if d not in ("CMakeFiles", "bin")]
        if "CTestTestfile.cmake" in files:
            found.append(folder)
    return sorted(found)


def leftovers(path):
    """The lines isolated.sh noted: (test command, file name) pairs."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    return sorted(tuple(line.rsplit("\t", 1)) if "\t" in line else ("?", line) for line in lines if line)


def file_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


def settings_files(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            try:
                files[path] = file_hash(path)
            except OSError as e:
                files[path] = "unreadable: " + e.strerror
    return files


def take(env, tests_root):
    settings = {}
    for folder in user_folders(env):
        settings.update(settings_files(folder))
    starts = {folder: sorted(os.listdir(folder)) for folder in start_folders(tests_root)}
    return {"settings": settings, "starts": starts}


def differences(before, after, left=()):
    found = []
    old, new = before["settings"], after["settings"]
    for path in sorted(set(old) | set(new)):
        if path not in new:
            found.append("removed from the user's settings: " + path)
        elif path not in old:
            found.append("written into the user's settings: " + path)
        elif old[path] != new[path]:
            found.append("changed in the user's settings: " + path)
    for folder, entries in sorted(before["starts"].items()):
        now = set(after["starts"].get(folder, []))
        for name in sorted(now - set(entries)):
            found.append("left in the folder a test starts in: " + os.path.join(folder, name))
    for command, name in left:
        found.append("left in its temporary folder by " + command + ": " + name)
    return found


def snapshot(state, tests_root, leftovers_file):
    open(leftovers_file, "w").close()
    with open(state, "w") as f:
        json.dump({"tests_root": tests_root, "leftovers": leftovers_file,
                   "snapshot": take(os.environ, tests_root)}, f)
    return 0


def compare(state):
    with open(state) as f:
        saved = json.load(f)
    found = differences(saved["snapshot"], take(os.environ, saved["tests_root"]), leftovers(saved["leftovers"]))
    for line in found:
        print(line)
    if found:
        print("Every test runs with folders of its own, its temporary folder too (tests/isolated.sh); "
              "a test that writes elsewhere must use a temporary folder. "
              "The user's settings can also have been changed during the run by "
              "something outside it (the program itself, or tests of another "
              "build that runs them without isolated.sh).")
    return 1 if found else 0


def badly_wired(tests, isolated):
    found = []
    for test in tests:
        if test["name"] in CHECK_TESTS:
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        command = test.get("command") or []
        if not command or os.path.realpath(command[0]) != os.path.realpath(isolated):
            found.append(test["name"] + ": not started through " + isolated)
        elif len(command) < 2 or not command[1].startswith(LEFTOVERS_OPTION):
            found.append(test["name"] + ": " + isolated + " is not told where to note leftovers (" +
                         LEFTOVERS_OPTION + "FILE)")
        if FIXTURE not in properties.get("FIXTURES_REQUIRED", []):
            found.append(test["name"] + ": does not need the " + FIXTURE + " check")
    return found


def wiring(isolated, ctest, build_dir):
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build_dir, capture_output=True, text=True)
    if listing.returncode != 0:
        print(listing.stderr)
        return 1
    found = badly_wired(json.loads(listing.stdout)["tests"], isolated)
    for line in found:
        print(line)
    return 1 if found else 0


def fixed_temporary_paths(text):
    """(line, literal) for each string literal of a C++ text that names a path
    in the system's temporary folder."""
    found = []
    for m in CPP_COMMENT_OR_LITERAL.finditer(text):
        if not m.group(1):
            continue  # a comment or a character literal
        body = m.group(3) if m.group(3) is not None else m.group(4)
        if SYSTEM_TEMP_PATH.search(body):
            found.append((text.count("\n", 0, m.start()) + 1, m.group(1)))
    return found


def literal_faults(tests_source):
    found = []
    for folder, dirs, files in os.walk(tests_source):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, tests_source).replace(os.sep, "/")
            if not name.endswith(TEST_SOURCE_ENDINGS) or rel in MAY_NAME_SYSTEM_TEMP:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for line, literal in fixed_temporary_paths(f.read()):
                    found.append("%s:%d: a fixed path in the system's temporary folder: %s" % (rel, line, literal))
    return found


def literals(tests_source):
    found = literal_faults(tests_source)
    for line in found:
        print(line)
    if found:
        print("A test makes its files in a test_support::TempFolder (under the TMPDIR isolated.sh gives it); "
              "a path only compared or handed on names a folder that is no temporary one.")
    return 1 if found else 0


def self_test_literals():
    """The literal check on a small tree: each way of naming the system's
    temporary folder is found, the support's fallback and look-alikes are not."""
    failures = []
    with tempfile.TemporaryDirectory() as root:
        files = {
            "support/temp_folder.cpp": 'std::string base = tmp ? tmp : "/tmp";\n',
            "media/good_test.cpp": ('// writes nothing to /tmp/x\n'
                                    'const char* a = "/pictures/tmp/a.png", *b = "/tmpfiles/b", *c = "file:///tmp/c";\n'
                                    'const char* d = "my/tmp/d"; char e = \'/\';\n'),
            "media/bad_test.cpp": ('#include <string>\n'
                                   'const char* a = "/tmp/out.mov";\n'
                                   'auto b = std::string("/var/tmp") + "/x";\n'
                                   'auto c = R"({"path": "/x",\n  "args": "-y /tmp/elsewhere"})";\n'
                                   'auto d = "--out=/tmp/e";\n'),
            "media/notes.txt": '"/tmp/ignored"\n',
        }
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        found = literal_faults(root)
        expected = [
            "media/bad_test.cpp:2: a fixed path in the system's temporary folder: \"/tmp/out.mov\"",
            "media/bad_test.cpp:3: a fixed path in the system's temporary folder: \"/var/tmp\"",
            "media/bad_test.cpp:4: a fixed path in the system's temporary folder: "
            "R\"({\"path\": \"/x\",\n  \"args\": \"-y /tmp/elsewhere\"})\"",
            "media/bad_test.cpp:6: a fixed path in the system's temporary folder: \"--out=/tmp/e\"",
        ]
        if found != expected:
            failures.append("literals: reported %s, expected %s" % (found, expected))
    return failures


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        env = {"HOME": os.path.join(root, "home"), "TMPDIR": os.path.join(root, "tmp")}
        os.makedirs(env["TMPDIR"])
        open(os.path.join(env["TMPDIR"], "other-program.sock"), "w").close()
        prefs = os.path.join(root, "home", ".local", "share", PROGRAM_FOLDER, PROGRAM_FOLDER)
        os.makedirs(prefs)
        with open(os.path.join(prefs, "recent.txt"), "w") as f:
            f.write("/pictures/a.png\n")
        tests_root = os.path.join(root, "build", "tests")
        start = os.path.join(tests_root, "app")
        os.makedirs(os.path.join(start, "CMakeFiles"))
        open(os.path.join(start, "CTestTestfile.cmake"), "w").close()

        before = take(env, tests_root)
        if differences(before, take(env, tests_root)):
            failures.append("an untouched tree is reported as changed")

        with open(os.path.join(prefs, "recent.txt"), "w") as f:
            f.write("/tmp/oxtaline-test-1/deleted.png\n")
        config = os.path.join(root, "home", ".config", PROGRAM_FOLDER)
        os.makedirs(config)
        with open(os.path.join(root, "home", ".config", "other-program.ini"), "w") as f:
            f.write("not ours\n")
        with open(os.path.join(config, "settings.ini"), "w") as f:
            f.write("x=1\n")
        open(os.path.join(start, "beach_grade.png"), "w").close()
        open(os.path.join(start, "CMakeFiles", "build-output"), "w").close()
        # Another copy of the program, outside the suite, leaves its files in
        # the system's temporary folder while the tests run: not ours.
        open(os.path.join(env["TMPDIR"], "oxtaline_export_bench.png"), "w").close()
        os.makedirs(os.path.join(env["TMPDIR"], "oxtaline-abc123"))

        # A test through the real wrapper: a program file it leaves in its
        # temporary folder is noted, its folders, other files and a test that
        # leaves nothing are not, and its exit status passes through.
        ledger = os.path.join(root, "leftovers.txt")
        open(ledger, "w").close()
        runs = [
            ('touch "$TMPDIR/oxtaline_graded_preview.png" "$TMPDIR/someone-else.tmp"; '
             'mkdir "$TMPDIR/oxtaline-test-abc123"; exit 3', 3),
            ('exit 0', 0),
        ]
        for script, status in runs:
            run = subprocess.run([ISOLATED, LEFTOVERS_OPTION + ledger, "sh", "-c", script],
                                 env=dict(env, PATH=os.environ.get("PATH", "/usr/bin:/bin")))
            if run.returncode != status:
                failures.append("isolated.sh returned %d for a command that returned %d" % (run.returncode, status))
        if [n for n in os.listdir(env["TMPDIR"]) if n.startswith("oxtaline-run-")]:
            failures.append("isolated.sh left its folders behind")

        found = differences(before, take(env, tests_root), leftovers(ledger))
        expected = [
            "changed in the user's settings: " + os.path.join(prefs, "recent.txt"),
            "written into the user's settings: " + os.path.join(config, "settings.ini"),
            "left in the folder a test starts in: " + os.path.join(start, "beach_grade.png"),
            "left in its temporary folder by sh -c " + runs[0][0] + ": oxtaline_graded_preview.png",
        ]
        if sorted(found) != sorted(expected):
            failures.append("reported %s, expected %s" % (found, expected))

    needs = {"name": "FIXTURES_REQUIRED", "value": [FIXTURE]}
    noted = LEFTOVERS_OPTION + "/t/leftovers.txt"
    tests = [
        {"name": CHECK_TESTS[0], "command": ["python3", "check_isolation.py"]},
        {"name": "Good.Test", "command": ["/t/isolated.sh", noted, "/t/bin/x"], "properties": [needs]},
        {"name": "Bare.Test", "command": ["/t/with_display.sh", "/t/bin/x"], "properties": [needs]},
        {"name": "Unchecked.Test", "command": ["/t/isolated.sh", noted, "/t/bin/x"], "properties": []},
        {"name": "Unnoted.Test", "command": ["/t/isolated.sh", "/t/bin/x"], "properties": [needs]},
    ]
    found = badly_wired(tests, "/t/isolated.sh")
    expected = ["Bare.Test: not started through /t/isolated.sh",
                "Unchecked.Test: does not need the " + FIXTURE + " check",
                "Unnoted.Test: /t/isolated.sh is not told where to note leftovers (" + LEFTOVERS_OPTION + "FILE)"]
    if found != expected:
        failures.append("wiring: reported %s, expected %s" % (found, expected))
    for line in failures:
        print(line)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if argv[1:] == ["literals", "--self-test"]:
        failures = self_test_literals()
        for line in failures:
            print(line)
        return 1 if failures else 0
    if len(argv) == 3 and argv[1] == "literals":
        return literals(argv[2])
    if len(argv) == 5 and argv[1] == "snapshot":
        return snapshot(argv[2], argv[3], argv[4])
    if len(argv) == 3 and argv[1] == "compare":
        return compare(argv[2])
    if len(argv) == 5 and argv[1] == "wiring":
        return wiring(argv[2], argv[3], argv[4])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
