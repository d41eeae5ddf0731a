/*
 * Runs a batch of clips on a background thread: start checks the tools and the model, resets the
 * shared state and launches transcribeWorker, which takes the clips one after another through
 * ffmpeg, whisper-cli and the JSON reader. Both sides share the job object, its atomics read
 * freely and its status text, log path and results under the mutex. A clip that fails keeps the
 * error in its own result and the batch goes on. The caller polls status and progress and collects
 * with takeResults once resultsReady is set; stop cancels and joins.
 */
#include "media/transcribe_job.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "media/components.h"
#include "media/media_path.h"
#include "media/process.h"
#include "media/speech_tools.h"
#include "media/tool_discovery.h"
#include "platform/thread_start.h"

namespace {

std::string seconds3(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The error code overload does not throw for a missing file, which matters because the worker
// removes all three of a clip's files even when an early failure left some unmade.
void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(pathFromUtf8(path), ignored);
}

// A non-empty logPath makes progress() read that file, so only the whisper-cli stage passes one.
void setStatus(TranscribeJob* job, const std::string& status, const std::string& logPath) {
    std::lock_guard<std::mutex> lock(job->mutex);
    job->statusText = status;
    job->logPath = logPath;
}

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(pathFromUtf8(path), error);
}

// Cuts the item's sound into the ".wav" file; empty on success, else the error.
std::string extractSound(TranscribeJob* job, const TranscribeItem& item, const std::string& ffmpeg,
                         const std::string& wav, const std::string& log) {
    std::string path, reason;
    if (!checkMediaPath(item.path, path, reason)) return "could not read the sound: " + reason;
    // The seek and the length stand before -i and so apply to the input. A start of -0.5 is passed
    // as "0.000", and a duration under 0.1 s as "0.100".
    const std::vector<std::string> args = {ffmpeg, "-y", "-v", "error", "-nostdin", "-ss",
                                           seconds3(std::max(item.start, 0.0)), "-t",
                                           seconds3(std::max(item.duration, 0.1)), "-i", path, "-vn", "-sn",
                                           "-ac", "1", "-ar", "16000", "-c:a", "pcm_s16le", wav};
    Process child;
    std::string startError;
    int exitCode = -1;
    const bool started = child.start(args, false, false, log, startError);
    // The empty return also covers a cancelled run, so the caller has to look at cancel before it
    // uses the wav.
    if (started && !child.waitCancellable(job->cancel, exitCode)) return {};
    if (job->cancel) return {};
    if (!started) return "could not read the sound: " + startError;
    if (exitCode != 0) return "could not read the sound: " + readTextFile(log).substr(0, 200);
    return {};
}

}  // namespace

