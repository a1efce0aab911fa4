// Backlinks and the two-level neighbourhood.
#include "notella_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Strings = std::vector<std::string>;

// Gives one time to all links of the source, so two links written in the same note tie on
// created_at.
void age_links(SessionFixture& s, std::string const& source, int64_t created_at) {
    auto conn = s.conn();
    (void)conn.execute("UPDATE notella_links SET created_at = :t WHERE source_note_id = :s",
                       {{":t", created_at}, {":s", source}});
}

// Sends maxDepth even when it is null, which stands for the default depth. The rows stay in reply
// order, since that order is part of what is tested.
std::vector<std::tuple<std::string, int64_t, std::string>> neighbours(SessionFixture& s, std::string const& id,
                                                                      json max_depth = nullptr) {
    std::vector<std::tuple<std::string, int64_t, std::string>> out;
    for (auto const& n : s.ok("cmd_notella_list_neighbors", {{"noteId", id}, {"maxDepth", max_depth}}))
        out.emplace_back(n["title"], n["depth"], n["direction"]);
    return out;
}

} // namespace

TEST(NotellaBacklinks, ListsEveryOccurrenceFromLiveSourcesNewestFirst) {
    SessionFixture s;
    // D must be created before Beta: its links then start without a target, and [[beta]] is
    // attached when Beta appears.
    std::string d = make_note_id(s, "D", "avant [[beta]] et [[Bêta-alias]]");
    std::string b = make_note_id(s, "Beta", "[[Beta]]");
    s.ok("cmd_notella_add_alias", {{"noteId", b}, {"alias", "Bêta-alias"}});
    std::string a = make_note_id(s, "A", "un [[Beta]] deux [[Beta|label]]");
    std::string c = make_note_id(s, "C", "[[Beta]]");
    // C links to Beta as well, but a source in the trash must not be listed.
    s.ok("cmd_notella_delete_note", {{"id", c}});
    // The times 10, 20 and 30 set the expected order, newest first: A, Beta, D.
    age_links(s, d, 10);
    age_links(s, b, 20);
    age_links(s, a, 30);

    auto backlinks = s.ok("cmd_notella_list_backlinks", {{"noteId", b}});
    // A counts twice because each occurrence is a link of its own; Beta's link to itself and D's
    // [[beta]] make up the four.
    ASSERT_EQ(backlinks.size(), 4u);
    std::vector<std::string> keys;
    for (auto const& [key, value] : backlinks[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (Strings{"link_id", "source_note_id", "source_title", "target_title", "context", "created_at"}));
    EXPECT_EQ(titles_of(backlinks, "source_title"), (Strings{"A", "A", "Beta", "D"}));
    EXPECT_EQ(backlinks[0]["context"], "un [[Beta]] deux [[Beta|label]]");
    EXPECT_EQ(backlinks[3]["target_title"], "beta"); // written before Beta existed; the alias link is not listed
    EXPECT_EQ(backlinks[3]["created_at"], 10);

    // Retitled: the links detached from the old title are no longer backlinks.
    update_note(s, b, {{"title", "Bêta"}});
    EXPECT_EQ(titles_of(s.ok("cmd_notella_list_backlinks", {{"noteId", b}}), "source_title"), Strings{});

    // A link written while Beta is in the trash stays dangling, and is found by its title.
    s.ok("cmd_notella_delete_note", {{"id", b}});
    // The title is now "Bêta", so [[BêTA]] also shows that the comparison by title ignores case.
    make_note_id(s, "E", "[[BêTA]]");
    EXPECT_EQ(titles_of(s.ok("cmd_notella_list_backlinks", {{"noteId", b}}), "source_title"), Strings{"E"});
    // An unknown note is an error here, whereas the neighbour listing answers it with an empty
    // list.
    EXPECT_EQ(s.error("cmd_notella_list_backlinks", {{"noteId", "absent"}}), not_found("absent"));
    EXPECT_EQ(s.error("cmd_notella_list_backlinks", {{"noteId", ""}}), invalid("empty note_id"));
}

TEST(NotellaNeighbours, WalksTwoLevelsOutgoingFirst) {
    SessionFixture s;
    // A -> B -> C, D -> A, D -> B, E -> A (E later in the trash), A -> A.
    std::string a = make_note_id(s, "A");
    std::string b = make_note_id(s, "B");
    std::string c = make_note_id(s, "C");
    // D, E and F link to notes that already exist. A and B point to notes created after them, so
    // their bodies are filled in by updates once the targets are there.
    std::string d = make_note_id(s, "D", "[[A]] [[B]]");
    std::string e = make_note_id(s, "E", "[[A]]");
    // F reaches A through E alone. Once E is in the trash, F must be missing at level two, which
    // shows that the walk does not pass through trashed notes.
    std::string f = make_note_id(s, "F", "[[E]]");
    update_note(s, a, {{"content_md", "[[B]] [[B]] [[A]] [[nulle part]]"}});
    update_note(s, b, {{"content_md", "[[C]]"}});
    s.ok("cmd_notella_delete_note", {{"id", e}});
    (void)f;

    using N = std::vector<std::tuple<std::string, int64_t, std::string>>;
    // B is listed once despite two links, and A is not its own neighbour. D also reaches B, but it
    // already stands at depth 1 through its link to A and is not repeated at depth 2. C is found
    // by A -> B -> C.
    N const two = {{"B", 1, "outgoing"}, {"D", 1, "incoming"}, {"C", 2, "outgoing"}};
    EXPECT_EQ(neighbours(s, a), two);
    EXPECT_EQ(neighbours(s, a, 7), two);
    // Zero and negative depths are treated as 1 instead of being refused or giving an empty list.
    for (int depth : {1, 0, -5})
        EXPECT_EQ(neighbours(s, a, depth), (N{{"B", 1, "outgoing"}, {"D", 1, "incoming"}})) << depth;
    // Mutual links are reported as outgoing.
    update_note(s, c, {{"content_md", "[[B]]"}});
    // B and C now link to each other, so B could be reported either way from C; the outgoing
    // direction wins and B appears once.
    EXPECT_EQ(neighbours(s, c, 1), (N{{"B", 1, "outgoing"}}));
    EXPECT_EQ(neighbours(s, d, 1), (N{{"A", 1, "outgoing"}, {"B", 1, "outgoing"}}));

    auto first = s.ok("cmd_notella_list_neighbors", {{"noteId", a}})[0];
    std::vector<std::string> keys;
    for (auto const& [key, value] : first.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (Strings{"note_id", "title", "depth", "direction"}));
    EXPECT_EQ(first["note_id"], b);

    EXPECT_TRUE(s.ok("cmd_notella_list_neighbors", {{"noteId", "absent"}}).empty());
    EXPECT_EQ(s.error("cmd_notella_list_neighbors", {{"noteId", ""}}), invalid("empty note_id"));
    // A number sent as a string is not converted; the call fails while its arguments are read.
    EXPECT_EQ(s.error("cmd_notella_list_neighbors", {{"noteId", a}, {"maxDepth", "2"}}),
              json("invalid args `maxDepth` for command `cmd_notella_list_neighbors`: invalid type: string \"2\", "
                   "expected i64"));
}
