// Note creation, reading, listing, trash and restore through the dispatcher.
#include "notella_factory.h"

#include <gtest/gtest.h>

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Equals 5242880, the figure quoted in the expected size messages, so the two must be changed
// together.
constexpr size_t five_mib = 5 * 1024 * 1024;

// Wraps the input without checking it, so arrays and bare strings can be sent as well as objects.
json create_error(SessionFixture& s, json input) { return s.error("cmd_notella_create_note", {{"input", input}}); }

// Sets updated_at directly, so that list order can be tested without waiting between writes.
void stamp(SessionFixture& s, std::string const& id, int64_t updated_at) {
    auto conn = s.conn();
    (void)conn.execute("UPDATE notella_notes SET updated_at = :t WHERE id = :id", {{":t", updated_at}, {":id", id}});
}

// Makes every link insert whose target is `target` fail, as a full disk or a broken
// database would, so a write of several statements can be caught half-way.
void refuse_links_to(SessionFixture& s, std::string const& target) {
    auto conn = s.conn();
    // The target is joined into the SQL between single quotes and must not contain one. The fixed
    // trigger name allows one refused target at a time. ABORT undoes the failing statement but not
    // earlier ones in the same transaction, so removing those is left to the command under test.
    auto created = conn.connection().execute(
        "CREATE TRIGGER refuse_link BEFORE INSERT ON notella_links WHEN NEW.target_title = '" + target +
        "' BEGIN SELECT RAISE(ABORT, 'link refused'); END");
    // A failed ASSERT returns from this helper and not from the test that called it, and it needs
    // a function returning void.
    ASSERT_TRUE(created.has_value());
}

// Drops the trigger by the name refuse_links_to gave it, so it fails unless that helper ran
// before.
void allow_links(SessionFixture& s) {
    auto conn = s.conn();
    ASSERT_TRUE(conn.connection().execute("DROP TRIGGER refuse_link").has_value());
}

} // namespace

TEST(NotellaNotes, CreatesANoteWithItsTenKeysInOrder) {
    SessionFixture s;
    // The title is wrapped in a tab and a no-break space, which must be trimmed, Unicode
    // whitespace included. The body starts with spaces and ends with a newline, which must both
    // survive.
    auto note = make_note(s, {.title = "\tRéunion\u00a0", .content_md = "  # corps\n"});
    std::vector<std::string> keys;
    for (auto const& [key, value] : note.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "content_md", "content_text", "color_id", "color_hex",
                                              "created_at", "updated_at", "deleted_at", "pinned"}));
    EXPECT_EQ(note["id"].get<std::string>().size(), 32u);
    EXPECT_EQ(note["title"], "Réunion");
    EXPECT_EQ(note["content_md"], "  # corps\n");
    EXPECT_TRUE(note["content_text"].is_null());
    EXPECT_TRUE(note["color_id"].is_null() && note["color_hex"].is_null() && note["deleted_at"].is_null());
    EXPECT_EQ(note["pinned"], false);
    // A new note starts with equal times, so a later difference means that it was changed.
    EXPECT_EQ(note["created_at"], note["updated_at"]);
    // Reading the note back must give the very object that creation answered, not just the same
    // id.
    EXPECT_EQ(s.ok("cmd_notella_get_note", {{"id", note["id"]}}), note);

    // A title alone; an array of values in field order.
    EXPECT_EQ(s.ok("cmd_notella_create_note", {{"input", {{"title", "Seul"}}}})["content_md"], "");
    // Positions stand for title, content_md and content_text, so reordering the input's fields
    // would change what such a call means.
    auto from_array = s.ok("cmd_notella_create_note", {{"input", json::array({"Tableau", "md", "texte"})}});
    EXPECT_EQ(from_array["content_text"], "texte");
}

