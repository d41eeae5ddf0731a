// The video part of the project file: the main timeline with its playhead and
// the stored compositions as one JSON object, read back into the editor, and
// the signature the App compares to tell unsaved video changes.
#include <climits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/json_numbers.h"
#include "timeline/timeline_json.h"
#include "video_ui/video_mode.h"

std::string VideoMode::projectJson() const {
    const bool mainOpen = currentComp == 0;
    const auto storedMain = compositions.find(0);
    const Timeline& main = mainOpen || storedMain == compositions.end() ? timeline : storedMain->second;
    nlohmann::json doc = timelineToJson(main);
    int64_t mainPlayhead = playhead;
    if (!mainOpen) {
        const auto parked = compPlayheads.find(0);
        mainPlayhead = parked == compPlayheads.end() ? 0 : parked->second;
    }
    doc["playhead"] = mainPlayhead;
    nlohmann::json comps = nlohmann::json::array();
    for (const auto& [id, comp] : compositions)
        if (id != 0) comps.push_back(timelineToJson(comp));
    if (!mainOpen) comps.push_back(timelineToJson(timeline));
    if (!comps.empty()) doc["compositions"] = std::move(comps);
    // The text goes into the project file: only finite numbers, as every
    // document we save.
    return jsonFileText(std::move(doc));
}

std::string VideoMode::contentSignature() const {
    const std::string text = projectJson();
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return text;
    doc.erase("playhead");
    return doc.dump();
}

bool VideoMode::loadProject(const std::string& json, std::string& error) {
    nlohmann::json doc;
    Timeline main;
    std::map<int, Timeline> loaded;
    int64_t newPlayhead = 0;
    try {
        doc = nlohmann::json::parse(json);
        if (!timelineFromJson(doc, main, &error)) return false;
        if (doc.is_object() && doc.contains("compositions") && doc["compositions"].is_array()) {
            for (const nlohmann::json& element : doc["compositions"]) {
                Timeline comp;
                // A broken composition is dropped; the rest of the project loads.
                // Ids are positive and below the largest int, so the next id
                // (one past the largest) cannot overflow.
                if (!timelineFromJson(element, comp) || comp.compId <= 0 || comp.compId >= INT_MAX) continue;
                loaded[comp.compId] = std::move(comp);
            }
        }
        if (doc.is_object() && doc.contains("playhead")) newPlayhead = jsonInt64(doc["playhead"]);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }

    decoders.clear();
    resetCompositions();
    main.compId = 0;
    std::set<std::string> queued;
    const auto probeUnknownMedia = [&](const Timeline& t) {
        for (const Track& track : t.tracks)
            for (const Clip& clip : track.clips) {
                if (clip.path.empty() || mediaInfo.count(clip.path) || !queued.insert(clip.path).second) continue;
                enqueueImport(clip.path, true, -1, -1, 0);
            }
    };
    for (auto& [id, comp] : loaded) {
        nextCompId = std::max(nextCompId, id + 1);
        probeUnknownMedia(comp);
        compositions[id] = std::move(comp);
    }
    timeline = std::move(main);
    history = TimelineHistory();
    probeUnknownMedia(timeline);
    playhead = newPlayhead;
    selection.clear();
    gradeClipId = 0;
    selectedTrackId = 0;
    holdProjectPython();
    if (!active && timeline.tracks.empty()) {
        // The default tracks, without the reset of a new default timeline that
        // would drop the compositions just read.
        timeline.addTrack("V1", kTrackVideo);
        timeline.addTrack("V2", kTrackVideo);
        timeline.addTrack("A1", kTrackAudio);
    }
    enterMode();
    return true;
}
