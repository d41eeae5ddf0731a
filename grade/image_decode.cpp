/*
 * Turns a picture file into pixels, choosing LibRaw, the TIFF reader or the path through memory by
 * the file's extension alone. The 8-bit decoders finish as RGBA rows filled through parallelFor or
 * copied from stb_image, and set ok as their last step, so an early return carries only an error
 * text. LoadProgress is the state shared with whoever started the load: the decoders write stage
 * and fraction into it and look at its cancel flag between long steps. The 16-bit entry repeats
 * the same choice of reader without progress or cancel.
 */
#include "grade/image_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <libraw.h>
#include <omp.h>
#include <stb_image.h>

#include "grade/exif_reader.h"
#include "grade/image_paths.h"
#include "platform/parallel_for.h"
#include "grade/picture_check.h"
#include "grade/pixel_rows.h"
#include "grade/pnm_reader.h"
#include "grade/tiff_reader.h"

namespace {

// Handed to each parallelFor call here, so the 8-bit conversions and the preview's rotation share
// one setting.
constexpr int kMinRowsPerThread = 64;

// Leaves ok false and the pixels empty, so callers can return the result directly and need to test
// only ok.
ImageData failed(std::string error) {
    ImageData image;
    image.error = std::move(error);
    return image;
}

bool isTiffPath(const std::string& path) {
    const std::string ext = fileExtensionLower(path);
    return ext == "tif" || ext == "tiff";
}

// Start and weight of each LibRaw stage (by its highest set bit) on an 89-unit
// scale; the development stages' real costs decide the weights.
struct StageSpan {
    // Both in units of the 89-unit scale: a stage begins at start and has covered start + weight
    // when its last iteration is reported.
    int start, weight;
};
// Indexed by bit number, so the order must follow LibRaw's stage bits. Each start is the sum of
// the weights before it: {3, 20} is followed by {23, 4}, and the last entry ends at 88 + 1 = 89.
// Changing one weight means shifting each later start and the 89 used in rawProgressCallback.
constexpr StageSpan kRawStages[] = {
    {0, 1},  {1, 1},  {2, 1},  {3, 20}, {23, 4}, {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 4},
    {35, 2}, {37, 35}, {72, 1}, {73, 1}, {74, 2}, {76, 1}, {77, 2}, {79, 1}, {80, 8}, {88, 1},
};

// Adapter with the signature LibRaw expects. The data pointer must be the LoadProgress given to
// set_progress_handler, because the cast cannot check it.
int libRawProgress(void* data, enum LibRaw_progress stage, int iteration, int expected) {
    return rawProgressCallback(static_cast<LoadProgress*>(data), static_cast<int>(stage), iteration, expected);
}

// LibRaw allocates the processed image itself, so it has to go back through LibRaw's own release
// function and not through delete. unique_ptr skips the deleter for a null pointer.
struct MemImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using MemImage = std::unique_ptr<libraw_processed_image_t, MemImageDeleter>;

// The lens the RAW names: LibRaw's plain lens text, or when that is empty the
// lens name LibRaw read from the maker's notes (many bodies write the lens
// only there).
std::string rawLensText(const libraw_lensinfo_t& lens) {
    // strnlen stops at the end of the 128-byte field, so a text that fills it without a
    // terminating NUL is still read within bounds.
    const auto text = [](const char (&field)[128]) { return std::string(field, strnlen(field, sizeof field)); };
    const std::string plain = text(lens.Lens);
    return plain.empty() ? text(lens.makernotes.Lens) : plain;
}

// Leaves one hardware thread free for the rest of the program: 8 threads give 7.
// hardware_concurrency may return 0 when the count is unknown; that becomes -1 here and is raised
// to 1. OpenMP keeps this setting per calling thread, so it is made on the thread that decodes.
void useRawThreads() {
    const unsigned hardware = std::thread::hardware_concurrency();
    omp_set_num_threads(std::max(1, static_cast<int>(hardware) - 1));
}

// Runs LibRaw's fixed sequence of open, unpack, process and make image, each step needing the one
// before. The embedded thumbnail is handed out right after opening, long before the full picture
// is ready. Each failure returns through failed(), and the smart pointers release LibRaw and its
// image.
ImageData decodeRaw(const std::string& path, LoadProgress* progress) {
    useRawThreads();
    auto raw = std::make_unique<LibRaw>(0);
    // Set before open_file so that cancelling already works while the file is being opened.
    if (progress) raw->set_progress_handler(libRawProgress, progress);
    reportStage(progress, "Opening RAW", 0.01f);

    auto& params = raw->imgdata.params;
    // Must agree with the test for 8 bits and 3 colours after dcraw_make_mem_image, since
    // rgbToRgbaRows reads one byte a sample.
    params.output_bps = 8;
    params.use_camera_wb = 1;
    params.use_auto_wb = 0;
    params.use_camera_matrix = 1;
    params.no_auto_bright = 0;
    params.user_qual = -1;

    // A load cancelled while LibRaw opens the file ends as cancelled, not as a
    // failure to open it.
    if (raw->open_file(path.c_str()) != 0) return failed(loadCancelled(progress) ? "Cancelled" : "LibRaw: open failed");

    if (progress && progress->preview) {
        ImageData preview;
        // The preview is optional: when no thumbnail can be shown, the load simply goes on. The
        // picture is moved out, so the callback's side owns its pixels.
        if (rawPreviewFromThumbnail(*raw, preview)) progress->preview(std::move(preview));
    }

    reportStage(progress, "Decoding RAW data", 0.05f);
    int code = raw->unpack();
    // Tested before the general error, so that a stop asked for by the user is reported as
    // "Cancelled" and not as a damaged file. The flag is read as well because it can be set after
    // LibRaw's last progress call, when unpack still returns success.
    if (code == LIBRAW_CANCELLED_BY_CALLBACK || loadCancelled(progress)) return failed("Cancelled");
    if (code != 0) return failed("LibRaw: unpack failed");
    code = raw->dcraw_process();
    if (code == LIBRAW_CANCELLED_BY_CALLBACK || loadCancelled(progress)) return failed("Cancelled");
    if (code != 0) return failed(std::string("LibRaw: ") + libraw_strerror(code));

    reportStage(progress, "Converting", 0.92f);
    int err = 0;
    // This block is separate from the LibRaw object, which is why it can still be read after
    // recycle() below.
    MemImage mem(raw->dcraw_make_mem_image(&err));
    if (!mem || err != 0) return failed("LibRaw: make_mem_image failed");
    if (mem->colors != 3 || mem->bits != 8) return failed("LibRaw: unexpected output format");

    ImageData image;
    // The camera data lives inside the LibRaw object and is cleared by recycle(), so it has to be
    // copied first.
    image.cameraMake = raw->imgdata.idata.make;
    image.cameraModel = raw->imgdata.idata.model;
    image.lensModel = rawLensText(raw->imgdata.lens);
    image.focalLength = raw->imgdata.other.focal_len;
    image.aperture = raw->imgdata.other.aperture;
    image.focalLength35 = static_cast<float>(raw->imgdata.lens.FocalLengthIn35mmFormat);
    // LibRaw's own 16-bit working image is not needed past this point: freed
    // before the RGBA copy is made, so the two never stand together.
    raw->recycle();

    image.width = mem->width;
    image.height = mem->height;
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    parallelFor(image.height, rgbToRgbaRows(mem->data, image.pixels.data(), image.width), kMinRowsPerThread, 0);
    mem.reset();
    reportStage(progress, "Done", 1.0f);
    image.ok = true;
    return image;
}

// readTiff takes no progress object, so a cancel during reading takes effect only once it has
// returned. The 16-bit samples it delivers are reduced to RGBA8 here.
ImageData decodeTiff(const std::string& path, LoadProgress* progress) {
    reportStage(progress, "Decoding TIFF", -1.0f);
    TiffImage tiff;
    std::string error;
    if (!readTiff(path, tiff, error)) return failed("TIFF: " + error);
    if (loadCancelled(progress)) return failed("Cancelled");
    ImageData image;
    image.width = tiff.width;
    image.height = tiff.height;
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    parallelFor(image.height, rgb16ToRgbaRows(tiff.samples.data(), image.pixels.data(), image.width),
                kMinRowsPerThread, 0);
    reportStage(progress, "Done", 1.0f);
    image.ok = true;
    return image;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Reads the whole file for the decoding library, reporting the first 40 % of
// the load. The size is taken in 64 bits: a file of 2 GiB or more does not fit
// the decoder's 32-bit length and is refused, and one above 4 GiB can no
// longer wrap into a small size whose head would be decoded.
bool readPictureFile(const std::string& path, LoadProgress* progress, std::vector<uint8_t>& bytes, std::string& error) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "Cannot open file";
        return false;
    }
    // A failed seek yields -1 and is refused by the same test as an empty file, before the size is
    // used for an allocation.
    const int64_t size = fseeko(file.get(), 0, SEEK_END) == 0 ? int64_t(ftello(file.get())) : int64_t(-1);
    if (size <= 0 || size > int64_t(INT32_MAX)) {
        error = "Empty file";
        return false;
    }
    std::fseek(file.get(), 0, SEEK_SET);

