// Note aliases: one note per name, tombstones and revival.
#include "notella_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Strings = std::vector<std::string>;

// Goes through ok(), so it is only for calls that should succeed; refusals are tested with
// error().
ordered_json add(SessionFixture& s, std::string const& note, std::string const& alias) {
    return s.ok("cmd_notella_add_alias", {{"noteId", note}, {"alias", alias}});
}

// Keeps the order of the command's answer, so the comparisons below also check the sorting.
Strings aliases_of(SessionFixture& s, std::string const& note) {
    return titles_of(s.ok("cmd_notella_list_aliases_for_note", {{"noteId", note}}), "alias");
}

} // namespace

TEST(NotellaAliases, AddingTrimsChecksAndAnswersTheLiveRow) {
    SessionFixture s;
    std::string a = make_note_id(s, "A");
    auto alias = add(s, a, "  Projet X  ");
    std::vector<std::string> keys;
    for (auto const& [key, value] : alias.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (Strings{"id", "note_id", "alias", "created_at"}));
    EXPECT_EQ(alias["alias"], "Projet X");
    auto adr = add(s, a, "adr");
    // The same name in another case answers the whole existing row, with its id, time and first
    // spelling.
    EXPECT_EQ(add(s, a, "ADR"), adr);

    // The limit of 500 counts UTF-8 bytes, not characters. "é" takes two, so 250 of them make
    // exactly 500 and pass; "€" takes three, so 167 of them make 501 and are refused.
    std::string e250, e167;
    for (int i = 0; i < 250; ++i)
        e250 += "é";
    for (int i = 0; i < 167; ++i)
        e167 += "€";
    struct Case {
        std::string note_id;
        std::string alias;
        json error;
    };
    // The alias is checked before the note is looked up, so an unknown note with a long alias gets
    // the alias error. The note id is not trimmed: two spaces are not empty, and end as a note
    // that is not found.
    Case const cases[] = {
        {a, " \t", invalid("empty alias")},
        {a, std::string(501, 'a'), invalid("alias too long (max 500)")},
        {a, e167, invalid("alias too long (max 500)")},
        {"", "x", invalid("empty note_id")},
        {"absent", std::string(501, 'a'), invalid("alias too long (max 500)")},
        {"  ", "x", not_found("  ")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_notella_add_alias", {{"noteId", c.note_id}, {"alias", c.alias}}), c.error);
    add(s, a, std::string(500, 'a'));
    add(s, a, e250);
    EXPECT_EQ(aliases_of(s, a), (Strings{"Projet X", std::string(500, 'a'), "adr", e250}));
    EXPECT_EQ(s.error("cmd_notella_list_aliases_for_note", {{"noteId", ""}}), invalid("empty note_id"));
}

// A name live on another note stays with it: the answer is that note's row, and nothing
// is written for the note of the call.
TEST(NotellaAliases, ANameLiveOnAnotherNoteAnswersTheRowThatHoldsIt) {
    SessionFixture s;
    std::string a = make_note_id(s, "A");
    std::string b = make_note_id(s, "B");
    auto held = add(s, a, "adr");
    EXPECT_EQ(s.ok("cmd_notella_add_alias", {{"noteId", b}, {"alias", "ADR"}}), held);
    EXPECT_EQ(held["note_id"], a);
    EXPECT_EQ(aliases_of(s, a), Strings{"adr"});
    EXPECT_EQ(aliases_of(s, b), Strings{});
    // Also when the holder is in the trash: it keeps its name.
    s.ok("cmd_notella_delete_note", {{"id", a}});
    // The alias is trimmed before the search, and the row is the same as before the deletion.
    EXPECT_EQ(s.ok("cmd_notella_add_alias", {{"noteId", b}, {"alias", " adr "}}), held);
    EXPECT_EQ(count_rows(s, "notella_note_aliases"), 1);
}

TEST(NotellaAliases, RemovingLeavesATombstoneThatAnyNoteRevives) {
    SessionFixture s;
    std::string a = make_note_id(s, "A");
    std::string b = make_note_id(s, "B");
    auto first = add(s, a, "adr");
    // Removal takes the name as given: " adr " with its spaces matches nothing, nor does the
    // wrong, empty or absent note. These calls still answer null and change nothing.
    for (auto const& [note, alias] :
         std::vector<std::pair<std::string, std::string>>{{a, " adr "}, {b, "adr"}, {"", ""}, {"absent", "adr"}})
        EXPECT_TRUE(s.ok("cmd_notella_remove_alias", {{"noteId", note}, {"alias", alias}}).is_null());
    EXPECT_EQ(aliases_of(s, a), Strings{"adr"});
    EXPECT_TRUE(s.ok("cmd_notella_remove_alias", {{"noteId", a}, {"alias", "ADR"}}).is_null());
    // Removing a name twice is no error.
    EXPECT_TRUE(s.ok("cmd_notella_remove_alias", {{"noteId", a}, {"alias", "ADR"}}).is_null());
    EXPECT_EQ(aliases_of(s, a), Strings{});

    // Revival reuses the old row: id, creation time and the spelling "adr" stay, and only the note
    // changes.
    auto revived = add(s, b, "ADR");
    EXPECT_EQ(revived["id"], first["id"]);
    EXPECT_EQ(revived["alias"], "adr");
    EXPECT_EQ(revived["created_at"], first["created_at"]);
    EXPECT_EQ(revived["note_id"], b);
}

TEST(NotellaAliases, NamesAreFoldedOnlyForAsciiAndKeptPerTenant) {
    SessionFixture s;
    std::string a = make_note_id(s, "A");
    // É and é lie outside ASCII, so these are two names and both are kept.
    add(s, a, "Été");
    add(s, a, "été");
    add(s, a, "Zeta");
    add(s, a, "alpha");
    add(s, a, "zoo");
    add(s, a, "zèbre");
    // The order is by bytes: capitals come before small letters, and "zoo" before "zèbre" because
    // è starts with a byte above any ASCII letter.
    EXPECT_EQ(aliases_of(s, a), (Strings{"Zeta", "alpha", "zoo", "zèbre", "Été", "été"}));
    s.ok("cmd_notella_delete_note", {{"id", a}});
    EXPECT_EQ(aliases_of(s, a).size(), 6u); // a trashed note keeps and lists its aliases
    // A note in the trash can still be given a new alias.
    add(s, a, "en corbeille");

    s.login_as(uuid_v7_at(1));
    // For another tenant the note's list is empty, not an error.
    EXPECT_TRUE(s.ok("cmd_notella_list_aliases_for_note", {{"noteId", a}}).empty());
    std::string other = make_note_id(s, "Autre");
    // "Zeta" is live in the first tenant, yet here it gets a row on this tenant's own note.
    EXPECT_EQ(add(s, other, "Zeta")["note_id"], other);
}
