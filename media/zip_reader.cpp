/*
 * Unpacks the ffmpeg programs and shared libraries from a downloaded zip held whole in memory.
 * unzipFfmpeg finds the end record, walks the central directory from there, and for each member
 * that isWantedFfmpegMember accepts follows the offset to the local header and its data. Sizes and
 * offsets are checked before the bytes they lead to are read or room is made for them. The data is
 * copied or inflated, and writeMember puts it in place through a temporary name. The first failure
 * stops the walk and sets the error, and members written before it stay on disk.
 */
#include "media/zip_reader.h"

#include <stb_image.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <vector>

#include "media/components.h"
#include "media/process.h"

namespace {

// These are compared with read32's result, so they are written as the little-endian value of the
// four bytes in the file.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// The size of the end record without its comment, which makes it the smallest size a zip can have.
constexpr uint64_t kEndRecordSize = 22;
// The comment's length is a 16-bit field, which bounds how far from the file's end the record can
// begin.
constexpr uint64_t kMaxCommentSize = 65535;
// A 32-bit size field holding this value says that the real size is in a zip64 extra field.
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
// Deflate never expands data by more than about 1032 to 1; a larger declared
// size is a damaged or hostile archive.
constexpr uint64_t kDeflateLimit = 1032;
// Added to the ratio limit to leave room for very short streams: 10 compressed bytes may declare
// up to 10 * 1032 + 1024 = 11344.
constexpr uint64_t kDeflateMargin = 1024;
constexpr size_t kInputPadding = 8;

// Zip numbers are little-endian: bytes 0x50 0x4b give 0x4b50. Going through unsigned char keeps
// bytes above 127 from sign-extending. The caller must have checked that at + 2 is within the
// data.
uint32_t read16(const std::vector<char>& data, uint64_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t read32(const std::vector<char>& data, uint64_t at) {
    return read16(data, at) | read16(data, at + 2) << 16;
}

bool isProgramName(const std::string& base) {
    return base == "ffmpeg" || base == "ffprobe" || base == "ffmpeg.exe" || base == "ffprobe.exe";
}

// Takes names that end in ".so" or carry a version after it, such as "libavcodec.so.61". It
// expects a lowercase name without folders.
bool isLibraryName(const std::string& base) {
    if (base.size() < 4 || base == "." || base == "..") return false;
    // A zero byte would end the path early in the system calls.
    if (base.find('\0') != std::string::npos) return false;
    return (base.size() >= 3 && base.compare(base.size() - 3, 3, ".so") == 0) || base.find(".so.") != std::string::npos;
}

// A failed member write is told on standard error with the system's reason;
// the caller's message stays "could not write " + target.
bool memberNotWritten(const std::string& target, int err) {
    std::fprintf(stderr, "Cannot write %s: %s\n", target.c_str(), std::strerror(err));
    return false;
}

// Writes under "<target>.part" and renames at the end, so a half-written file never stands under
// the target's name.
bool writeMember(const std::string& target, const std::vector<char>& bytes, bool executable) {
    const std::string part = target + ".part";
    const int fd = openPrivateFileForWriting(part);
    if (fd < 0) return memberNotWritten(target, errno);
    size_t written = 0;
    int err = 0;
    // write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a result of 0 counts as a full disk instead of looping for
    // ever.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        written += size_t(n);
    }
    // fchmod sets the exact mode, as the umask does not apply to it.
    if (err == 0 && ::fchmod(fd, executable ? 0755 : 0644) != 0) err = errno;
    // close can report a late write error, so its result counts, but it does not replace an
    // earlier one.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(part.c_str());
        return memberNotWritten(target, err);
    }
    std::error_code error;
    std::filesystem::rename(pathFromUtf8(part), pathFromUtf8(target), error);
    if (error) {
        // A failed rename is tried once more with the target removed. The second rename sets
        // `error` anew, so the outcome of the removal does not count.
        std::filesystem::remove(pathFromUtf8(target), error);
        std::filesystem::rename(pathFromUtf8(part), pathFromUtf8(target), error);
        if (error) {
            ::unlink(part.c_str());
            return memberNotWritten(target, error.value());
        }
    }
    return true;
}

}  // namespace

// A program is wanted wherever it lies, a library only when "bin/" or "lib/" occurs in its path:
// "x/lib/libavutil.so.59" is taken, "x/doc/libavutil.so.59" is not.
bool isWantedFfmpegMember(const std::string& memberName) {
    const std::string base = toLower(fileNameOf(memberName));
    if (isProgramName(base)) return true;
    const std::string lower = toLower(memberName);
    const bool inFolder = lower.find("bin/") != std::string::npos || lower.find("lib/") != std::string::npos;
    return inFolder && isLibraryName(base);
}