    // Reading in pieces of 4 MiB gives the load regular points to report and to stop. A 10 MiB
    // file takes three reads and moves the fraction to 0.16, 0.32 and 0.40.
    constexpr size_t kPiece = 4u << 20;
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < bytes.size()) {
        const size_t n = std::fread(bytes.data() + got, 1, std::min(kPiece, bytes.size() - got), file.get());
        got += n;
        if (progress) {
            progress->fraction.store(static_cast<float>(double(got) * 0.4 / double(size)));
            if (loadCancelled(progress)) {
                error = "Cancelled";
                return false;
            }
        }
        // fread returns 0 at the end of the file or on an error, for instance when the file became
        // shorter after it was measured. Without this exit the loop would never end; the size test
        // below then reports the failure.
        if (n == 0) break;
    }
    if (got < bytes.size()) {
        error = "Read error";
        return false;
    }
    return true;
}

// A 16-bit PGM or PPM, which our own reader decodes; false for any other file.
bool isPnm16(std::span<const uint8_t> bytes, PnmHeader& header) {
    // On true the header is filled in and goes on to decodePnm16. Files with one byte a sample
    // give false and are left to stb_image.
    return readPnmHeader(bytes.data(), bytes.size(), header) == PnmHeaderResult::kRead && header.bytesPerSample() == 2;
}

