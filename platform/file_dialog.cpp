/*
 * Shows a file dialog by running zenity or kdialog as a child process and reading the chosen paths
 * from its standard output. The public functions all go through run, which checks that a dialog is
 * possible, picks the tool, builds its arguments, waits for it to exit and turns exit code and
 * output into a Result. Nothing is kept between calls, and the calling thread blocks until the
 * dialog closes.
 */
#include "platform/file_dialog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace file_dialog {
namespace {

// Between the paths of a multiple choice: a line break, which no sensible file
// name holds (zenity's default "|" does appear in names).
constexpr const char* kSeparator = "\n";

// Trims blanks and leading dots and drops empty entries: " .jpg, png,," gives "jpg" and "png". The
// last entry has no comma, so its end is set to the list's size, which moves start past the size
// and ends the loop.
std::vector<std::string> splitExtensions(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string ext = list.substr(start, end - start);
        while (!ext.empty() && (ext.front() == ' ' || ext.front() == '.')) ext.erase(ext.begin());
        while (!ext.empty() && ext.back() == ' ') ext.pop_back();
        if (!ext.empty()) out.push_back(ext);
        start = end + 1;
    }
    return out;
}

// "*.jpg *.JPG ...": the dialogs match patterns case-sensitively, while camera
// files often carry upper-case extensions.
std::string patterns(const Filter& filter) {
    std::string out;
    for (const std::string& ext : splitExtensions(filter.extensions)) {
        std::string upper = ext, lower = ext;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Lower case comes first; "jpg" gives "*.jpg *.JPG", while an extension without letters,
        // such as "001", is the same in both forms and is added once.
        for (const std::string& form : {lower, upper}) {
            if (!out.empty()) out += ' ';
            out += "*." + form;
            if (upper == lower) break;
        }
    }
    return out;
}

// An absolute name wins over the folder. An empty name gives the folder with a slash at its end,
// which dialogArguments relies on.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (!name.empty() && name.front() == '/') return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The regular-file test is needed because directories usually carry the execute bit too.
bool isExecutable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Returns the full path of the first match in PATH order, or an empty string. Empty PATH entries
// are skipped, so the current directory is not searched through them.
std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty() && isExecutable(folder + "/" + name)) return folder + "/" + name;
        start = end + 1;
    }
    return {};
}

// A variable that is set but empty counts as no display.
bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Runs the argument list with its standard output in a pipe; standard error
// goes nowhere (the tools print toolkit warnings). -1 when it cannot start.
int runCapturing(const std::vector<std::string>& args, const std::string& program, std::string& out) {
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the started tool; the copy made on its
    // standard output does not inherit the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which must stay unchanged until the spawn returns.
    // The cast only satisfies the char* signature.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Takes the full path and does no search of its own. Failure comes back as an error number in
    // rc, not through errno.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or the read loop would never see end
    // of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[4096];
    // Output is drained before waitpid: a tool that filled the pipe would block on writing and
    // never exit. A read interrupted by a signal is retried.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) out.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool killed by a signal gives 255, which stays distinct from the -1 for one that never
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

}  // namespace

