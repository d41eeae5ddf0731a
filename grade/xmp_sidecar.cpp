/*
 * Turns a picture's metadata into a small XMP packet and writes it beside the picture, unless a
 * file already there came from another program. The writer derives the sidecar path, compares an
 * existing file with the packet's fixed first and last lines, then builds the whole text in memory
 * and hands it to writeFileReplacing. The same two line arrays serve for building and for
 * recognising.
 */
#include "grade/xmp_sidecar.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/safe_write.h"

namespace {

// The fixed first six and last four lines of the packet; a sidecar that has
// exactly these is one this program wrote.
const char* const kHead[] = {
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>",
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'>",
    "  <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>",
    "    <rdf:Description rdf:about=''",
    "        xmlns:dc='http://purl.org/dc/elements/1.1/'",
    "        xmlns:xmp='http://ns.adobe.com/xap/1.0/'>",
};
// Changing one character here or in kHead makes sidecars written before the change count as
// another program's, so they would no longer be replaced.
const char* const kTail[] = {
    "    </rdf:Description>",
    "  </rdf:RDF>",
    "</x:xmpmeta>",
    "<?xpacket end='w'?>",
};

std::string escapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Reads the source once and appends to a separate string, so the ampersand that starts a
    // replacement is not escaped a second time. Quotes pass unchanged because the results go
    // between tags, not into attributes.
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline gives no extra empty line, so the packet's last line is also the last entry.
    // A carriage return stays on its line and makes the comparison in writtenByUs fail.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool writtenByUs(const std::string& text) {
    const std::vector<std::string> lines = splitLines(text);
    const size_t head = std::size(kHead), tail = std::size(kTail);
    // At least ten lines, which also keeps the subtraction below from wrapping under zero. The
    // lines between head and tail are not compared, so values that span several lines still pass.
    if (lines.size() < head + tail) return false;
    for (size_t i = 0; i < head; ++i)
        if (lines[i] != kHead[i]) return false;
    for (size_t i = 0; i < tail; ++i)
        if (lines[lines.size() - tail + i] != kTail[i]) return false;
    return true;
}

}  // namespace

std::string xmpSidecarPath(const std::string& imagePath) {
    // Only a dot in the file name counts, never one in a folder name.
    const size_t slash = imagePath.find_last_of('/');
    const size_t dot = imagePath.find_last_of('.');
    // shots/cat.jpg becomes shots/cat.xmp, while v1.2/cat has its last dot before the slash and
    // becomes v1.2/cat.xmp.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? imagePath.substr(0, dot) : imagePath) + ".xmp";
}

std::string xmpSidecarText(const ImageMetadata& m) {
    std::string s;
    for (const char* line : kHead) (s += line) += '\n';
    s += "      <dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" + escapeXml(metadataText(m.title)) +
         "</rdf:li></rdf:Alt></dc:title>\n";
    s += "      <dc:creator><rdf:Seq><rdf:li>" + escapeXml(metadataText(m.author)) + "</rdf:li></rdf:Seq></dc:creator>\n";
    s += "      <dc:rights><rdf:Alt><rdf:li xml:lang='x-default'>" + escapeXml(metadataText(m.copyright)) +
         "</rdf:li></rdf:Alt></dc:rights>\n";
    s += "      <dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" + escapeXml(metadataText(m.description)) +
         "</rdf:li></rdf:Alt></dc:description>\n";
    s += "      <dc:subject><rdf:Bag><rdf:li>" + escapeXml(metadataText(m.keywords)) + "</rdf:li></rdf:Bag></dc:subject>\n";
    for (const char* line : kTail) (s += line) += '\n';
    return s;
}

bool writeXmpSidecar(const std::string& imagePath, const ImageMetadata& metadata, std::string* error) {
    const std::string path = xmpSidecarPath(imagePath);
    const auto fail = [&](const std::string& reason) {
        if (error) *error = "Cannot write XMP: " + path + (reason.empty() ? "" : " (" + reason + ")");
        return false;
    };
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // This stream closes at the end of the block, before the replacement, which matters where
        // an open file cannot be replaced.
        std::ifstream existing(path, std::ios::binary);
        if (!existing) return fail("the existing sidecar cannot be read");
        const std::string text((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
        if (existing.bad()) return fail("the existing sidecar cannot be read");
        if (!writtenByUs(text)) return fail("it was written by another program and is kept");
    }
    std::string reason;
    // kCannotCreate passes an empty reason, so that message ends after the path.
    switch (writeFileReplacing(path, xmpSidecarText(metadata), &reason)) {
        case WriteResult::kWritten: return true;
        case WriteResult::kCannotCreate: return fail("");
        case WriteResult::kCannotWrite: return fail(reason);
    }
    return false;
}