ImageData decodeWithStb(const std::string& path, LoadProgress* progress) {
    reportStage(progress, "Reading file", 0.0f);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readPictureFile(path, progress, bytes, error)) return failed(error);
    return decodePictureBytes(bytes, progress);
}

}  // namespace

ImageData decodePictureBytes(std::span<const uint8_t> bytes, LoadProgress* progress) {
    std::string error;
    // stb_image takes the length as an int. readPictureFile has already held to this limit, but
    // bytes can also come directly from another caller.
    if (bytes.size() > size_t(INT32_MAX)) return failed("Empty file");
    if (!checkPictureBytes(bytes.data(), bytes.size(), error)) return failed(error);

    reportStage(progress, "Decoding", 0.45f);
    ImageData image;
    PnmHeader pnm;
    if (isPnm16(bytes, pnm)) {
        std::vector<uint16_t> rgb;
        if (!decodePnm16(bytes.data(), bytes.size(), pnm, rgb, error)) return failed(error);
        image.width = static_cast<int>(pnm.width);
        image.height = static_cast<int>(pnm.height);
        image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
        parallelFor(image.height, rgb16ToRgbaRows(rgb.data(), image.pixels.data(), image.width), kMinRowsPerThread, 0);
    } else {
        // The flag belongs to the thread and outlives a call, so it is set each time; an earlier
        // flip on this thread would otherwise turn the picture upside down.
        stbi_set_flip_vertically_on_load_thread(0);
        int w = 0, h = 0, channels = 0;
        // The last argument asks for four channels whatever the file holds; channels receives the
        // file's own count and is not used.
        stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
        if (!decoded) {
            const char* reason = stbi_failure_reason();
            return failed(reason ? reason : "unknown image type");
        }
        // Takes ownership before the copy, so stb's buffer is freed even if the allocation in
        // assign throws.
        std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> owned(decoded, stbi_image_free);
        image.width = w;
        image.height = h;
        image.pixels.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    }
    // stb_image cannot be interrupted, so a cancel made while it was decoding is noticed here and
    // the finished pixels are dropped.
    if (loadCancelled(progress)) return failed("Cancelled");
    reportStage(progress, "Done", 1.0f);
    image.ok = true;
    return image;
}

