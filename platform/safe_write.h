// Writing a file without ever destroying the old one: the bytes go to a new
// file in the same folder, which is checked (every write, the flush to disk and
// the close) and then renamed over the target. A failed write leaves the old
// file as it was and removes the new one. The new file's name carries the
// writer's process id ("<name>.tmp-<pid>-<n>"); each save removes what a writer
// killed halfway left of the same target, and after the rename the folder is
// synced too, so the new name survives a power cut.
#pragma once

#include <string>
#include <string_view>

enum class WriteResult {
    kWritten,
    kCannotCreate, // no new file could be made in the target's folder
    kCannotWrite,  // writing, flushing, closing or the rename failed
};

// `reason` (when given) receives the system's text for a failure; every
// failure is also written to standard error as "Cannot write <path>: <reason>".
WriteResult writeFileReplacing(const std::string& path, std::string_view bytes, std::string* reason = nullptr);
