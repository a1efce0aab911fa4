// Bridges between notes and artefacts of other modules.
#include "notella_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Strings = std::vector<std::string>;

// Compared whole as the message of an InvalidInput error, so the six kinds, their order, the
// quotes and the brackets all count. A kind added to the command has to be added here at the same
// position.
constexpr char const* kind_message =
    "artefact_kind must be one of [\"scriva_document\", \"tabrio_spreadsheet\", \"tabrio_cell\", \"foldane_file\", "
    "\"foldane_folder\", \"kalora_event\"]";

// Leaves the label key out of the input when label is null, so the default exercises an absent
// label rather than an explicit null. An empty string is not null and is still sent.
ordered_json bridge(SessionFixture& s, std::string const& note, std::string const& ref, json label = nullptr,
                    std::string const& kind = "scriva_document") {
    json input = {{"note_id", note}, {"artefact_kind", kind}, {"artefact_ref", ref}};
    if (!label.is_null())
        input["label"] = label;
    return s.ok("cmd_notella_create_bridge", {{"input", input}});
}

// Takes the input as it stands, unlike bridge(), so a test can send a wrong kind or drop a
// required field.
json create_error(SessionFixture& s, json input) { return s.error("cmd_notella_create_bridge", {{"input", input}}); }

// The listing commands take camelCase arguments at the top level, while creation takes snake_case
// keys inside input.
ordered_json of_artefact(SessionFixture& s, std::string const& ref, std::string const& kind = "scriva_document") {
    return s.ok("cmd_notella_list_bridges_for_artefact", {{"artefactKind", kind}, {"artefactRef", ref}});
}

ordered_json notes_linking(SessionFixture& s, std::string const& ref) {
    return s.ok("cmd_notella_list_notes_linking_artefact", {{"artefactKind", "scriva_document"}, {"artefactRef", ref}});
}

// Writes created_at straight into the row, so a test fixes the order of bridges with small numbers
// instead of depending on the clock.
void age(SessionFixture& s, std::string const& bridge_id, int64_t created_at) {
    auto conn = s.conn();
    (void)conn.execute("UPDATE notella_bridges SET created_at = :t WHERE id = :id",
                       {{":t", created_at}, {":id", bridge_id}});
}

} // namespace

