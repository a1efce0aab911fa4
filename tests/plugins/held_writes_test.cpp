// Files written in pieces: held until the last piece, each write apart from the others, and a
// write its page left mid-way dropped once it is old, so that it stops counting against the bound.
#include "plugins/held_writes.h"

#include <gtest/gtest.h>

using varelix::plugins::HeldWrites;

namespace {

constexpr uint64_t LIMIT = 10;
HeldWrites::Clock::time_point const T0{};

} // namespace

TEST(HeldWrites, TwoWritesOfOneFileNeverJoinAndTheLastStartedWins) {
    HeldWrites held(LIMIT);
    auto a = held.start("/d/f", "aa", T0);
    auto b = held.start("/d/f", "bb", T0);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(held.add(*a, "/d/f", 2, "xx", false, T0));
    auto whole = held.add(*b, "/d/f", 2, "cc", false, T0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->value_or(""), "bbcc");
    EXPECT_EQ(held.held_bytes(), 0u);
    // Writes of two files at once each keep their own bytes.
    auto x = held.start("/d/x", "x1", T0);
    auto y = held.start("/d/y", "y1", T0);
    ASSERT_TRUE(held.add(*x, "/d/x", 2, "x2", true, T0));
    EXPECT_EQ(held.add(*y, "/d/y", 2, "y2", false, T0)->value_or(""), "y1y2");
    EXPECT_EQ(held.add(*x, "/d/x", 4, "x3", false, T0)->value_or(""), "x1x2x3");
}

TEST(HeldWrites, AnAbandonedWriteStopsCountingOnceOld) {
    HeldWrites held(LIMIT);
    auto left = held.start("/d/left", "12345678", T0);
    ASSERT_TRUE(left);
    // While it may still be under way, it holds its share of the bound.
    EXPECT_FALSE(held.start("/d/next", "abcd", T0 + std::chrono::seconds(30)));
    // A write that keeps receiving pieces is not abandoned however long it lasts.
    auto live = held.start("/d/live", "a", T0 + std::chrono::seconds(30));
    ASSERT_TRUE(live);
    ASSERT_TRUE(held.add(*live, "/d/live", 1, "b", true, T0 + HeldWrites::ABANDONED_AFTER));
    auto later = T0 + std::chrono::seconds(30) + HeldWrites::ABANDONED_AFTER;
    auto next = held.start("/d/next", "abcd", later);
    ASSERT_TRUE(next) << next.error();
    EXPECT_FALSE(held.add(*left, "/d/left", 8, "9", false, later));
    EXPECT_EQ(held.add(*live, "/d/live", 2, "c", false, later)->value_or(""), "abc");
    EXPECT_EQ(held.held_bytes(), 4u);
}

TEST(HeldWrites, ARefusedPieceDropsItsWrite) {
    HeldWrites held(LIMIT);
    for (auto const& [path, offset, bytes] : std::vector<std::tuple<std::string, uint64_t, std::string>>{
             {"/d/other", 3, "x"},  // another file
             {"/d/f", 4, "x"},      // a gap
             {"/d/f", 3, "xxxxxxxx"}, // past the bound
         }) {
        auto id = held.start("/d/f", "abc", T0);
        ASSERT_TRUE(id);
        EXPECT_FALSE(held.add(*id, path, offset, bytes, true, T0)) << path << " " << offset;
        EXPECT_FALSE(held.add(*id, "/d/f", 3, "d", false, T0));
        EXPECT_EQ(held.held_bytes(), 0u);
    }
    EXPECT_FALSE(held.add("w999", "/d/f", 0, "x", false, T0));
}