std::string readTextFile(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cancel is looked at between the steps as well as during the waits, and a clip it interrupts adds
// no result.
void transcribeWorker(TranscribeJob* job, std::vector<TranscribeItem> items, TranscribeOptions options,
                      std::string whisperCli, std::string ffmpeg) {
    for (size_t i = 0; i < items.size() && !job->cancel; ++i) {
        const TranscribeItem& item = items[i];
        job->current = int32_t(i);
        TranscribeResult result;
        result.clipId = item.clipId;
        // The three files share one base because whisper-cli itself adds ".json" to the name given
        // with -of.
        const std::string base = tempFilePath("speech_" + std::to_string(i));
        const std::string wav = base + ".wav", log = base + ".log", jsonPath = base + ".json";
        setStatus(job, "Reading the sound of " + item.name, "");
        result.error = extractSound(job, item, ffmpeg, wav, log);
        if (result.error.empty() && !job->cancel) {
            setStatus(job, "Listening to " + item.name, log);
            // -ojf asks for the JSON with tokens, which segmentWords builds words from, and -pp
            // prints the progress lines that progress() looks for in the log.
            std::vector<std::string> args = {whisperCli, "-m", options.model, "-f", wav, "-ojf", "-of", base,
                                             "-pp", "-l", options.language.empty() ? "auto" : options.language};
            if (options.translate) args.push_back("-tr");
            Process child;
            std::string startError;
            int exitCode = -1;
            if (!child.start(args, false, false, log, startError)) {
                result.error = "could not start whisper-cli: " + startError;
            } else if (child.waitCancellable(job->cancel, exitCode)) {
                if (exitCode != 0) {
                    const std::string text = readTextFile(log);
                    // The end of the log is kept: 1000 bytes of text give bytes 700 to 999, and a
                    // text of 300 or fewer is taken whole.
                    result.error = "whisper-cli failed: " + text.substr(text.size() > 300 ? text.size() - 300 : 0);
                } else {
                    parseWhisperResult(readTextFile(jsonPath), &result.words, &result.language, &result.error);
                }
            }
            // The child can still be running when a cancel cut the wait short; it is ended before
            // its files are removed.
            if (child.running) child.kill();
        }
        {
            // The log is no longer read once logPath is cleared.
            std::lock_guard<std::mutex> lock(job->mutex);
            job->logPath.clear();
        }
        removeFile(wav);
        removeFile(log);
        removeFile(jsonPath);
        // Tested after the removals, so a cancelled clip's temporary files are cleared too.
        if (job->cancel) break;
        std::lock_guard<std::mutex> lock(job->mutex);
        job->results.push_back(std::move(result));
    }
    const bool cancelled = job->cancel;
    setStatus(job, cancelled ? "Cancelled" : "Done", "");
    // With current equal to count and no log, progress() gives 1.0.
    job->current = job->count.load();
    // Set before running is cleared, so a caller that sees running false finds resultsReady
    // already settled.
    job->resultsReady = !cancelled;
    job->running = false;
}

bool TranscribeJob::start(const std::vector<TranscribeItem>& items, const TranscribeOptions& options,
                          std::string* error) {
    auto fail = [&](const char* message) {
        if (error) *error = message;
        return false;
    };
    if (running) return fail("already running");
    const std::string whisperCli = findWhisperCli();
    if (whisperCli.empty()) return fail("whisper-cli was not found");
    const std::string ffmpeg = findTool("ffmpeg");
    if (ffmpeg.empty()) return fail("ffmpeg was not found");
    if (options.model.empty() || !isRegularFile(options.model)) return fail("choose a model file (ggml-*.bin)");
    if (items.empty()) return fail("no clip with sound to listen to");
    // A finished run leaves its thread joinable, and assigning over a joinable std::thread would
    // terminate the program.
    if (thread.joinable()) thread.join();
    // The state is reset before the thread starts, because the worker reads cancel at once and may
    // even clear running before startThread returns.
    cancel = false;
    resultsReady = false;
    running = true;
    current = 0;
    count = int32_t(items.size());
    {
        std::lock_guard<std::mutex> lock(mutex);
        results.clear();
        statusText = "starting";
        logPath.clear();
    }
    std::string threadError;
    if (!startThread(thread, [this, items, options, whisperCli, ffmpeg] {
            transcribeWorker(this, items, options, whisperCli, ffmpeg);
        }, threadError)) {
        running = false;
        if (error) *error = threadError;
        return false;
    }
    return true;
}

// The mutex is not held during the join, since the worker needs it to finish.
void TranscribeJob::stop() {
    cancel = true;
    if (thread.joinable()) thread.join();
    running = false;
}

std::string TranscribeJob::status() {
    std::lock_guard<std::mutex> lock(mutex);
    return statusText;
}

float TranscribeJob::progress() {
    std::string log;
    {
        // Only the path is copied under the lock; the file is read outside it so the worker is not
        // held up.
        std::lock_guard<std::mutex> lock(mutex);
        log = logPath;
    }
    double p = 0;
    if (!log.empty()) {
        const std::string text = readTextFile(log);
        // The last match is the newest report. The 10 is the length of "progress =", and strtod
        // skips the blanks after it: "progress =  45%" gives 0.45.
        const size_t at = text.size() >= 10 ? text.rfind("progress =") : std::string::npos;
        if (at != std::string::npos) {
            p = std::clamp(std::strtod(text.c_str() + at + 10, nullptr) / 100.0, 0.0, 1.0);
        }
    }
    // The second of four clips (current 1) at 0.5 gives 1.5 / 4 = 0.375. The max avoids a division
    // by zero before the first start.
    const double total = (current + p) / std::max<int32_t>(count, 1);
    return float(std::clamp(total, 0.0, 1.0));
}

std::vector<TranscribeResult> TranscribeJob::takeResults() {
    // Joins only a worker that has declared itself finished, so a call during a run does not wait
    // for the batch.
    if (!running && thread.joinable()) thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    resultsReady = false;
    std::vector<TranscribeResult> taken;
    taken.swap(results);
    return taken;
}
