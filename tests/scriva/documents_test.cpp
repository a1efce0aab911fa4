// Creating, reading and editing documents through the dispatcher, on a real encrypted
// database: the reply shapes, the memo of create, the limits and the partial update.
#include "scriva/scriva_factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Counts the rows in the table itself, with no filter on deleted_at, so trashed documents would
// count too. No value is passed for :thex here; the connection supplies the tenant.
int64_t count_documents(SessionFixture& s) {
    auto conn = s.conn();
    return conn.query_one("SELECT count(*) FROM scriva_documents WHERE tenant_id = :thex")->get<int64_t>(0).value();
}

// Lists the member names in the order of the reply, which ordered_json preserves.
std::vector<std::string> keys_of(nlohmann::ordered_json const& object) {
    std::vector<std::string> keys;
    for (auto const& item : object.items())
        keys.push_back(item.key());
    return keys;
}

} // namespace

TEST(ScrivaDocuments, CreateAnswersTheTenKeysInOrderAndGetReadsTheSameRow) {
    SessionFixture s;
    // The content is deliberately not JSON: it is stored and returned as text, without being
    // parsed. The title shows the trimming.
    auto created = make_document(s, {.title = "  Plan  ", .content_json = "pas du JSON", .content_text = "texte"});
    EXPECT_EQ(keys_of(created), (std::vector<std::string>{"id", "title", "content_json", "content_text", "color_id",
                                                          "color_hex", "created_at", "updated_at", "deleted_at",
                                                          "page_properties"}));
    EXPECT_EQ(created["title"], "Plan");
    EXPECT_EQ(created["content_json"], "pas du JSON");
    EXPECT_EQ(created["id"].get<std::string>().size(), 32u);
    EXPECT_EQ(created["created_at"], created["updated_at"]);
    for (auto const* key : {"color_id", "color_hex", "deleted_at", "page_properties"})
        EXPECT_TRUE(created[key].is_null()) << key;
    EXPECT_EQ(s.ok("cmd_scriva_get_document", {{"id", created["id"]}}), created);

    // The device id is not among the ten keys of the reply, so it has to be read from the table.
    auto conn = s.conn();
    auto device = conn.query_one("SELECT device_id FROM scriva_documents WHERE id = :id",
                                 {{":id", created["id"].get<std::string>()}});
    EXPECT_EQ(device->get<std::string>(0).value(), conn.device_id().value());
}

TEST(ScrivaDocuments, CreateWithTheSameRequestIdCreatesOneDocument) {
    SessionFixture s;
    json input = {{"title", "Une fois"}, {"content_json", "{}"}};
    auto first = s.ok("cmd_scriva_create_document", {{"input", input}, {"requestId", "req-once_1"}});
    // The repeat must return the first answer, id and times included, and the count below shows
    // that no second row was written.
    auto again = s.ok("cmd_scriva_create_document", {{"input", input}, {"requestId", "req-once_1"}});
    EXPECT_EQ(again, first);
    EXPECT_EQ(count_documents(s), 1);

    // Malformed request ids are ignored: each call creates.
    for (std::string bad : {std::string(65, 'a'), std::string("a.b")}) {
        s.ok("cmd_scriva_create_document", {{"input", input}, {"requestId", bad}});
        s.ok("cmd_scriva_create_document", {{"input", input}, {"requestId", bad}});
    }
    // One document from the valid id, plus two calls for each of the two malformed ids: 1 + 4 = 5.
    EXPECT_EQ(count_documents(s), 5);

    // A failed create keeps nothing: the same id then creates.
    auto refused = s.error("cmd_scriva_create_document",
                           {{"input", {{"title", " "}, {"content_json", "{}"}}}, {"requestId", "req-retry"}});
    EXPECT_EQ(refused, json({{"kind", "InvalidInput"}, {"message", "title must not be empty"}}));
    // The same request id as the refused call, now with a valid title. Had the failure been
    // remembered, this call would get the old error back.
    auto made = s.ok("cmd_scriva_create_document",
                     {{"input", {{"title", "Enfin"}, {"content_json", "{}"}}}, {"requestId", "req-retry"}});
    EXPECT_EQ(made["title"], "Enfin");
}

TEST(ScrivaDocuments, ConcurrentRepeatsOfOneRequestIdWaitAndShareTheResult) {
    SessionFixture s;
    // The vector has its full size before any thread starts. Each thread then writes only to its
    // own element, and the references they hold stay valid.
    std::vector<nlohmann::ordered_json> answers(6);
    std::vector<std::thread> threads;
    for (auto& answer : answers)
        threads.emplace_back([&s, &answer] {
            answer = s.ok("cmd_scriva_create_document",
                          {{"input", {{"title", "Double clic"}, {"content_json", "{}"}}}, {"requestId", "same-key"}});
        });
    // The answers may be read only after all the threads have ended.
    for (auto& thread : threads)
        thread.join();
    // Threads that lost the race must get the winner's complete answer, not an error or a document
    // of their own.
    for (auto const& answer : answers)
        EXPECT_EQ(answer, answers.front());
    EXPECT_EQ(count_documents(s), 1);
}