TEST(NotellaNotes, CreationRulesRefuseBeforeWritingAnything) {
    SessionFixture s;
    struct Case {
        json input;
        std::string message;
    };
    // Limits are in bytes: 251 times "é" is 251 characters but 502 bytes in UTF-8, over the limit
    // of 500. The bodies are one byte above five MiB, the smallest size that must be refused.
    Case const cases[] = {
        {{{"title", " \n\u00a0\u3000"}}, "title must not be empty"},
        {{{"title", std::string(501, 'a')}}, "title too long (max 500)"},
        {{{"title",
           [] {
               std::string t;
               for (int i = 0; i < 251; ++i)
                   t += "é";
               return t;
           }()}},
         "title too long (max 500)"},
        {{{"title", "ok"}, {"content_md", std::string(five_mib + 1, 'm')}}, "content_md too large (max 5242880 bytes)"},
        {{{"title", "ok"}, {"content_text", std::string(five_mib + 1, 't')}},
         "content_text too large (max 5242880 bytes)"},
        // The title is checked first.
        {{{"title", ""}, {"content_md", std::string(five_mib + 1, 'm')}}, "title must not be empty"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(create_error(s, c.input), invalid(c.message)) << c.message;
    // The refused inputs must leave no row behind, which also gives the count below a start of
    // zero.
    EXPECT_EQ(count_rows(s, "notella_notes"), 0);

    // This title is 510 bytes long but 500 once trimmed, so it passes only if trimming comes
    // before measuring.
    std::string title_500 = "     " + std::string(500, 'a') + "     ";
    EXPECT_EQ(make_note(s, {.title = title_500})["title"], std::string(500, 'a'));
    // Both bodies sit exactly at the limit in one note: the limit itself is allowed, and each
    // field is measured on its own rather than as a sum.
    make_note(s, {.title = "x", .content_md = std::string(five_mib, 'm'), .content_text = std::string(five_mib, 't')});
    EXPECT_EQ(count_rows(s, "notella_notes"), 2);
}

TEST(NotellaNotes, UnreadableInputsAreRefusedByTheDispatcher) {
    SessionFixture s;
    struct Case {
        json input;
        std::string reason;
    };
    // These inputs cannot be read as a note at all, so the answer is a plain string naming the
    // argument and the command, not an InvalidInput object. An array is accepted as a form of
    // input, but 0 or 4 elements do not fit the three fields.
    Case const cases[] = {
        {{{"content_md", "x"}}, "missing field `title`"},
        {{{"title", 5}}, "invalid type: integer `5`, expected a string"},
        {json::array(), "invalid length 0, expected struct NoteInput with 3 elements"},
        {json::array({"a", "b", "c", "d"}), "invalid length 4, expected struct NoteInput with 3 elements"},
        {"titre", "invalid type: string \"titre\", expected struct NoteInput"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(create_error(s, c.input),
                  json("invalid args `input` for command `cmd_notella_create_note`: " + c.reason));
}

TEST(NotellaNotes, ARepeatedRequestIdAnswersTheFirstNote) {
    SessionFixture s;
    // The whole reply is kept, because the repeat must answer an equal object and not merely the
    // same id.
    auto first = s.ok("cmd_notella_create_note", {{"input", {{"title", "Un"}}}, {"requestId", "req-1"}});
    // Even an input the rules would refuse: the remembered note comes first.
    auto again = s.ok("cmd_notella_create_note", {{"input", {{"title", ""}}}, {"requestId", "req-1"}});
    EXPECT_EQ(again, first);
    EXPECT_EQ(count_rows(s, "notella_notes"), 1);

    // Ignored request ids: each call creates.
    for (std::string ignored : {std::string(65, 'a'), std::string("a b"), std::string("é"), std::string()}) {
        // Each id is sent twice, so one that was remembered would show up as a missing note. They
        // are too long at 65 characters, contain a space, are not ASCII, or are empty.
        s.ok("cmd_notella_create_note", {{"input", {{"title", "x"}}}, {"requestId", ignored}});
        s.ok("cmd_notella_create_note", {{"input", {{"title", "x"}}}, {"requestId", ignored}});
    }
    // One note from "req-1" plus two for each of the four ignored ids makes 9.
    EXPECT_EQ(count_rows(s, "notella_notes"), 9);

    // A refused creation keeps nothing under its key.
    EXPECT_EQ(s.error("cmd_notella_create_note", {{"input", {{"title", " "}}}, {"requestId", "req-2"}}),
              invalid("title must not be empty"));
    // The same id now succeeds with a valid title, so the refusal above was not stored as its
    // answer.
    auto created = s.ok("cmd_notella_create_note", {{"input", {{"title", "Deux"}}}, {"requestId", "req-2"}});
    EXPECT_EQ(created["title"], "Deux");

    // Logout forgets every key.
    s.logout();
    // The session returns to the same tenant, so the new note below comes from the forgotten key
    // and not from a change of tenant.
    s.login_as(s.tenant_id());
    EXPECT_NE(s.ok("cmd_notella_create_note", {{"input", {{"title", "Un"}}}, {"requestId", "req-1"}})["id"],
              first["id"]);
}

TEST(NotellaNotes, ConcurrentRepeatsOfOneRequestIdCreateOneNote) {
    SessionFixture s;
    // Sized before the threads start and not resized afterwards, so each thread can hold a
    // reference to its own element and write there without a lock.
    std::vector<ordered_json> answers(6);
    std::vector<std::thread> threads;
    for (auto& answer : answers)
        threads.emplace_back([&s, &answer] {
            answer = s.ok("cmd_notella_create_note",
                          {{"input", {{"title", "Double clic"}, {"content_md", "[[Cible]]"}}}, {"requestId", "k"}});
        });
    // All threads must be joined before the answers are read; until then they may still be writing
    // them.
    for (auto& thread : threads)
        thread.join();
    for (auto const& answer : answers)
        EXPECT_EQ(answer, answers.front());
    EXPECT_EQ(count_rows(s, "notella_notes"), 1);
    // The link is stored even though no note is titled "Cible". A single row shows that the body's
    // links were written once, not once per call.
    EXPECT_EQ(count_rows(s, "notella_links"), 1);
}

// Regression: the note row used to stay behind when its links could not be written, and a
// retry with the same request id then created a second note.
TEST(NotellaNotes, ACreationWhoseLinksFailLeavesNothingAndItsRetryCreatesOneNote) {
    SessionFixture s;
    refuse_links_to(s, "boom");
    // The order of the links matters: [[ok]] is inserted before [[boom]] is refused, so there is a
    // note row and a link to undo. The call is kept in a variable so that the retry sends the same
    // request id.
    json call = {{"input", {{"title", "Source"}, {"content_md", "[[ok]] puis [[boom]]"}}}, {"requestId", "retry-me"}};
    auto failure = s.error("cmd_notella_create_note", call);
    EXPECT_EQ(failure["kind"], "DatabaseError");
    // The trigger's own text must appear in the message, which proves that the failure came from
    // the refused link and not from something else.
    EXPECT_NE(failure["message"].get<std::string>().find("link refused"), std::string::npos);
    EXPECT_EQ(count_rows(s, "notella_notes"), 0);
    EXPECT_EQ(count_rows(s, "notella_links"), 0);
    // Search is checked as well as the tables, since a note that was never created must not be
    // found there either.
    EXPECT_TRUE(s.ok("cmd_notella_search_notes", {{"query", "Source"}}).empty());

    allow_links(s);
    // The failed attempt must not have used up the request id: the first call after the trigger is
    // gone creates the note, and the second one answers that same note.
    std::string id = s.ok("cmd_notella_create_note", call)["id"];
    EXPECT_EQ(s.ok("cmd_notella_create_note", call)["id"], id);
    EXPECT_EQ(count_rows(s, "notella_notes"), 1);
    EXPECT_EQ(link_targets(s, id), (std::vector<std::string>{"ok", "boom"}));
}

TEST(NotellaNotes, GetFindsAnyStateOfTheTenantsNotesOnly) {
    SessionFixture s;
    std::string id = make_note_id(s, "Note");
    // An unknown id is answered by null and not by an error. A single space counts as an unknown
    // id, while the empty string is refused.
    EXPECT_TRUE(s.ok("cmd_notella_get_note", {{"id", "absent"}}).is_null());
    EXPECT_TRUE(s.ok("cmd_notella_get_note", {{"id", " "}}).is_null());
    EXPECT_EQ(s.error("cmd_notella_get_note", {{"id", ""}}), invalid("empty id"));
    s.ok("cmd_notella_delete_note", {{"id", id}});
    // The trash does not hide a note from a read by id; deleted_at is what tells its state.
    EXPECT_FALSE(s.ok("cmd_notella_get_note", {{"id", id}})["deleted_at"].is_null());
    s.login_as(uuid_v7_at(1));
    // A note of another tenant looks exactly like one that does not exist, so the reply does not
    // reveal it.
    EXPECT_TRUE(s.ok("cmd_notella_get_note", {{"id", id}}).is_null());
    EXPECT_TRUE(s.ok("cmd_notella_list_notes", {{"filterDeleted", true}}).empty());
}

TEST(NotellaNotes, ListsLiveNotesPinnedFirstAndTheTrashNewestDeletionFirst) {
    SessionFixture s;
    std::string old_pinned = make_note_id(s, "épinglée ancienne");
    std::string recent = make_note_id(s, "récente");
    std::string pinned_recent = make_note_id(s, "épinglée récente");
    std::string older = make_note_id(s, "ancienne");
    s.ok("cmd_notella_set_pinned", {{"id", old_pinned}, {"pinned", true}});
    s.ok("cmd_notella_set_pinned", {{"id", pinned_recent}, {"pinned", true}});
    // The stamps come after the pinning calls, so that whatever those write to updated_at cannot
    // disturb the order.
    stamp(s, old_pinned, 1);
    stamp(s, recent, 40);
    stamp(s, pinned_recent, 30);
    stamp(s, older, 20);
    // Pinned notes come first, each group by updated_at from newest: 30 and 1, then 40 and 20.
    // "récente" has the highest time of all and still follows the pinned note stamped 1.
    auto expected = std::vector<std::string>{"épinglée récente", "épinglée ancienne", "récente", "ancienne"};
    EXPECT_EQ(titles_of(s.ok("cmd_notella_list_notes")), expected);
    // A null filter and false must both behave like a missing one and list the live notes.
    EXPECT_EQ(titles_of(s.ok("cmd_notella_list_notes", {{"filterDeleted", nullptr}})), expected);
    EXPECT_EQ(titles_of(s.ok("cmd_notella_list_notes", {{"filterDeleted", false}})), expected);

    s.ok("cmd_notella_delete_note", {{"id", older}});
    {
        // Moves the first deletion back to 5, so that the second one, stamped by the command, is
        // clearly newer. The inner block ends the connection's scope before the next command runs.
        auto conn = s.conn();
        (void)conn.execute("UPDATE notella_notes SET deleted_at = 5 WHERE id = :id", {{":id", older}});
    }
    s.ok("cmd_notella_delete_note", {{"id", recent}});
    EXPECT_EQ(titles_of(s.ok("cmd_notella_list_notes", {{"filterDeleted", true}})),
              (std::vector<std::string>{"récente", "ancienne"}));
    // The integer 1 is not taken for true; the filter has to be a real boolean.
    EXPECT_EQ(s.error("cmd_notella_list_notes", {{"filterDeleted", 1}}),
              json("invalid args `filterDeleted` for command `cmd_notella_list_notes`: invalid type: integer `1`, "
                   "expected a boolean"));
}

TEST(NotellaNotes, TrashAndRestoreMoveOnlyFromTheOtherState) {
    SessionFixture s;
    std::string id = make_note_id(s, "Corbeille");
    s.ok("cmd_notella_set_pinned", {{"id", id}, {"pinned", true}});
    EXPECT_TRUE(s.ok("cmd_notella_delete_note", {{"id", id}}).is_null());
    auto trashed = s.ok("cmd_notella_get_note", {{"id", id}});
    // Moving to the trash also counts as an update, and both fields carry the same time.
    EXPECT_EQ(trashed["deleted_at"], trashed["updated_at"]);
    // The note exists but is already in the trash, and the answer is the same as for an unknown
    // id.
    EXPECT_EQ(s.error("cmd_notella_delete_note", {{"id", id}}), not_found(id));
    EXPECT_EQ(s.error("cmd_notella_delete_note", {{"id", "absent"}}), not_found("absent"));
    EXPECT_EQ(s.error("cmd_notella_delete_note", {{"id", ""}}), invalid("empty id"));

    auto restored = s.ok("cmd_notella_restore_note", {{"id", id}});
    EXPECT_TRUE(restored["deleted_at"].is_null());
    // Restoring clears deleted_at but leaves updated_at at the time of deletion, and the pin set
    // before the trash is still there.
    EXPECT_EQ(restored["updated_at"], trashed["updated_at"]);
    EXPECT_EQ(restored["pinned"], true);
    EXPECT_EQ(s.error("cmd_notella_restore_note", {{"id", id}}), not_found(id));
    EXPECT_EQ(s.error("cmd_notella_restore_note", {{"id", ""}}), invalid("empty id"));
}

TEST(NotellaNotes, EveryCommandNeedsASession) {
    SessionFixture s;
    s.logout();
    // One object serves all the commands, each taking the keys it needs. Several values would be
    // refused in a session, such as the kind "k" or the unknown id "x", so SessionRequired also
    // shows that the session is checked before those rules.
    json args = {{"id", "x"},
                 {"noteId", "x"},
                 {"input", {{"title", "t"}}},
                 {"patch", json::object()},
                 {"tag", "t"},
                 {"alias", "a"},
                 {"pinned", true},
                 {"query", "q"},
                 {"artefactKind", "k"},
                 {"artefactRef", "r"}};
    // Note creation and bridge creation both read their fields from input, so the bridge fields
    // are added beside the title.
    args["input"]["note_id"] = "x";
    args["input"]["artefact_kind"] = "scriva_document";
    args["input"]["artefact_ref"] = "r";
    // A new command has to be added to this list by hand to be covered.
    for (auto command : {"cmd_notella_create_note",
                         "cmd_notella_get_note",
                         "cmd_notella_list_notes",
                         "cmd_notella_delete_note",
                         "cmd_notella_restore_note",
                         "cmd_notella_update_note",
                         "cmd_notella_list_backlinks",
                         "cmd_notella_list_neighbors",
                         "cmd_notella_add_tag",
                         "cmd_notella_remove_tag",
                         "cmd_notella_list_tags_for_note",
                         "cmd_notella_list_all_tags",
                         "cmd_notella_set_pinned",
                         "cmd_notella_create_bridge",
                         "cmd_notella_delete_bridge",
                         "cmd_notella_list_bridges_for_note",
                         "cmd_notella_list_bridges_for_artefact",
                         "cmd_notella_list_notes_linking_artefact",
                         "cmd_notella_add_alias",
                         "cmd_notella_remove_alias",
                         "cmd_notella_list_aliases_for_note",
                         "cmd_notella_search_notes",
                         "cmd_notella_list_all_links",
                         "cmd_notella_list_all_note_tags"})
        EXPECT_EQ(s.error(command, args), json({{"kind", "SessionRequired"}})) << command;
}