TEST(NotellaBridges, CreateChecksInOrderAndAnswersTheBridge) {
    SessionFixture s;
    std::string n = make_note_id(s, "N");
    auto created = bridge(s, n, "doc-1", "voir");
    // The reply is an ordered_json, so the loop sees the keys in the order they were answered and
    // the comparison pins that order.
    std::vector<std::string> keys;
    for (auto const& [key, value] : created.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (Strings{"id", "note_id", "artefact_kind", "artefact_ref", "label", "created_at"}));
    EXPECT_EQ(created["label"], "voir");
    // A single space is a valid reference and comes back untrimmed; the empty one is refused in
    // the cases below.
    EXPECT_EQ(bridge(s, n, " ")["artefact_ref"], " ");
    EXPECT_EQ(bridge(s, n, "doc-2", "")["label"], "");
    EXPECT_TRUE(bridge(s, n, "doc-3")["label"].is_null());
    // One note takes the same reference "r" under five kinds, which shows that the kind is part of
    // what is bridged.
    for (auto kind : {"tabrio_spreadsheet", "tabrio_cell", "foldane_file", "foldane_folder", "kalora_event"})
        bridge(s, n, "r", nullptr, kind);

    // The expected error is json rather than a message, because rule failures are objects while a
    // missing field is answered by a plain string.
    struct Case {
        json input;
        json error;
    };
    // The first input is wrong in three fields and must be answered for note_id, which puts that
    // check ahead of the other two. The kinds with a capital or a leading space show that matching
    // neither folds case nor trims.
    Case const cases[] = {
        {{{"note_id", ""}, {"artefact_kind", "nope"}, {"artefact_ref", ""}}, invalid("empty note_id")},
        {{{"note_id", n}, {"artefact_kind", "Scriva_document"}, {"artefact_ref", "r"}}, invalid(kind_message)},
        {{{"note_id", n}, {"artefact_kind", " scriva_document"}, {"artefact_ref", "r"}}, invalid(kind_message)},
        {{{"note_id", n}, {"artefact_kind", "scriva_document"}, {"artefact_ref", ""}}, invalid("empty artefact_ref")},
        {{{"note_id", "absent"}, {"artefact_kind", "scriva_document"}, {"artefact_ref", "r"}}, not_found("absent")},
        {{{"note_id", n}, {"artefact_kind", "scriva_document"}},
         "invalid args `input` for command `cmd_notella_create_bridge`: missing field `artefact_ref`"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(create_error(s, c.input), c.error) << c.input.dump();
    // Extra keys are ignored; a note in the trash can be bridged.
    s.ok("cmd_notella_delete_note", {{"id", n}});
    s.ok("cmd_notella_create_bridge",
         {{"input", {{"note_id", n}, {"artefact_kind", "kalora_event"}, {"artefact_ref", "e"}, {"extra", 1}}}});
}

TEST(NotellaBridges, OneRowPerNoteAndArtefactRevivedAfterDelete) {
    SessionFixture s;
    std::string n = make_note_id(s, "N");
    auto first = bridge(s, n, "doc", "premier");
    EXPECT_EQ(bridge(s, n, "doc", "second"), first); // live: unchanged
    // A creation time of 1 cannot be mistaken for a fresh timestamp, so the check after the
    // revival proves that the old time was kept.
    age(s, first["id"], 1);
    EXPECT_TRUE(s.ok("cmd_notella_delete_bridge", {{"id", first["id"]}}).is_null());
    // The row is still in the table after a delete, as the final count shows, yet a second delete
    // of the same id is answered as not found.
    EXPECT_EQ(s.error("cmd_notella_delete_bridge", {{"id", first["id"]}}), not_found(first["id"]));
    EXPECT_EQ(s.error("cmd_notella_delete_bridge", {{"id", ""}}), invalid("empty id"));
    EXPECT_TRUE(of_artefact(s, "doc").empty());

    // Bridging the pair again brings the deleted row back: id and creation time stay, and the
    // label is replaced by the new one.
    auto revived = bridge(s, n, "doc", "nouveau");
    EXPECT_EQ(revived["id"], first["id"]);
    EXPECT_EQ(revived["created_at"], 1);
    EXPECT_EQ(revived["label"], "nouveau");
    s.ok("cmd_notella_delete_bridge", {{"id", first["id"]}});
    // Reviving without a label clears "nouveau" instead of keeping it.
    EXPECT_TRUE(bridge(s, n, "doc")["label"].is_null());
    // Four creations for the same pair end in one row, since count_rows also counts rows marked as
    // deleted.
    EXPECT_EQ(count_rows(s, "notella_bridges"), 1);
    EXPECT_TRUE(of_artefact(s, "DOC").empty()); // references compare exactly
}

TEST(NotellaBridges, ListingsByNoteArtefactAndLinkingNotes) {
    SessionFixture s;
    std::string gamma = make_note_id(s, "gamma");
    std::string alpha = make_note_id(s, "alpha");
    std::string beta = make_note_id(s, "Beta");
    // The times run against the creation order of the notes: gamma 3, alpha 1, beta 2, and 4 for
    // alpha's second bridge. Newest first therefore gives gamma, beta, alpha for "doc", and
    // "autre" before "doc" for alpha.
    age(s, bridge(s, gamma, "doc", "g")["id"], 3);
    age(s, bridge(s, alpha, "doc")["id"], 1);
    age(s, bridge(s, beta, "doc")["id"], 2);
    age(s, bridge(s, alpha, "autre")["id"], 4);

    EXPECT_EQ(titles_of(of_artefact(s, "doc"), "note_id"), (Strings{gamma, beta, alpha}));
    EXPECT_EQ(titles_of(s.ok("cmd_notella_list_bridges_for_note", {{"noteId", alpha}}), "artefact_ref"),
              (Strings{"autre", "doc"}));
    auto linking = notes_linking(s, "doc");
    // This listing goes by title without regard to case. A byte comparison would put "Beta" ahead
    // of "alpha".
    EXPECT_EQ(titles_of(linking, "note_title"), (Strings{"alpha", "Beta", "gamma"}));
    std::vector<std::string> keys;
    // Index 2 is gamma, the one bridge to "doc" that has a label.
    for (auto const& [key, value] : linking[2].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (Strings{"bridge_id", "note_id", "note_title", "label", "created_at"}));
    EXPECT_EQ(linking[2]["label"], "g");
    EXPECT_EQ(linking[2]["created_at"], 3);

    // Trashing a note leaves its bridges in place: both bridge listings still show beta's, and the
    // listing of linking notes alone hides it. Restoring the note is enough to bring it back
    // there.
    s.ok("cmd_notella_delete_note", {{"id", beta}});
    EXPECT_EQ(of_artefact(s, "doc").size(), 3u);
    EXPECT_EQ(s.ok("cmd_notella_list_bridges_for_note", {{"noteId", beta}}).size(), 1u);
    EXPECT_EQ(titles_of(notes_linking(s, "doc"), "note_title"), (Strings{"alpha", "gamma"}));
    s.ok("cmd_notella_restore_note", {{"id", beta}});
    EXPECT_EQ(notes_linking(s, "doc").size(), 3u);

    // An empty reference gives an empty list here, but the listing of linking notes refuses it.
    EXPECT_TRUE(of_artefact(s, "").empty());
    EXPECT_EQ(
        s.error("cmd_notella_list_notes_linking_artefact", {{"artefactKind", "scriva_document"}, {"artefactRef", ""}}),
        invalid("empty artefact_ref"));
    EXPECT_EQ(s.error("cmd_notella_list_bridges_for_artefact", {{"artefactKind", "x"}, {"artefactRef", "doc"}}),
              invalid(kind_message));
    EXPECT_EQ(s.error("cmd_notella_list_bridges_for_note", {{"noteId", ""}}), invalid("empty note_id"));
    // An unknown note has an empty list and is not an error, unlike in creation, where it is
    // answered by NotFound.
    EXPECT_TRUE(s.ok("cmd_notella_list_bridges_for_note", {{"noteId", "absent"}}).empty());
    // The same reference under another tenant id finds nothing, so listings are confined to the
    // session's tenant.
    s.login_as(uuid_v7_at(1));
    EXPECT_TRUE(of_artefact(s, "doc").empty());
}
