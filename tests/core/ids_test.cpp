// UUIDv7 ids and hexadecimal forms.
#include "core/ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace varelix;

TEST(Ids, NewIdIsThirtyTwoLowerHexOfAVersionSevenUuid) {
    std::string id = new_id();
    // The digits add up as 12 of timestamp, 1 of version, 3 random, 1 of variant (8 to b) and 15
    // more: 32 in all.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{12}7[0-9a-f]{3}[89ab][0-9a-f]{15}"))) << id;
    EXPECT_NE(id, new_id());
}

TEST(Ids, TimestampLeadsSoIdsSortByCreationTime) {
    auto earlier = to_hex(uuid_v7_at(1'700'000'000'000));
    auto later = to_hex(uuid_v7_at(1'700'000'000'001));
    EXPECT_LT(earlier, later);
    // The first 48 bits hold the milliseconds, most significant first: 1700000000000 is
    // 18bcfe56800 in hexadecimal, padded to 12 digits. One millisecond later ends in 801, which
    // decides the order before any later digit counts.
    EXPECT_EQ(earlier.substr(0, 12), "018bcfe56800");
}

TEST(Ids, ABatchIsDistinctVersionSevenIdsInAscendingOrder) {
    auto ids = new_uuids_v7(1000);
    ASSERT_EQ(ids.size(), 1000u);
    EXPECT_TRUE(std::ranges::is_sorted(ids));
    // In a sorted list equal ids are neighbours, so comparing neighbours is enough to rule out
    // duplicates.
    EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end());
    for (auto const& id : ids)
        ASSERT_TRUE(std::regex_match(to_hex(id), std::regex("[0-9a-f]{12}7[0-9a-f]{3}[89ab][0-9a-f]{15}")))
            << to_hex(id);
}

// Rows whose times tie are ordered by their ids, so ids of one millisecond keep the order
// they were drawn in, single or in batches.
TEST(Ids, IdsDrawnOneAfterAnotherAscendEvenWithinAMillisecond) {
    std::vector<Uuid> drawn;
    for (int round = 0; round < 200; ++round) {
        drawn.push_back(new_uuid_v7());
        for (auto const& id : new_uuids_v7(3))
            drawn.push_back(id);
    }
    EXPECT_TRUE(std::ranges::is_sorted(drawn));
    EXPECT_EQ(std::ranges::adjacent_find(drawn), drawn.end());
    // Compares the six timestamp bytes only. Without such a tie the order above could come from
    // the clock alone.
    auto const same_millisecond = std::ranges::adjacent_find(
        drawn, [](Uuid const& a, Uuid const& b) { return std::equal(a.begin(), a.begin() + 6, b.begin()); });
    EXPECT_NE(same_millisecond, drawn.end()) << "the test should draw several ids in one millisecond";
}

TEST(Ids, HexRoundTripAcceptsEitherCaseAndRefusesOddOrForeignText) {
    // The explicit length is needed because the expected bytes start with a NUL, which would
    // otherwise end the string at once.
    EXPECT_EQ(from_hex("00FFab"), std::string("\x00\xff\xab", 3));
    EXPECT_FALSE(from_hex("abc"));
    EXPECT_FALSE(from_hex("zz"));
    // Valid hexadecimal, but one byte where a UUID needs sixteen.
    EXPECT_FALSE(uuid_from_hex("00"));
    auto id = new_uuid_v7();
    EXPECT_EQ(uuid_from_hex(to_hex(id)), id);
    EXPECT_EQ(hyphenated(id).size(), 36u);
}
