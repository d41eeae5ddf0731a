/*
 * Checks that copies of a CopyOnWrite holder share one Record until either side is written. Most
 * checks compare the address behind operator* as well as the values, because equal values alone
 * would not tell sharing from copying. Reads go through -> and * and leave the sharing intact,
 * while write() is the call that may separate a holder from the others. Empty and moved-from
 * holders are read too, and both show a default Record.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "timeline/copy_on_write.h"

namespace {

struct Record {
    std::string name = "default";
    std::vector<int> values{1, 2};
};

using Holder = CopyOnWrite<Record>;

static_assert(std::is_nothrow_move_constructible_v<Holder> && std::is_nothrow_move_assignable_v<Holder>);
// Copying a Record allocates and may throw, so a nothrow copy is possible only because the holder
// shares the instance.
static_assert(std::is_nothrow_copy_constructible_v<Holder> && std::is_nothrow_copy_assignable_v<Holder>);

TEST(CopyOnWrite, EmptyReadsAsTheDefault) {
    const Holder empty;
    EXPECT_EQ(empty->name, "default");
    EXPECT_EQ(empty->values, (std::vector<int>{1, 2}));
    Holder written;
    written.write().name = "own";
    EXPECT_EQ(written->name, "own");
    EXPECT_EQ(empty->name, "default") << "writing one default leaves the others default";
    EXPECT_EQ(Holder()->name, "default");
}

// Each side of a copy is written in turn; the other side keeps its value.
TEST(CopyOnWrite, WritingEitherSideLeavesTheOtherUnchanged) {
    for (const bool writeCopy : {true, false}) {
        Holder source(Record{"a", {7}});
        Holder copy = source;
        EXPECT_EQ(&*copy, &*source) << "a copy shares until written";
        Holder& written = writeCopy ? copy : source;
        const Holder& other = writeCopy ? source : copy;
        // The first write() separates the two sides; the second finds a sole owner, so the pushed
        // 8 is still there beside the new name.
        written.write().values.push_back(8);
        written.write().name = "b";
        EXPECT_EQ(written->name, "b");
        EXPECT_EQ(written->values, (std::vector<int>{7, 8}));
        EXPECT_EQ(other->name, "a") << (writeCopy ? "the copy was written" : "the source was written");
        EXPECT_EQ(other->values, (std::vector<int>{7}));
    }
}

TEST(CopyOnWrite, AssignmentsShareAndReplace) {
    Holder a(Record{"a", {}});
    Holder b;
    b = a;
    b.write().name = "b";
    EXPECT_EQ(a->name, "a");
    // Assigning a record replaces what a refers to; b has had its own since its write.
    a = Record{"new", {3}};
    EXPECT_EQ(a->name, "new");
    EXPECT_EQ(b->name, "b");
    Holder& same = a;
    a = same;
    EXPECT_EQ(a->name, "new");
    a = std::move(same);
    EXPECT_EQ(a->name, "new") << "moving onto itself keeps the value";
}

// A holder nobody shares is written in place, and a move hands the instance
// over: neither copies the record.
TEST(CopyOnWrite, SoleOwnersAndMovesDoNotCopy) {
    Holder a(Record{"a", {1}});
    const Record* instance = &*a;
    a.write().name = "still a";
    EXPECT_EQ(&*a, instance);
    {
        const Holder dropped = a;
        EXPECT_EQ(&*dropped, instance);
    }
    // A copy still alive here would force a new instance and a different address.
    EXPECT_EQ(&a.write(), instance) << "the copy is gone, so the write is in place";

    Holder moved = std::move(a);
    EXPECT_EQ(&*moved, instance);
    EXPECT_EQ(a->name, "default") << "a moved-from holder reads as the default";
    Holder target;
    target = std::move(moved);
    EXPECT_EQ(&*target, instance);
    EXPECT_EQ(moved->name, "default");
}

} // namespace