// LibRaw's stages are single bits, and the loop finds the bit's number: stage 8 gives b = 3, the
// span {3, 20}. Halfway through its iterations the value is 0.05 + 0.87 * (3 + 20 * 0.5) / 89,
// about 0.18. A bit beyond the table counts as the end of the scale, 0.92, and an expected count
// of zero or less as the start of its stage.
int rawProgressCallback(LoadProgress* progress, int stage, int iteration, int expected) {
    if (!progress) return 0;
    int b = 0;
    for (unsigned v = static_cast<unsigned>(stage); v > 1 && b < 31; v >>= 1) ++b;
    const StageSpan span = b < 20 ? kRawStages[b] : StageSpan{89, 0};
    const float p = expected > 0 ? std::clamp(float(iteration) / float(expected), 0.0f, 1.0f) : 0.0f;
    const float value = 0.05f + 0.87f * (float(span.start) + float(span.weight) * p) / 89.0f;
    raiseFraction(*progress, value);
    progress->setStage(std::string("RAW: ") + LibRaw::strprogress(static_cast<enum LibRaw_progress>(stage)));
    return progress->cancel.load() ? 1 : 0;
}

// Needs a LibRaw object whose file is open; unpack is not required. The result is built in local
// variables and out is written only at the end, so it stays untouched on false.
bool rawPreviewFromThumbnail(LibRaw& raw, ImageData& out) {
    if (raw.unpack_thumb() != 0) return false;
    const libraw_thumbnail_t& thumb = raw.imgdata.thumbnail;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
        if (!thumb.thumb || thumb.tlength == 0 || thumb.tlength > INT32_MAX) return false;
        std::string error;
        if (!checkPictureBytes(reinterpret_cast<const uint8_t*>(thumb.thumb), thumb.tlength, error)) return false;
        stbi_set_flip_vertically_on_load_thread(0);
        int channels = 0;
        stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(thumb.thumb),
                                                 static_cast<int>(thumb.tlength), &w, &h, &channels, 4);
        if (!decoded) return false;
        rgba.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
        stbi_image_free(decoded);
    } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        w = thumb.twidth;
        h = thumb.theight;
        // The length is compared in 64 bits so that the product cannot wrap. A 160 x 120 bitmap
        // needs at least 57600 bytes; with fewer, the row conversion would read past the
        // thumbnail.
        if (thumb.tcolors != 3 || w <= 0 || h <= 0 || !thumb.thumb ||
            uint64_t(thumb.tlength) < uint64_t(w) * uint64_t(h) * 3)
            return false;
        rgba.resize(size_t(w) * size_t(h) * 4);
        // Calls the row function directly for rows 0 to h, on this thread, instead of going
        // through parallelFor.
        rgbToRgbaRows(reinterpret_cast<const uint8_t*>(thumb.thumb), rgba.data(), w)(0, h, 0);
    } else {
        return false;
    }
    if (w < 64 || h < 64) return false;

    // LibRaw's code for the camera's orientation: 3 is a half turn, 5 and 6 are quarter turns,
    // which exchange the sides. A 1600 x 1200 thumbnail with flip 6 becomes 1200 x 1600. Other
    // values leave the picture as stored.
    const int flip = raw.imgdata.sizes.flip;
    if (flip == 3 || flip == 5 || flip == 6) {
        const bool swap = flip != 3;
        const int outW = swap ? h : w, outH = swap ? w : h;
        // Rotation needs a second buffer, because writing in place would overwrite pixels not yet
        // read.
        std::vector<uint8_t> turned(rgba.size());
        parallelFor(outH, rotateRowsRgba(rgba.data(), w, h, turned.data(), flip), kMinRowsPerThread, 0);
        rgba.swap(turned);
        w = outW;
        h = outH;
    }
    out.pixels = std::move(rgba);
    out.width = w;
    out.height = h;
    out.ok = true;
    return true;
}