TEST(ScrivaDocuments, ContentLimitIs64MiBWithTheFrenchMessage) {
    SessionFixture s;
    // Exactly 64 MiB, the largest content accepted. The test sends it through the whole dispatcher
    // and database, beyond the rule on its own.
    std::string content(64 * 1024 * 1024, 'x');
    auto accepted = make_document(s, {.title = "Grand", .content_json = content});
    EXPECT_EQ(accepted["content_json"].get<std::string>().size(), content.size());
    // One more byte is refused, and the message rounds the size up to 65 Mo.
    content.push_back('x');
    EXPECT_EQ(s.error("cmd_scriva_create_document", {{"input", {{"title", "Trop grand"}, {"content_json", content}}}}),
              json({{"kind", "InvalidInput"},
                    {"message", "Document trop volumineux (65 Mo, maximum 64 Mo) : réduisez la taille ou le nombre "
                                "des images."}}));
    // Only the accepted document is there: the refused create left no row.
    EXPECT_EQ(count_documents(s), 1);
}

TEST(ScrivaDocuments, UpdateChecksEveryFieldBeforeWritingAnything) {
    SessionFixture s;
    auto doc = make_document(s, {.title = "Avant", .content_json = "{\"type\":\"doc\"}"});
    std::string id = doc["id"];
    struct Case {
        json patch;
        std::string message;
    };
    // Several patches pair the valid title "Ok" with a bad colour. If members were written as they
    // were checked, that title would be saved before the colour was refused.
    Case const cases[] = {
        {{{"title", "\u3000"}}, "title must not be empty"},
        {{{"title", std::string(501, 'a')}}, "title too long (max 500)"},
        {{{"title", "Ok"}, {"color_id", 0}}, "color_id must be in 1..=8 (got 0)"},
        {{{"title", "Ok"}, {"color_id", 9}}, "color_id must be in 1..=8 (got 9)"},
        {{{"title", "Ok"}, {"color_hex", "#abcdeg"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got #abcdeg)"},
        {{{"title", "Ok"}, {"color_hex", "abcdef"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got abcdef)"},
        {{{"content_text", std::string(5 * 1024 * 1024 + 1, 't')}}, "content_text too large (max 5242880 bytes)"},
    };
    // The failure text is cut to 60 characters because one of the patches carries more than 5 MiB.
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_scriva_update_document", {{"id", id}, {"patch", c.patch}}),
                  json({{"kind", "InvalidInput"}, {"message", c.message}}))
            << c.patch.dump().substr(0, 60);
    // Comparing the whole document also shows that a refused update leaves updated_at alone.
    EXPECT_EQ(s.ok("cmd_scriva_get_document", {{"id", id}}), doc);
}

TEST(ScrivaDocuments, UpdateSetsClearsAndLeavesEachMember) {
    SessionFixture s;
    std::string id = make_document(s, {.title = "Doc", .content_json = "{}", .content_text = "texte"})["id"];
    // The colour keeps its mixed case, and page_properties is stored without being parsed as JSON.
    // content_text is not in the patch and keeps its value.
    auto coloured = s.ok("cmd_scriva_update_document",
                         {{"id", id},
                          {"patch", {{"color_id", 3}, {"color_hex", "#AbCdEf"}, {"page_properties", "pas du json"}}}});
    EXPECT_EQ(coloured["color_id"], 3);
    EXPECT_EQ(coloured["color_hex"], "#AbCdEf");
    EXPECT_EQ(coloured["page_properties"], "pas du json");
    EXPECT_EQ(coloured["content_text"], "texte");

    // Null clears the two colours, but a null title means no change, since a document must have
    // one. The page properties are not named and remain.
    auto cleared = s.ok("cmd_scriva_update_document",
                        {{"id", id}, {"patch", {{"color_id", nullptr}, {"color_hex", nullptr}, {"title", nullptr}}}});
    EXPECT_TRUE(cleared["color_id"].is_null());
    EXPECT_TRUE(cleared["color_hex"].is_null());
    EXPECT_EQ(cleared["title"], "Doc");
    EXPECT_EQ(cleared["page_properties"], "pas du json");
    EXPECT_EQ(s.ok("cmd_scriva_get_document", {{"id", id}}), cleared);

    // Nothing set or cleared: nothing written, updated_at unchanged.
    EXPECT_EQ(s.ok("cmd_scriva_update_document", {{"id", id}, {"patch", {{"title", nullptr}, {"other", 1}}}}),
              cleared);
    // Even a patch that would write nothing needs an existing document.
    EXPECT_EQ(s.error("cmd_scriva_update_document", {{"id", "absent"}, {"patch", json::object()}}),
              json({{"kind", "NotFound"}, {"message", "absent"}}));
    // The id is matched exactly as sent. With a leading space it finds nothing, and the message
    // repeats it unchanged.
    EXPECT_EQ(s.error("cmd_scriva_update_document", {{"id", " " + id}, {"patch", {{"title", "x"}}}}),
              json({{"kind", "NotFound"}, {"message", " " + id}}));
}

// Two editors of one document: the title is saved while another writer is saving the
// content. The title save must not put back the content as it stood before that commit.
TEST(ScrivaDocuments, UpdateOfOneMemberKeepsAConcurrentEditOfAnother) {
    SessionFixture s;
    std::string id = make_document(s, {.title = "Titre", .content_json = "{\"v\":1}"})["id"];
    // Declared outside the block because the thread fills it and the checks read it after the
    // other connection is gone.
    InvokeOutcome renamed;
    {
        auto other = s.conn();
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so the title save started below
        // cannot commit before this transaction ends.
        ASSERT_TRUE(other.connection().execute_batch("BEGIN IMMEDIATE"));
        ASSERT_TRUE(other.execute("UPDATE scriva_documents SET content_json = '{\"v\":2}' WHERE id = :id",
                                  {{":id", id}}));
        // Starts the title save while the content change is still uncommitted. At this point a
        // read from that thread still sees version 1 of the content.
        std::thread editor([&] {
            renamed = s.call("cmd_scriva_update_document", {{"id", id}, {"patch", {{"title", "Nouveau"}}}});
        });
        // Lets the title save read what it needs and wait for the write lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Releases the write lock, so the waiting title save can go on, now on top of version 2.
        EXPECT_TRUE(other.connection().execute_batch("COMMIT"));
        editor.join();
    }
    // The save has to wait for the lock and then succeed. The thread was joined above, so the
    // result is complete here.
    ASSERT_EQ(renamed.kind, InvokeOutcome::Kind::Ok) << renamed.value.dump();
    // The reply must also show the content as committed by the other writer. An update that wrote
    // back the row it had read earlier would give version 1 here.
    EXPECT_EQ(renamed.value["content_json"], "{\"v\":2}");
    auto stored = s.ok("cmd_scriva_get_document", {{"id", id}});
    EXPECT_EQ(stored["title"], "Nouveau");
    EXPECT_EQ(stored["content_json"], "{\"v\":2}");
}

// A stored text that is not UTF-8 is refused rather than answered with its bytes replaced.
TEST(ScrivaDocuments, ARowWhoseTextIsNotUtf8IsADatabaseError) {
    SessionFixture s;
    std::string id = make_document(s, {.title = "Abimé", .content_json = "{\"type\":\"doc\"}"})["id"];
    {
        auto conn = s.conn();
        // The bytes are "A", FF and "B", and FF cannot occur in UTF-8. SQLite's CAST from a blob
        // does not check the encoding, which makes it possible to store such a title.
        ASSERT_TRUE(conn.execute("UPDATE scriva_documents SET title = CAST(X'41FF42' AS TEXT) WHERE id = :id",
                                 {{":id", id}}));
    }
    auto refused = s.error("cmd_scriva_get_document", {{"id", id}});
    EXPECT_EQ(refused["kind"], "DatabaseError");
    // One unreadable row makes the whole list fail with the same error; it is not skipped in
    // silence.
    EXPECT_EQ(s.error("cmd_scriva_list_documents"), refused);
}

TEST(ScrivaDocuments, TenantsSessionAndArgumentsAreEnforced) {
    SessionFixture s;
    std::string id = make_document(s, {.title = "A moi", .content_json = "{\"type\":\"doc\"}"})["id"];
    EXPECT_EQ(s.error("cmd_scriva_get_document", {{"id", ""}}),
              json({{"kind", "InvalidInput"}, {"message", "empty id"}}));

    s.login_as(uuid_v7_at(1));
    // To another tenant the document looks as if it did not exist: reading answers null and
    // updating answers NotFound, just as for an unknown id.
    EXPECT_TRUE(s.ok("cmd_scriva_get_document", {{"id", id}}).is_null());
    EXPECT_EQ(s.error("cmd_scriva_update_document", {{"id", id}, {"patch", {{"title", "vol"}}}}),
              json({{"kind", "NotFound"}, {"message", id}}));

    s.logout();
    // One set of arguments serves all three commands, since members a command does not use are
    // ignored. Without a session each of them gives the same error, which has no message.
    for (auto const* command : {"cmd_scriva_get_document", "cmd_scriva_search_documents", "cmd_scriva_list_documents"})
        EXPECT_EQ(s.error(command, {{"id", id}, {"query", ""}}), json({{"kind", "SessionRequired"}})) << command;

    // Argument errors are the shell's strings, before the session is even looked at.
    EXPECT_EQ(s.error("cmd_scriva_create_document", {{"input", {{"title", "x"}}}}),
              "invalid args `input` for command `cmd_scriva_create_document`: missing field `content_json`");
    // The session is still closed, yet the type error is what comes back. The string "3" is not
    // converted to a number.
    EXPECT_EQ(s.error("cmd_scriva_update_document", {{"id", id}, {"patch", {{"color_id", "3"}}}}),
              "invalid args `patch` for command `cmd_scriva_update_document`: invalid type: string \"3\", "
              "expected i64");
}
