#!/usr/bin/env python3
"""Checks that the test suite leaves the user's folders alone.

`snapshot STATE TESTS_ROOT` runs before any test: it records every file (with
a hash of its bytes) in the program's folders under the user's data, settings
and cache folders, the entries of every folder a test is started in (each
folder under TESTS_ROOT that holds a CTestTestfile.cmake), and the entries of
the system's temporary folder: its files whose names start with "oxtaline"
(other programs use that folder too, and the folders there belong to test
runs that may still be going on).
`compare STATE` runs after the last test and fails, naming each difference,
when any of that changed.
`wiring ISOLATED CTEST BUILD_DIR` fails when CTest would start any test other
than these two without the ISOLATED wrapper first on its command line, or
without needing the check around it (so a test added with a bare add_test
cannot slip past).
`--self-test` runs these on small trees of its own and checks that a changed
setting, a new setting, a file left in a start folder and a test wired without
the wrapper or the check are each reported.
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile

PROGRAM_FOLDER = "Oxtaline"
FIXTURE = "user_folders_untouched"
RUNNING_PREFIX = "oxtaline-run-"  # the folders isolated.sh makes, removed when its test ends
CHECK_TESTS = ("Isolation.RecordUserFolders", "Isolation.NoTestTouchedUserFoldersOrLeftFiles")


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


def temp_folder(env):
    return env.get("TMPDIR") or "/tmp"


def temp_entries(env):
    folder = temp_folder(env)
    try:
        names = os.listdir(folder)
    except OSError:
        return []
    # Only files: the folders there are made with mkdtemp by test runs that
    # may still be going on (another build's, or another user's).
    return sorted(os.path.join(folder, n) for n in names
                  if n.startswith("oxtaline") and not n.startswith(RUNNING_PREFIX)
                  and os.path.isfile(os.path.join(folder, n)))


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
    return {"settings": settings, "starts": starts, "temp": temp_entries(env)}


def differences(before, after):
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
    for path in sorted(set(after.get("temp", [])) - set(before.get("temp", []))):
        found.append("left in the temporary folder: " + path)
    return found


def snapshot(state, tests_root):
    with open(state, "w") as f:
        json.dump({"tests_root": tests_root, "snapshot": take(os.environ, tests_root)}, f)
    return 0


def compare(state):
    with open(state) as f:
        saved = json.load(f)
    found = differences(saved["snapshot"], take(os.environ, saved["tests_root"]))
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
        open(os.path.join(env["TMPDIR"], "oxtaline_graded_preview.png"), "w").close()
        open(os.path.join(env["TMPDIR"], "someone-else.tmp"), "w").close()
        os.makedirs(os.path.join(env["TMPDIR"], RUNNING_PREFIX + "abc123"))
        os.makedirs(os.path.join(env["TMPDIR"], "oxtaline-test-abc123"))

        found = differences(before, take(env, tests_root))
        expected = [
            "changed in the user's settings: " + os.path.join(prefs, "recent.txt"),
            "written into the user's settings: " + os.path.join(config, "settings.ini"),
            "left in the folder a test starts in: " + os.path.join(start, "beach_grade.png"),
            "left in the temporary folder: " + os.path.join(env["TMPDIR"], "oxtaline_graded_preview.png"),
        ]
        if sorted(found) != sorted(expected):
            failures.append("reported %s, expected %s" % (found, expected))

    needs = {"name": "FIXTURES_REQUIRED", "value": [FIXTURE]}
    tests = [
        {"name": CHECK_TESTS[0], "command": ["python3", "check_isolation.py"]},
        {"name": "Good.Test", "command": ["/t/isolated.sh", "/t/bin/x"], "properties": [needs]},
        {"name": "Bare.Test", "command": ["/t/with_display.sh", "/t/bin/x"], "properties": [needs]},
        {"name": "Unchecked.Test", "command": ["/t/isolated.sh", "/t/bin/x"], "properties": []},
    ]
    found = badly_wired(tests, "/t/isolated.sh")
    expected = ["Bare.Test: not started through /t/isolated.sh",
                "Unchecked.Test: does not need the " + FIXTURE + " check"]
    if found != expected:
        failures.append("wiring: reported %s, expected %s" % (found, expected))
    for line in failures:
        print(line)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) == 4 and argv[1] == "snapshot":
        return snapshot(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "compare":
        return compare(argv[2])
    if len(argv) == 5 and argv[1] == "wiring":
        return wiring(argv[2], argv[3], argv[4])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
