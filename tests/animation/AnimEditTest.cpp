/*
 * Checks the editor's commit rules for an animation record's frame offset, frame count and delay,
 * and the record reset. Each case starts from one record with frame 5's offset, the count and the
 * delay all at 3, passes one text to the matching Commit function and then compares the whole
 * record, so touching any other field fails. The cases trace the ranges: offsets -127..127 and
 * never before tile 0, counts 0..64, delays 0..20. Text equal to the stored value gives Unchanged.
 */
#include "animation/AnimEdit.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

// Chooses which Commit function a case goes through; its int value also appears in the trace text.
enum class Field { Offset, Count, Delay };

TEST(AnimEditTest, CommitsOrRejectsAsTheEditorRulesSay) {
    using R = CommitResult;
    struct Case {
        Field field;
        std::int32_t tile;
        std::string text;
        R result;
        int stored;  // the field afterwards (frame 5's offset, the count or the delay); 3 before
    };
    // Tile 3 with -3 reaches tile 0 and is stored, while -4 would reach tile -1 and is rejected;
    // 16383 + 127 passes the last tile yet is stored.
    const Case cases[] = {
        {Field::Offset, 200, "127", R::Stored, 127},
        {Field::Offset, 200, "-127", R::Stored, -127},
        {Field::Offset, 200, "128", R::Rejected, 3},
        {Field::Offset, 200, "-128", R::Rejected, 3},
        {Field::Offset, 200, "x", R::Rejected, 3},
        {Field::Offset, 200, "", R::Rejected, 3},
        {Field::Offset, 200, "3", R::Unchanged, 3},
        {Field::Offset, 3, "-3", R::Stored, -3},
        {Field::Offset, 3, "-4", R::Rejected, 3},
        {Field::Offset, 16383, "127", R::Stored, 127},  // past the last tile: accepted
        {Field::Count, 0, "65", R::Rejected, 3},
        {Field::Count, 0, "64", R::Stored, 64},
        {Field::Count, 0, "0", R::Stored, 0},
        {Field::Count, 0, "-1", R::Rejected, 3},  // its low byte would be a count of 255
        {Field::Count, 0, "3", R::Unchanged, 3},
        {Field::Count, 0, "2.5", R::Rejected, 3},
        {Field::Delay, 0, "21", R::Rejected, 3},
        {Field::Delay, 0, "20", R::Stored, 20},
        {Field::Delay, 0, "0", R::Stored, 0},
        {Field::Delay, 0, "-1", R::Rejected, 3},
        {Field::Delay, 0, "3", R::Unchanged, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.field)) + " tile " + std::to_string(c.tile) + " '" + c.text + "'");
        AnimRecord r;
        r.frameOffsets[5] = 3;
        r.frameCount = 3;
        r.frameDelay = 3;
        // Copied before the commit, so that only the field under test is then set to the case's
        // expected value.
        AnimRecord expected = r;
        switch (c.field) {
            case Field::Offset:
                EXPECT_EQ(CommitOffset(r, 5, c.text, c.tile), c.result);
                expected.frameOffsets[5] = static_cast<std::int8_t>(c.stored);
                break;
            case Field::Count:
                EXPECT_EQ(CommitCount(r, c.text), c.result);
                expected.frameCount = static_cast<std::uint8_t>(c.stored);
                break;
            case Field::Delay:
                EXPECT_EQ(CommitDelay(r, c.text), c.result);
                expected.frameDelay = static_cast<std::uint8_t>(c.stored);
                break;
        }
        EXPECT_EQ(r, expected);  // nothing but the one field changes
    }
}

TEST(AnimEditTest, NewRecordKeepsTheReservedBytesAndFramesShownStopsAt64) {
    AnimRecord r;
    r.frameOffsets.fill(-7);
    r.reserved64 = 0xAA;
    r.reserved67 = 0xBB;
    r.frameCount = 200;
    EXPECT_EQ(FramesShown(r), 64);
    // The reset clears every offset (the -7s go), sets count and delay to 1 and leaves both
    // reserved bytes as they were.
    NewAnimRecord(r);
    AnimRecord expected;
    expected.frameCount = 1;
    expected.frameDelay = 1;
    expected.reserved64 = 0xAA;
    expected.reserved67 = 0xBB;
    EXPECT_EQ(r, expected);
    EXPECT_EQ(FramesShown(r), 1);
}

}  // namespace
}  // namespace tess
