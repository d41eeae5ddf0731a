/*
 * Runs one table of names through the three file-kind checks, so each name is also tested against
 * the kinds it does not belong to, and then pins the extension lists.
 */
#include "media/media_kinds.h"

#include <gtest/gtest.h>

TEST(MediaKinds, VideoAudioAndSubtitleExtensions) {
    struct Case {
        const char* path;
        bool video, audio, subtitle;
    };
    const Case cases[] = {
        {"clip.MP4", true, false, false},  {"a.m2ts", true, false, false}, {"a.ogv", true, false, false},
        {"a.ts", true, false, false},      {"song.wav", false, true, false}, {"a.AIFF", false, true, false},
        {"a.mka", false, true, false},     {"subs.srt", false, false, true}, {"subs.VTT", false, false, true},
        {"photo.jpg", false, false, false}, {"noext", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isVideoFile(c.path), c.video) << c.path;
        EXPECT_EQ(isAudioFile(c.path), c.audio) << c.path;
        EXPECT_EQ(isSubtitleFile(c.path), c.subtitle) << c.path;
    }
    // The lists are compared as whole strings, so a new extension or a changed order needs an edit
    // here too.
    EXPECT_EQ(videoExtensionList(), "mp4,mov,m4v,mkv,avi,webm,mxf,mts,m2ts,mpg,mpeg,wmv,flv,3gp,ts,ogv");
    EXPECT_EQ(audioExtensionList(), "wav,mp3,m4a,aac,flac,ogg,opus,aif,aiff,wma,ac3,mka");
}
