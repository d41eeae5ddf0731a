// The sound of a clip's file as the engine holds it: found when loaded,
// else loaded (decoding in the background) when ffmpeg can be found.
#include "media/tool_discovery.h"
#include "video_ui/video_mode.h"

AudioSource* VideoMode::audioSourceFor(const Clip& clip) {
    if (clip.path.empty() || !clip.hasAudio) return nullptr;
    if (std::shared_ptr<AudioSource> found = audio.findSource(clip.path)) return found.get();
    if (findTool("ffmpeg").empty()) return nullptr;
    return audio.loadSource(clip.path, clip.srcDuration).get();
}