bool unzipFfmpeg(const std::string& archivePath, const std::string& destination, std::string& error) {
    std::ifstream in(pathFromUtf8(archivePath), std::ios::binary | std::ios::ate);
    if (!in) {
        error = "could not open the downloaded file";
        return false;
    }
    const std::streamoff fileSize = in.tellg();
    // This also catches the -1 of a failed tellg, and it keeps size - kEndRecordSize below from
    // wrapping round.
    if (fileSize <= 21) {
        error = "the downloaded file is not a zip";
        return false;
    }
    std::vector<char> data;
    try {
        data.resize(size_t(fileSize));
    } catch (const std::bad_alloc&) {
        error = "could not open the downloaded file";
        return false;
    }
    in.seekg(0);
    if (!in.read(data.data(), fileSize)) {
        error = "could not open the downloaded file";
        return false;
    }
    in.close();
    const uint64_t size = data.size();

    uint64_t end = UINT64_MAX;
    // Searched from the back because a comment may follow the end record. The test for 0 comes
    // before the step down, since `at` is unsigned and would wrap.
    for (uint64_t at = size - kEndRecordSize;; --at) {
        if (size - at > kEndRecordSize + kMaxCommentSize) break;
        if (read32(data, at) == kEndSignature) {
            end = at;
            break;
        }
        if (at == 0) break;
    }
    if (end == UINT64_MAX) {
        error = "the downloaded file is not a zip";
        return false;
    }
    // The record holds the number of entries at byte 10 and the central directory's offset at byte
    // 16, both inside the 22 bytes known to be there.
    const uint32_t entries = read16(data, end + 10);
    uint64_t entry = read32(data, end + 16);
    if (entries == 0) {
        error = "ffmpeg was not in the downloaded file";
        return false;
    }
    int written = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // 46 bytes is the fixed part of a central record. The sums are 64-bit, so 32-bit fields
        // from the file cannot overflow them.
        if (entry + 46 > size || read32(data, entry) != kCentralSignature) {
            error = "the zip is damaged";
            return false;
        }
        const uint32_t method = read16(data, entry + 10);
        const uint32_t compressedSize = read32(data, entry + 20);
        const uint32_t uncompressedSize = read32(data, entry + 24);
        const uint64_t nameLength = read16(data, entry + 28);
        const uint64_t extraLength = read16(data, entry + 30);
        const uint64_t commentLength = read16(data, entry + 32);
        const uint64_t localOffset = read32(data, entry + 42);
        if (entry + 46 + nameLength > size) {
            error = "the zip is damaged";
            return false;
        }
        const std::string name(data.data() + entry + 46, nameLength);
        // Not checked here; the test at the top of the next round does that before anything is
        // read there.
        const uint64_t next = entry + 46 + nameLength + extraLength + commentLength;
        const std::string base = toLower(fileNameOf(name));
        if (!isWantedFfmpegMember(name) || name.back() == '/') {
            entry = next;
            continue;
        }
        // Stands after the skip, so an unwanted zip64 member does not fail the archive.
        if (compressedSize == kZip64Marker || uncompressedSize == kZip64Marker) {
            error = "the zip uses a format that is not supported (zip64)";
            return false;
        }
        if (localOffset + 30 > size || read32(data, localOffset) != kLocalSignature) {
            error = "the zip is damaged";
            return false;
        }
        // The local header has its own name and extra lengths, which may differ from the central
        // ones, so the data's beginning must be worked out from these.
        const uint64_t dataStart = localOffset + 30 + read16(data, localOffset + 26) + read16(data, localOffset + 28);
        if (dataStart + compressedSize > size) {
            error = "the zip is damaged";
            return false;
        }
        if (method != 0 && method != 8) {
            error = "the zip uses a compression that is not supported";
            return false;
        }
        // Stored data has equal sizes by definition, and the copy below relies on it: it writes
        // compressedSize bytes into a buffer of uncompressedSize.
        if (method == 0 && compressedSize != uncompressedSize) {
            error = "the zip uses a compression that is not supported";
            return false;
        }
        // Tested before the buffer is made, so a false size cannot ask for a huge allocation. The
        // INT_MAX limits are there because the decoder takes int lengths, the input's with its
        // padding included.
        if (method == 8 && (uncompressedSize > uint64_t(compressedSize) * kDeflateLimit + kDeflateMargin ||
                            uncompressedSize > uint64_t(INT_MAX) || compressedSize > uint64_t(INT_MAX) - kInputPadding)) {
            error = "the zip is damaged";
            return false;
        }
        std::vector<char> bytes;
        try {
            bytes.assign(uncompressedSize, 0);
        } catch (const std::bad_alloc&) {
            error = "could not unpack " + base;
            return false;
        }
        if (method == 0) {
            std::copy(data.begin() + std::ptrdiff_t(dataStart), data.begin() + std::ptrdiff_t(dataStart + compressedSize),
                      bytes.begin());
        } else {
            // The decoder's bit reader looks a few bytes ahead and calls a stream
            // that ends right at its last bit damaged, so it reads from a copy
            // with zero bytes after the data (never part of the stream: the
            // final block ends it).
            std::vector<char> input;
            try {
                input.reserve(size_t(compressedSize) + kInputPadding);
            } catch (const std::bad_alloc&) {
                error = "could not unpack " + base;
                return false;
            }
            input.assign(data.begin() + std::ptrdiff_t(dataStart), data.begin() + std::ptrdiff_t(dataStart + compressedSize));
            input.resize(input.size() + kInputPadding, 0);
            // An empty member skips the decoder, as its buffer has no bytes to write to.
            const int produced = uncompressedSize == 0 ? 0
                                 : stbi_zlib_decode_noheader_buffer(bytes.data(), int(uncompressedSize),
                                                                    input.data(), int(input.size()));
            // The decoder returns the byte count, or -1 on failure, so this catches both a broken
            // stream and one shorter than declared.
            if (produced != int(uncompressedSize)) {
                error = "could not unpack " + base;
                return false;
            }
        }
        // The two are joined without a separator, so `destination` must end in one. Members with
        // the same base name share a target, and the later one replaces the earlier.
        const std::string target = destination + base;
        if (!writeMember(target, bytes, isProgramName(base))) {
            error = "could not write " + target;
            return false;
        }
        ++written;
        entry = next;
    }
    if (written == 0) {
        error = "ffmpeg was not in the downloaded file";
        return false;
    }
    return true;
}
