// The first frames of a clip decoded by a fresh process, as the App's export
// decoder reads them: probe the clip, start a decoder, take frames 0 .. N-1.
// FirstFramesProcess1080p runs this as a child beside the bare ffmpeg pipe.
//
// Usage: first_frames_decode <clip> <frames>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/frame_decoder.h"
#include "media/media_probe.h"
#include "platform/large_buffers.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: first_frames_decode <clip> <frames>\n");
        return 2;
    }
    returnLargeBuffersToSystem();  // as the App starts
    const MediaInfo info = probeMedia(argv[1]);
    if (!info.ok) return 3;
    const long frames = std::strtol(argv[2], nullptr, 10);
    FrameDecoder decoder(info, 1920, 1080, 64u << 20, false);
    decoder.setPlayback(true, 1);
    for (long f = 0; f < frames; ++f) {
        const FramePtr frame = decoder.getFrame(f, 20000);
        if (!frame || frame->frame != f) return 4;
    }
    return 0;
}
