// The whole-collection listings of links and tags.
#include "notella_factory.h"

#include <gtest/gtest.h>

#include <set>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Collects the pairs into a set, so the expectations do not depend on the order of the reply.
std::set<std::pair<std::string, std::string>> links(SessionFixture& s) {
    std::set<std::pair<std::string, std::string>> out;
    for (auto const& pair : s.ok("cmd_notella_list_all_links")) {
        // The first key is checked because the reply keeps its key order, and the source must come
        // before the target.
        EXPECT_EQ(pair.begin().key(), "source_note_id");
        out.emplace(pair["source_note_id"], pair["target_note_id"]);
    }
    return out;
}

// Tags come as two-element arrays, note id then tag, where links come as objects.
std::set<std::pair<std::string, std::string>> tags(SessionFixture& s) {
    std::set<std::pair<std::string, std::string>> out;
    for (auto const& pair : s.ok("cmd_notella_list_all_note_tags")) {
        EXPECT_TRUE(pair.is_array() && pair.size() == 2);
        out.emplace(pair[0], pair[1]);
    }
    return out;
}

} // namespace

TEST(NotellaCollection, ListsResolvedLinksBetweenLiveNotesOncePerPair) {
    SessionFixture s;
    EXPECT_TRUE(links(s).empty());
    std::string a = make_note_id(s, "A");
    std::string b = make_note_id(s, "B", "[[A]]");
    std::string c = make_note_id(s, "C", "[[A]]");
    // A gets its body last because B has to exist for [[B]] to resolve. Both spellings of B stand
    // for the pair (a, b), the link to itself counts, and "nulle part" matches no note and is left
    // out.
    update_note(s, a, {{"content_md", "[[B]] [[B|encore]] [[A]] [[nulle part]]"}});
    using Pairs = std::set<std::pair<std::string, std::string>>;
    EXPECT_EQ(links(s), (Pairs{{a, b}, {a, a}, {b, a}, {c, a}}));
    s.ok("cmd_notella_delete_note", {{"id", b}});
    // With B in the trash, both (a, b) and (b, a) disappear: a pair needs a live note at each end.
    EXPECT_EQ(links(s), (Pairs{{a, a}, {c, a}}));
    s.login_as(uuid_v7_at(1));
    EXPECT_TRUE(links(s).empty());
}

TEST(NotellaCollection, ListsLiveTagsOfLiveNotes) {
    SessionFixture s;
    EXPECT_TRUE(tags(s).empty());
    std::string a = make_note_id(s, "A");
    std::string b = make_note_id(s, "B");
    s.ok("cmd_notella_add_tag", {{"noteId", a}, {"tag", "Projet"}});
    // Two notes may hold the same tag in different case, and each keeps its own spelling in the
    // listing.
    s.ok("cmd_notella_add_tag", {{"noteId", b}, {"tag", "projet"}});
    s.ok("cmd_notella_add_tag", {{"noteId", a}, {"tag", "retiré"}});
    s.ok("cmd_notella_remove_tag", {{"noteId", a}, {"tag", "retiré"}});
    using Pairs = std::set<std::pair<std::string, std::string>>;
    EXPECT_EQ(tags(s), (Pairs{{a, "Projet"}, {b, "projet"}}));
    // Adding a removed tag again in another case brings back the first spelling, "retiré", not the
    // one just typed.
    s.ok("cmd_notella_add_tag", {{"noteId", a}, {"tag", "RETIRé"}});
    EXPECT_EQ(tags(s), (Pairs{{a, "Projet"}, {a, "retiré"}, {b, "projet"}}));
    s.ok("cmd_notella_delete_note", {{"id", b}});
    EXPECT_EQ(tags(s), (Pairs{{a, "Projet"}, {a, "retiré"}}));
    s.login_as(uuid_v7_at(1));
    EXPECT_TRUE(tags(s).empty());
}
