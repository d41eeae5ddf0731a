/*
 * Pushes timelines onto an undo history and checks what comes back from it. A caller pushes the
 * state before an edit; undo then exchanges the working timeline for the newest stored one and
 * parks the old one for redo, and redo does the reverse. Several tests use timelines that differ
 * just by name, so the name tells which snapshot came out. Two others edit real clips to show that
 * stored states stay apart from later writes to the working timeline.
 */
#include <gtest/gtest.h>

#include "timeline/timeline_history.h"
#include "timeline/timeline_json.h"
#include "timeline_fixture.h"

namespace {

Timeline named(const std::string& name) {
    Timeline tl;
    tl.name = name;
    return tl;
}

TEST(TimelineHistory, NothingToUndoOrRedo) {
    TimelineHistory h;
    Timeline current = named("current");
    EXPECT_FALSE(h.undo(current));
    EXPECT_FALSE(h.redo(current));
    EXPECT_EQ(current.name, "current");
}

// With a and b pushed, dropping b leaves a as the state the next undo returns. A dropped state is
// discarded, not moved to the redo list.
TEST(TimelineHistory, DropLastTakesBackTheNewestSnapshotOnly) {
    TimelineHistory h;
    h.dropLast();  // nothing to take back
    EXPECT_TRUE(h.undoStates.empty());
    h.push(named("a"));
    h.push(named("b"));
    h.dropLast();
    ASSERT_EQ(h.undoStates.size(), 1u);
    EXPECT_EQ(h.undoStates.back().name, "a");
    Timeline current = named("now");
    ASSERT_TRUE(h.undo(current));
    EXPECT_EQ(current.name, "a");
}

// A push can lose two things: the redo list, and the oldest undo state when the list is full.
// takeBackPushSince has to restore both, given the revision read just before that push.
TEST(TimelineHistory, TakingBackAPushPutsBackWhatItLetGo) {
    TimelineHistory h;
    Timeline current = named("c");
    h.push(named("a"));
    h.push(named("b"));
    ASSERT_TRUE(h.undo(current));  // "c" waits to be redone
    const uint64_t before = h.revision();
    // Here the undo list holds a, current is b and c waits for redo. The push makes the undo list
    // a, b' and empties the redo list.
    h.push(named("b'"));
    ASSERT_TRUE(h.redoStates.empty());
    ASSERT_TRUE(h.takeBackPushSince(before));
    ASSERT_EQ(h.undoStates.size(), 1u);
    EXPECT_EQ(h.undoStates.back().name, "a");
    ASSERT_EQ(h.redoStates.size(), 1u);
    EXPECT_EQ(h.redoStates.back().name, "c");
    EXPECT_FALSE(h.takeBackPushSince(before)) << "taken back once";

    // Only when that push was the one change since.
    const uint64_t mark = h.revision();
    // Two pushes after the mark are more than one change, so the call must refuse and leave both
    // in place.
    h.push(named("x"));
    h.push(named("y"));
    EXPECT_FALSE(h.takeBackPushSince(mark));
    const uint64_t beforeUndo = h.revision();
    // An undo counts as a change too. The list was a, x, y; the undo removes y, and the size of 2
    // below shows that the refused call removed nothing more.
    ASSERT_TRUE(h.undo(current));
    EXPECT_FALSE(h.takeBackPushSince(beforeUndo));
    EXPECT_EQ(h.undoStates.size(), 2u);

    // A full list gets its oldest state back.
    TimelineHistory full;
    for (int i = 1; i <= 100; ++i) full.push(named(std::to_string(i)));
    const uint64_t fullMark = full.revision();
    // The list already holds 1 to 100, so this push evicts 1. Taking it back must drop 101 and
    // also put 1 back at the front.
    full.push(named("101"));
    EXPECT_EQ(full.undoStates.front().name, "2");
    ASSERT_TRUE(full.takeBackPushSince(fullMark));
    ASSERT_EQ(full.undoStates.size(), 100u);
    EXPECT_EQ(full.undoStates.front().name, "1");
    EXPECT_EQ(full.undoStates.back().name, "100");
    // Later pushes still keep the newest hundred.
    for (int i = 101; i <= 103; ++i) full.push(named(std::to_string(i)));
    // Pushing 101 to 103 onto a full list evicts 1, 2 and 3. The take-back therefore must not have
    // left the limit a state higher.
    EXPECT_EQ(full.undoStates.front().name, "4");
    EXPECT_EQ(full.undoStates.back().name, "103");
}

TEST(TimelineHistory, KeepsTheNewestHundred) {
    TimelineHistory h;
    for (int i = 1; i <= 101; ++i) h.push(named(std::to_string(i)));
    ASSERT_EQ(h.undoStates.size(), 100u);
    EXPECT_EQ(h.undoStates.front().name, "2");
    EXPECT_EQ(h.undoStates.back().name, "101");
    Timeline current = named("now");
    // A hundred undos walk from 101 down to 2, and the hundred redos below lead back to now. Each
    // step moves one state across, so nothing is lost on the way.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(h.undo(current));
    EXPECT_EQ(current.name, "2");
    EXPECT_FALSE(h.undo(current));
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(h.redo(current));
    EXPECT_EQ(current.name, "now");
    EXPECT_EQ(h.undoStates.size(), 100u);
}

TEST(TimelineHistory, UndoRedoRestoreExactStates) {
    Timeline current;
    current.addTrack("", kTrackVideo);
    const int32_t id = place(current, 0, 0, 100);
    current.findClip(id)->params[kParamScale].setKey(5, 2.0f, kEaseLinear);
    TimelineHistory h;

    h.push(current);
    ASSERT_TRUE(current.splitClip(id, 40));
    h.push(current);
    ASSERT_TRUE(current.trimEnd(id, 20));
    // This writes straight into the key list of the working clip. If the pushed snapshot shared
    // that storage, the undo below would show 9 instead of 2.
    current.findClip(id)->params[kParamScale].keys[0].value = 9.0f;

    ASSERT_TRUE(h.undo(current));
    EXPECT_EQ(current.tracks[0].clips.size(), 2u);
    EXPECT_EQ(current.findClip(id)->length, 40);
    EXPECT_EQ(current.findClip(id)->params[kParamScale].keys[0].value, 2.0f) << "the remembered copy did not change";
    // The first push was made before the split, so this undo merges the 40-frame part and its
    // right part back into one clip of 100 frames.
    ASSERT_TRUE(h.undo(current));
    EXPECT_EQ(current.tracks[0].clips.size(), 1u);
    EXPECT_EQ(current.findClip(id)->length, 100);
    ASSERT_TRUE(h.redo(current));
    ASSERT_TRUE(h.redo(current));
    EXPECT_EQ(current.findClip(id)->length, 20);
    EXPECT_EQ(current.findClip(id)->params[kParamScale].keys[0].value, 9.0f);
    EXPECT_FALSE(h.redo(current));
}

// Turns a whole timeline into text so that two states can be compared in one check. Settings the
// writer leaves out take no part in the comparison.
std::string dumped(const Timeline& tl) { return timelineToJson(tl).dump(); }

// Edits through the copy-on-write parts of clips (grade, graphics, caption
// style) between pushes: every undo and redo gives back the exact document.
TEST(TimelineHistory, UndoRedoRestoreExactGradesGraphicsAndStyles) {
    Timeline current;
    current.addTrack("", kTrackVideo);
    const int32_t a = place(current, 0, 0, 100);
    const int32_t b = place(current, 0, 100, 50);
    current.findClip(a)->graded = true;
    current.findClip(b)->graded = true;
    current.findClip(b)->grade.write().temp = 5.0f;
    TimelineHistory h;

    const std::string first = dumped(current);
    h.push(current);
    // The reference points into the clip list of current. Its last use comes before the split,
    // which inserts a clip and may move the others in memory.
    Clip& clipA = *current.findClip(a);
    clipA.grade.write().temp = 30.0f;
    clipA.grade.write().effects.leak.amount = 0.5f;
    clipA.gfx.write().kind = kGraphicsNull;
    clipA.gfx.write().xf.rotation.setKey(4, 45.0f, kEaseLinear);
    clipA.ownStyle = true;
    clipA.style.write().marginY = 2.0f;
    const std::string second = dumped(current);
    h.push(current);
    // The snapshot just pushed may still share these parts, so write() has to detach them first;
    // otherwise the stored state would no longer match second.
    current.findClip(a)->gfx.write().xf.rotation.keys[0].value = 90.0f;
    current.findClip(b)->grade.write().temp = -5.0f;
    ASSERT_TRUE(current.splitClip(a, 30));
    const std::string third = dumped(current);
    // Without these two checks the comparisons below could pass even if the edits left no trace in
    // the text.
    ASSERT_NE(first, second);
    ASSERT_NE(second, third);

    ASSERT_TRUE(h.undo(current));
    EXPECT_EQ(dumped(current), second);
    ASSERT_TRUE(h.undo(current));
    EXPECT_EQ(dumped(current), first);
    ASSERT_TRUE(h.redo(current));
    EXPECT_EQ(dumped(current), second);
    current.findClip(a)->grade.write().temp = 1.0f; // written while the redo list holds the next state
    ASSERT_TRUE(h.redo(current));
    EXPECT_EQ(dumped(current), third);
    // The redo stored the working timeline as it stood, with temp 1 where second has 30, so this
    // undo returns that edited state.
    ASSERT_TRUE(h.undo(current));
    EXPECT_EQ(current.findClip(a)->grade->temp, 1.0f) << "the state left by the redo comes back as it was";
}

TEST(TimelineHistory, PushClearsRedo) {
    TimelineHistory h;
    Timeline current = named("B");
    h.push(named("A"));
    ASSERT_TRUE(h.undo(current));
    EXPECT_EQ(current.name, "A");
    ASSERT_EQ(h.redoStates.size(), 1u);
    EXPECT_EQ(h.redoStates[0].name, "B");
    ASSERT_TRUE(h.redo(current));
    EXPECT_EQ(current.name, "B");
    EXPECT_EQ(h.undoStates.back().name, "A");
    // Undoing again refills the redo list. Without this the final redo would fail on an empty
    // list, whether or not push clears it.
    ASSERT_TRUE(h.undo(current));
    h.push(current);
    EXPECT_FALSE(h.redo(current));
}

} // namespace