// Only the extension is consulted here. A name with an unknown extension, or none, goes to the
// last branch, where the content decides.
ImageData decodeImageFile(const std::string& path, LoadProgress* progress) {
    if (isRawFile(path)) return decodeRaw(path, progress);
    if (isTiffPath(path)) return decodeTiff(path, progress);
    return decodeWithStb(path, progress);
}

// The TIFF and stb paths never fill the camera fields, so their successful pictures get the EXIF
// lookup. One known value among make, model, lens and focal length is enough to skip it, which
// keeps LibRaw's data from being mixed with a second source.
ImageData decodeImage(const std::string& path, LoadProgress* progress) {
    ImageData image = decodeImageFile(path, progress);
    if (image.ok && image.cameraMake.empty() && image.cameraModel.empty() && image.lensModel.empty() &&
        !(image.focalLength > 0)) {
        readExifStrings(path, image);
    }
    return image;
}

Image16 decodeImageFile16(const std::string& path, bool linear) {
    Image16 out;
    if (isTiffPath(path)) {
        TiffImage tiff;
        std::string error;
        if (!readTiff(path, tiff, error)) {
            out.error = "TIFF: " + error;
            return out;
        }
        out.width = tiff.width;
        out.height = tiff.height;
        out.pixels = std::move(tiff.samples);
        // For TIFF the linear argument has no influence: floating-point files are marked linear,
        // integer files are not.
        out.linear = tiff.isFloat;
        out.ok = true;
        return out;
    }
    if (isRawFile(path)) {
        auto raw = std::make_unique<LibRaw>(0);
        auto& params = raw->imgdata.params;
        params.output_bps = 16;
        params.use_camera_wb = 1;
        params.use_auto_wb = 0;
        if (linear) {
            // A gamma of 1.0 for both power and toe slope switches off the transfer curve,
            // no_auto_bright keeps the exposure as recorded, and output colour 1 selects sRGB
            // primaries.
            params.gamm[0] = params.gamm[1] = 1.0;
            params.no_auto_bright = 1;
            params.output_color = 1;
        }
        // The || stops at the first step that fails, so no step runs on a file the previous one
        // could not handle.
        if (raw->open_file(path.c_str()) != 0 || raw->unpack() != 0 || raw->dcraw_process() != 0) {
            out.error = "LibRaw failed";
            return out;
        }
        int err = 0;
        MemImage mem(raw->dcraw_make_mem_image(&err));
        if (!mem || err != 0 || mem->colors != 3 || mem->bits != 16) {
            out.error = "LibRaw: unexpected output";
            return out;
        }
        out.width = mem->width;
        out.height = mem->height;
        const auto* samples = reinterpret_cast<const uint16_t*>(mem->data);
        // Copied because the block belongs to LibRaw and is released when mem goes out of scope.
        out.pixels.assign(samples, samples + size_t(out.width) * size_t(out.height) * 3);
        out.linear = linear;
        out.ok = true;
        return out;
    }
    std::vector<uint8_t> bytes;
    // The structure check runs only when the file was read completely, and whichever fails has put
    // its reason in out.error. The null progress means no reports and no cancel.
    if (!readPictureFile(path, nullptr, bytes, out.error) || !checkPictureBytes(bytes.data(), bytes.size(), out.error))
        return out;
    PnmHeader pnm;
    if (isPnm16(bytes, pnm)) {
        if (!decodePnm16(bytes.data(), bytes.size(), pnm, out.pixels, out.error)) return out;
        out.width = static_cast<int>(pnm.width);
        out.height = static_cast<int>(pnm.height);
        out.ok = true;
        return out;
    }
    stbi_set_flip_vertically_on_load_thread(0);
    int w = 0, h = 0, channels = 0;
    // Asks for three channels, so alpha is dropped. stb_image widens 8-bit files by repeating the
    // byte: 200 becomes 200 * 257 = 51400, and 255 becomes 65535.
    stbi_us* decoded = stbi_load_16_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 3);
    if (!decoded) {
        const char* reason = stbi_failure_reason();
        out.error = reason ? reason : "unknown image type";
        return out;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(decoded, decoded + size_t(w) * size_t(h) * 3);
    stbi_image_free(decoded);
    out.ok = true;
    return out;
}