std::vector<std::string> dialogArguments(Tool tool, Kind kind, const std::vector<Filter>& filters,
                                         const std::string& defaultFolder, const std::string& suggested) {
    std::vector<std::string> args;
    if (tool == Tool::kZenity) {
        args = {"zenity", "--file-selection"};
        switch (kind) {
        case Kind::kOpen:
            break;
        case Kind::kOpenMany:
            args.push_back("--multiple");
            // parseOutput splits on a line break, so this separator and that function must change
            // together.
            args.push_back(std::string("--separator=") + kSeparator);
            break;
        case Kind::kSave:
            args.push_back("--save");
            args.push_back("--confirm-overwrite");
            break;
        case Kind::kFolder:
            args.push_back("--directory");
            break;
        }
        if (kind == Kind::kSave) {
            if (!suggested.empty() || !defaultFolder.empty())
                args.push_back("--filename=" + joinPath(defaultFolder, suggested));
        } else if (!defaultFolder.empty()) {
            // The slash at the end makes zenity open inside the folder: "/home/a/" starts in a,
            // whereas "/home/a" would select a within /home.
            args.push_back("--filename=" + joinPath(defaultFolder, ""));
            if (args.back().back() != '/') args.back() += '/';
        }
        // A filter named "Images" with "jpg" becomes "--file-filter=Images | *.jpg *.JPG".
        if (kind != Kind::kFolder)
            for (const Filter& f : filters) args.push_back("--file-filter=" + f.name + " | " + patterns(f));
        return args;
    }
    // kdialog: "pattern|description" lines.
    std::string filterText;
    // The same filter reads "*.jpg *.JPG|Images" here, and several are joined by line breaks into
    // one argument.
    for (const Filter& f : filters) {
        if (!filterText.empty()) filterText += '\n';
        filterText += patterns(f) + "|" + f.name;
    }
    // kdialog takes the start folder by position, ahead of the filter, so something must stand
    // there even without a default folder.
    const std::string start = defaultFolder.empty() ? std::string(".") : defaultFolder;
    args = {"kdialog"};
    switch (kind) {
    case Kind::kOpen:
        args.insert(args.end(), {"--getopenfilename", start});
        break;
    case Kind::kOpenMany:
        args.insert(args.end(), {"--getopenfilename", start, "--multiple", "--separate-output"});
        break;
    case Kind::kSave:
        args.insert(args.end(), {"--getsavefilename", suggested.empty() ? start : joinPath(defaultFolder, suggested)});
        break;
    case Kind::kFolder:
        args.insert(args.end(), {"--getexistingdirectory", start});
        // Returns early because picking a folder takes no filter argument.
        return args;
    }
    if (!filterText.empty()) args.push_back(filterText);
    return args;
}

// Strips the line break that the tools print after the last path. For a single choice the rest is
// one path, even with a line break inside; for several, each non-empty line is a path. Empty
// output gives an empty list.
std::vector<std::string> parseOutput(Tool tool, Kind kind, const std::string& out) {
    (void)tool;
    std::vector<std::string> paths;
    std::string text = out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return paths;
    if (kind != Kind::kOpenMany) {
        paths.push_back(text);
        return paths;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) paths.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

std::string unavailableReason() {
    if (!haveDisplay()) return "No file dialog: no display to show it on";
    if (findOnPath("zenity").empty() && findOnPath("kdialog").empty())
        return "No file dialog: install zenity (or kdialog)";
    return {};
}

Result run(Kind kind, const std::vector<Filter>& filters, const std::string& defaultFolder,
           const std::string& suggested) {
    Result result;
    if (const std::string reason = unavailableReason(); !reason.empty()) {
        result.outcome = Result::Outcome::kUnavailable;
        result.error = reason;
        return result;
    }
    // zenity is preferred when both are installed. The check above has already found one of them.
    Tool tool = Tool::kZenity;
    std::string program = findOnPath("zenity");
    if (program.empty()) {
        tool = Tool::kKdialog;
        program = findOnPath("kdialog");
    }
    std::string out;
    // The argument list starts with the tool's bare name, while program holds the path that is
    // executed.
    const int code = runCapturing(dialogArguments(tool, kind, filters, defaultFolder, suggested), program, out);
    if (code < 0) {
        result.outcome = Result::Outcome::kUnavailable;
        result.error = "No file dialog: " + program + " could not be started";
        return result;
    }
    // 0: chosen; 1: cancelled or closed; anything else: the tool failed, which
    // for the user is the same as no choice.
    if (code == 0) result.paths = parseOutput(tool, kind, out);
    // Decided by the paths, not the exit code, so a tool that exits with 0 but prints nothing also
    // counts as cancelled.
    result.outcome = result.paths.empty() ? Result::Outcome::kCancelled : Result::Outcome::kChosen;
    return result;
}

Result openFile(const std::vector<Filter>& filters, const std::string& defaultFolder) {
    return run(Kind::kOpen, filters, defaultFolder, {});
}
Result openFiles(const std::vector<Filter>& filters, const std::string& defaultFolder) {
    return run(Kind::kOpenMany, filters, defaultFolder, {});
}
Result saveFile(const std::vector<Filter>& filters, const std::string& defaultFolder, const std::string& suggested) {
    return run(Kind::kSave, filters, defaultFolder, suggested);
}
Result pickFolder(const std::string& defaultFolder) { return run(Kind::kFolder, {}, defaultFolder, {}); }

}  // namespace file_dialog
