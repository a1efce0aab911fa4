// Note tags (tombstones and revival) and pinning.
#include "notella_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Strings = std::vector<std::string>;

// Returns an ordered_json, which keeps the members in the order they were sent. A plain json would
// sort them and hide a wrong key order from the test below.
ordered_json add(SessionFixture& s, std::string const& note, std::string const& tag) {
    return s.ok("cmd_notella_add_tag", {{"noteId", note}, {"tag", tag}});
}

// Keeps the order in which the command listed the tags, so the expectations below check that order
// too.
Strings tags_of(SessionFixture& s, std::string const& note) {
    return titles_of(s.ok("cmd_notella_list_tags_for_note", {{"noteId", note}}), "tag");
}

// Builds strings out of multi-byte letters, which the fill constructor of std::string cannot do
// because it repeats a single char. Zero or fewer times gives an empty string.
std::string repeat(std::string const& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(NotellaTags, AddingTrimsChecksAndAnswersTheLiveRow) {
    SessionFixture s;
    std::string id = make_note_id(s, "N");
    // The no-break space at the end is trimmed like the ordinary spaces.
    auto tag = add(s, id, "  Projet \u00a0");
    std::vector<std::string> keys;
    for (auto const& [key, value] : tag.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (Strings{"id", "note_id", "tag", "created_at"}));
    EXPECT_EQ(tag["tag"], "Projet");
    EXPECT_EQ(tag["note_id"], id);
    // The whole row is compared, so the spelling stored first, "Projet", wins over the one sent
    // later.
    EXPECT_EQ(add(s, id, "projet"), tag); // same folded text: the existing row

    struct Case {
        std::string tag;
        json error;
    };
    // The limit of 50 counts UTF-8 bytes, not letters. An é takes two, so 26 of them make 52 and
    // are refused, while the 25 added further down make exactly 50 and pass.
    Case const cases[] = {
        {" \t\n\u00a0", invalid("empty tag")},
        {std::string(51, 'a'), invalid("tag too long (max 50)")},
        {repeat("é", 26), invalid("tag too long (max 50)")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_notella_add_tag", {{"noteId", id}, {"tag", c.tag}}), c.error) << c.tag;
    add(s, id, std::string(50, 'a'));
    add(s, id, repeat("é", 25));
    // With both arguments empty, the note id is the one reported, so it is checked before the tag.
    EXPECT_EQ(s.error("cmd_notella_add_tag", {{"noteId", ""}, {"tag", ""}}), invalid("empty note_id"));
    EXPECT_EQ(s.error("cmd_notella_add_tag", {{"noteId", "absent"}, {"tag", "t"}}), not_found("absent"));
    // Neither the repeated "projet" nor the refused tags left a row behind.
    EXPECT_EQ(tags_of(s, id), (Strings{"Projet", std::string(50, 'a'), repeat("é", 25)}));
}

TEST(NotellaTags, RemovingLeavesATombstoneThatAddingRevives) {
    SessionFixture s;
    std::string id = make_note_id(s, "N");
    auto first = add(s, id, "Projet");
    // No tag matches the untrimmed text, yet the answer is null and not an error, so a caller
    // cannot tell from it whether a tag was removed.
    EXPECT_TRUE(s.ok("cmd_notella_remove_tag", {{"noteId", id}, {"tag", " Projet "}}).is_null()); // not trimmed
    EXPECT_EQ(tags_of(s, id), Strings{"Projet"});
    EXPECT_TRUE(s.ok("cmd_notella_remove_tag", {{"noteId", id}, {"tag", "PROJET"}}).is_null());
    EXPECT_EQ(tags_of(s, id), Strings{});
    EXPECT_EQ(add(s, id, "projet"), first); // old id, text and created_at
    // Counts table rows directly. A tombstone plus a fresh row would give 2, so 1 shows that the
    // old row was revived.
    EXPECT_EQ(count_rows(s, "notella_note_tags"), 1);

    add(s, id, "Été");
    add(s, id, "été"); // É is not folded: a second tag
    EXPECT_EQ(tags_of(s, id), (Strings{"Projet", "Été", "été"}));
    // An unknown note is accepted quietly by remove and list, whereas an empty id is an error in
    // both.
    EXPECT_TRUE(s.ok("cmd_notella_remove_tag", {{"noteId", "absent"}, {"tag", "x"}}).is_null());
    EXPECT_TRUE(s.ok("cmd_notella_list_tags_for_note", {{"noteId", "absent"}}).empty());
    EXPECT_EQ(s.error("cmd_notella_remove_tag", {{"noteId", ""}, {"tag", "x"}}), invalid("empty note_id"));
    EXPECT_EQ(s.error("cmd_notella_list_tags_for_note", {{"noteId", ""}}), invalid("empty note_id"));
}

TEST(NotellaTags, TheTenantListHoldsEachLiveTextOnceInByteOrder) {
    SessionFixture s;
    std::string a = make_note_id(s, "A");
    std::string b = make_note_id(s, "B");
    add(s, a, "apple");
    add(s, a, "Zoo");
    add(s, a, "Projet");
    // Folding only joins spellings on the same note. Here "Projet" belongs to one note and
    // "projet" to another, so the tenant list keeps both.
    add(s, b, "projet");
    add(s, b, "apple");
    add(s, b, "gone");
    s.ok("cmd_notella_remove_tag", {{"noteId", b}, {"tag", "gone"}});
    s.ok("cmd_notella_delete_note", {{"id", b}});
    add(s, b, "en corbeille"); // a note in the trash can be tagged
    // Uppercase ASCII sorts before lowercase, hence "Zoo" before "apple". Tags of the trashed note
    // still count, and only "gone" is missing because the tag itself was removed.
    EXPECT_EQ(s.ok("cmd_notella_list_all_tags"), json({"Projet", "Zoo", "apple", "en corbeille", "projet"}));
    s.login_as(uuid_v7_at(1));
    EXPECT_TRUE(s.ok("cmd_notella_list_all_tags").empty());
}

TEST(NotellaPins, PinningKeepsUpdatedAtAndNeedsALiveNote) {
    SessionFixture s;
    auto note = make_note(s, {.title = "N"});
    std::string id = note["id"];
    auto pinned = s.ok("cmd_notella_set_pinned", {{"id", id}, {"pinned", true}});
    EXPECT_EQ(pinned["pinned"], true);
    // Pinning is not an edit of the note, so its modification time must stay as it was.
    EXPECT_EQ(pinned["updated_at"], note["updated_at"]);
    // Pinning a pinned note again succeeds and answers the same record.
    EXPECT_EQ(s.ok("cmd_notella_set_pinned", {{"id", id}, {"pinned", true}}), pinned);
    EXPECT_EQ(s.ok("cmd_notella_set_pinned", {{"id", id}, {"pinned", false}})["pinned"], false);

    EXPECT_EQ(s.error("cmd_notella_set_pinned", {{"id", ""}, {"pinned", true}}), invalid("empty id"));
    EXPECT_EQ(s.error("cmd_notella_set_pinned", {{"id", "absent"}, {"pinned", true}}), not_found("absent"));
    s.ok("cmd_notella_delete_note", {{"id", id}});
    // A note in the trash gets the same answer as one that never existed.
    EXPECT_EQ(s.error("cmd_notella_set_pinned", {{"id", id}, {"pinned", true}}), not_found(id));
    // The number 1 is not taken for true. The note is in the trash by now, so this answer also
    // shows that argument types are checked before the note is looked up.
    EXPECT_EQ(s.error("cmd_notella_set_pinned", {{"id", id}, {"pinned", 1}}),
              json("invalid args `pinned` for command `cmd_notella_set_pinned`: invalid type: integer `1`, expected "
                   "a boolean"));
}
