// The system's file dialogs: open one file, open several, save under a
// suggested name, pick a folder. Each runs the desktop's dialog tool (zenity,
// else kdialog) as a child process with an argument list and waits for it, so
// callers run them between interface frames. Paths are UTF-8.
#pragma once

#include <string>
#include <vector>

namespace file_dialog {

// One filter of the dialog: a name and comma-separated extensions without dots
// ("Images", "jpg,png").
struct Filter {
    std::string name;
    std::string extensions;
};

struct Result {
    enum class Outcome { kChosen, kCancelled, kUnavailable };
    Outcome outcome = Outcome::kCancelled;
    std::vector<std::string> paths;  // chosen paths, in the dialog's order
    std::string error;               // why no dialog could be shown (kUnavailable)
    bool chosen() const { return outcome == Outcome::kChosen && !paths.empty(); }
};

Result openFile(const std::vector<Filter>& filters, const std::string& defaultFolder = {});
Result openFiles(const std::vector<Filter>& filters, const std::string& defaultFolder = {});
// `suggested` is a file name or a path; the tool asks before replacing a file.
Result saveFile(const std::vector<Filter>& filters, const std::string& defaultFolder, const std::string& suggested);
Result pickFolder(const std::string& defaultFolder = {});

// ---- the pieces, for tests ----
enum class Kind { kOpen, kOpenMany, kSave, kFolder };
enum class Tool { kZenity, kKdialog };

// The argument list (program name first) for one dialog.
std::vector<std::string> dialogArguments(Tool tool, Kind kind, const std::vector<Filter>& filters,
                                         const std::string& defaultFolder, const std::string& suggested);
// Turns what the tool printed into paths (one per line for kdialog's several
// files and zenity's separator-split list).
std::vector<std::string> parseOutput(Tool tool, Kind kind, const std::string& out);
// The status text that explains why no dialog opened, empty when one can.
std::string unavailableReason();

// Runs one dialog with the first tool found on the search path.
Result run(Kind kind, const std::vector<Filter>& filters, const std::string& defaultFolder,
           const std::string& suggested);

}  // namespace file_dialog
