// The deck store through the dispatcher: the record and its key order, the input rules at
// their edges with their exact texts, soft delete, the list and its sizes, idempotent
// creation, and tenant isolation.
#include "deckaro/deckaro_factory.h"

#include "core/ids.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The whole error object is built so that tests compare kind and message together; a missing or
// extra field in the answer fails the comparison too.
json invalid(std::string message) { return {{"kind", "InvalidInput"}, {"message", std::move(message)}}; }

// Key order is part of what clients receive. ordered_json keeps the order of insertion, where a
// plain json would sort its keys and hide a change of order.
std::vector<std::string> keys_of(ordered_json const& record) {
    std::vector<std::string> keys;
    for (auto const& item : record.items())
        keys.push_back(item.key());
    return keys;
}

} // namespace

TEST(DeckaroDecks, CreateGetUpdateAndDeleteKeepTheRecordWhole) {
    SessionFixture s;
    // The name and the document both carry stray spaces: the name comes back trimmed, while the
    // document must not be reformatted.
    auto created = make_deck(s, {.name = "  Bilan  ", .deck_json = " { \"slides\" : [] } "});
    EXPECT_EQ(keys_of(created), (std::vector<std::string>{"id", "name", "deck_json", "created_at", "updated_at"}));
    EXPECT_EQ(created["name"], "Bilan");
    EXPECT_EQ(created["deck_json"], " { \"slides\" : [] } "); // stored exactly as sent
    EXPECT_EQ(created["created_at"], created["updated_at"]);
    EXPECT_EQ(created["id"].get<std::string>().size(), 32u);
    std::string id = created["id"];
    EXPECT_EQ(s.ok("cmd_deckaro_get_deck", {{"id", id}}), created);

    // A null field in a patch means "leave as is", the same as an absent one, so only the name
    // changes here and the stored document stays.
    auto renamed =
        s.ok("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"name", "Bilan 2"}, {"deck_json", nullptr}}}});
    EXPECT_EQ(renamed["deck_json"], created["deck_json"]);
    EXPECT_EQ(renamed["name"], "Bilan 2");
    EXPECT_EQ(renamed["created_at"], created["created_at"]);
    // At least equal, not greater: both writes can fall within the same millisecond.
    EXPECT_GE(renamed["updated_at"], created["updated_at"]);
    EXPECT_EQ(s.ok("cmd_deckaro_get_deck", {{"id", id}}), renamed);
    // With a document, the answer's head is read without the document: it must still be the row's.
    for (json const& patch : {json{{"deck_json", "[1]"}}, json{{"name", "Bilan 3"}, {"deck_json", "[2]"}}}) {
        // The first patch leaves the name out and the second gives both fields. Each answer must
        // equal a fresh read, so a field answered from the patch but not stored would show.
        auto saved = s.ok("cmd_deckaro_update_deck", {{"id", id}, {"patch", patch}});
        EXPECT_EQ(saved["created_at"], created["created_at"]) << patch.dump();
        EXPECT_EQ(s.ok("cmd_deckaro_get_deck", {{"id", id}}), saved) << patch.dump();
    }

    // A deleted deck reads as null, exactly like an id that was never used, but deleting or
    // updating it is a NotFound error. Callers that read must therefore test for null rather than
    // wait for an error.
    EXPECT_TRUE(s.ok("cmd_deckaro_delete_deck", {{"id", id}}).is_null());
    EXPECT_TRUE(s.ok("cmd_deckaro_get_deck", {{"id", id}}).is_null());
    EXPECT_EQ(s.ok("cmd_deckaro_list_decks"), ordered_json::array());
    json gone = {{"kind", "NotFound"}, {"message", "présentation " + id}};
    EXPECT_EQ(s.error("cmd_deckaro_delete_deck", {{"id", id}}), gone);
    EXPECT_EQ(s.error("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"name", "x"}}}}), gone);
    EXPECT_TRUE(s.ok("cmd_deckaro_get_deck", {{"id", "inconnu"}}).is_null());
    auto conn = s.conn();
    // Goes past the commands to the table: the row is still there with deleted_at set, so every
    // read has to filter on that column.
    EXPECT_EQ(conn.query_one("SELECT count(*) FROM deckaro_decks WHERE deleted_at IS NOT NULL")->get<int64_t>(0), 1);
}

TEST(DeckaroDecks, InputRulesAtTheirEdges) {
    SessionFixture s;
    // A valid JSON string of exactly 67,108,864 bytes: the two quotes count, hence the minus 2.
    // One space more keeps it valid JSON, so only the size rule can refuse it; the message then
    // rounds 64 MiB plus one byte up to 65.
    std::string const exactly_64_mib = "\"" + std::string(64 * 1024 * 1024 - 2, 'a') + "\"";
    // Each é takes two bytes in UTF-8, so this name is 200 characters but 400 bytes. Its
    // acceptance shows that the limit counts characters; one more é makes 201 and is refused.
    std::string accents_200;
    for (int i = 0; i < 200; ++i)
        accents_200 += "é";
    struct Case {
        std::string name;
        std::string deck_json;
        json want; // null: accepted
    };
    // The blank name mixes a tab and a no-break space, so trimming must know more than ASCII white
    // space. The accepted documents show that any JSON value will do, not only an object.
    Case const cases[] = {
        {accents_200, "{}", nullptr},
        {accents_200 + "é", "{}", invalid("nom de la présentation trop long (maximum 200 caractères)")},
        {" \t\u00a0 ", "{}", invalid("le nom de la présentation est vide")},
        {"d", exactly_64_mib, nullptr},
        {"d", exactly_64_mib + " ",
         invalid("Présentation trop volumineuse (65 Mo, maximum 64 Mo) : réduisez la taille ou le nombre des "
                 "images.")},
        {"d", "[]", nullptr},
        {"d", "null", nullptr},
        {"d", " 42 ", nullptr},
        // The name is checked before the document.
        {"", "{", invalid("le nom de la présentation est vide")},
    };
    for (auto const& c : cases) {
        auto outcome = s.call("cmd_deckaro_create_deck", {{"input", {{"name", c.name}, {"deck_json", c.deck_json}}}});
        if (c.want.is_null()) {
            // ASSERT leaves the test here, since the next line needs a deck to look into. The dump
            // is cut to 200 characters to keep the failure output short.
            ASSERT_EQ(outcome.kind, InvokeOutcome::Kind::Ok) << outcome.value.dump().substr(0, 200);
            EXPECT_EQ(outcome.value["deck_json"], c.deck_json);
        } else {
            EXPECT_EQ(outcome.value, c.want) << c.name;
        }
    }
    for (std::string bad : {"", "{}{}", "{", "[1,]"}) {
        auto refused = s.error("cmd_deckaro_create_deck", {{"input", {{"name", "d"}, {"deck_json", bad}}}});
        EXPECT_EQ(refused["kind"], "InvalidInput");
        std::string message = refused["message"];
        EXPECT_TRUE(message.starts_with("la définition n'est pas du JSON valide : ")) << message;
        EXPECT_NE(message.find("line 1, column"), std::string::npos) << message;
    }
}

TEST(DeckaroDecks, UpdateRefusalsWriteNothing) {
    SessionFixture s;
    auto deck = make_deck(s, {.name = "Avant", .deck_json = "{\"v\":1}"});
    std::string id = deck["id"];
    // Pairs of a patch and its expected error; a null expectation checks the kind alone. The last
    // two rows each join one good field with one bad one, so a write made field by field would
    // leave half a change behind.
    json const refusals[][2] = {
        {json::object(), invalid("aucune modification demandée")},
        {{{"name", nullptr}, {"deck_json", nullptr}}, invalid("aucune modification demandée")},
        {{{"name", "   "}, {"deck_json", "{\"v\":2}"}}, invalid("le nom de la présentation est vide")},
        {{{"name", "Après"}, {"deck_json", "{\"v\":"}}, nullptr},
    };
    for (auto const& [patch, want] : refusals) {
        auto error = s.error("cmd_deckaro_update_deck", {{"id", id}, {"patch", patch}});
        if (want.is_null())
            EXPECT_EQ(error["kind"], "InvalidInput");
        else
            EXPECT_EQ(error, want) << patch.dump();
    }
    // The whole record is compared, updated_at included: a refused update must not even touch the
    // time.
    EXPECT_EQ(s.ok("cmd_deckaro_get_deck", {{"id", id}}), deck);
    // One argument object serves the three commands, the extra patch being ignored where it is not
    // used. An empty id is an input error, unlike an unknown one, which gives null or NotFound.
    for (auto const* command : {"cmd_deckaro_get_deck", "cmd_deckaro_update_deck", "cmd_deckaro_delete_deck"})
        EXPECT_EQ(s.error(command, {{"id", ""}, {"patch", {{"name", "x"}}}}), invalid("identifiant vide")) << command;
}

// Documents of megabytes take the same rules: a syntax error is reported before the deck
// is even looked up, with its exact place, and leaves the row as it was.
TEST(DeckaroDecks, LargeDocumentsFollowTheSameRules) {
    SessionFixture s;
    auto deck = make_deck(s, {.name = "Avant", .deck_json = "{\"v\":1}"});
    std::string id = deck["id"];
    size_t const n = 3 * 1024 * 1024;
    std::string const image = "\"" + std::string(n, 'a') + "\"";
    std::string const valid = "[" + image + "]";
    // With n letters, the bracket is column 1, the opening quote 2, the letters 3 to n + 2, the
    // closing quote n + 3, the comma n + 4, and the refused bracket n + 5, that is 3,145,733.
    json const trailing_comma =
        invalid("la définition n'est pas du JSON valide : unexpected character; expected a value "
                "at line 1, column " +
                std::to_string(n + 5));
    struct Case {
        std::string id;
        json patch;
        json want;
    };
    // The unknown id appears twice: with a broken document the syntax error wins, with a valid one
    // the answer is NotFound. In the third case the array closes at n + 4, so the surplus bracket
    // is again at n + 5.
    Case const cases[] = {
        {id, {{"name", "Après"}, {"deck_json", "[" + image + ",]"}}, trailing_comma},
        {"inconnu", {{"deck_json", "[" + image + ",]"}}, trailing_comma},
        {id,
         {{"deck_json", valid + "]"}},
         invalid("la définition n'est pas du JSON valide : unexpected content after "
                 "the JSON value at line 1, column " +
                 std::to_string(n + 5))},
        {"inconnu", {{"deck_json", valid}}, {{"kind", "NotFound"}, {"message", "présentation inconnu"}}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_deckaro_update_deck", {{"id", c.id}, {"patch", c.patch}}), c.want) << c.id;
    // Compared whole but not printed: a failure would show megabytes.
    EXPECT_TRUE(s.ok("cmd_deckaro_get_deck", {{"id", id}}) == deck);

    // The same deck then takes a valid large document along with a new name, which shows that the
    // refusals above came from the texts and not from their size.
    auto saved = s.ok("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"name", "Après"}, {"deck_json", valid}}}});
    EXPECT_TRUE(saved["deck_json"] == valid);
    EXPECT_EQ(saved["name"], "Après");
    EXPECT_TRUE(s.ok("cmd_deckaro_get_deck", {{"id", id}}) == saved);
}

TEST(DeckaroDecks, ListIsNewestFirstWithByteSizes) {
    SessionFixture s;
    EXPECT_EQ(s.ok("cmd_deckaro_list_decks"), ordered_json::array());
    std::string older = make_deck_id(s, {.name = "Ancienne", .deck_json = "\"abcdefé\""}); // 9 characters, 10 bytes
    {
        // The rows are written directly because the commands give no control over ids or times.
        // With created_at at 5 and updated_at far in the future, they come first only if the list
        // sorts by updated_at.
        auto conn = s.conn();
        // Two decks written in the same millisecond come by id, the greater first.
        ASSERT_TRUE(conn.execute("INSERT INTO deckaro_decks (tenant_id, id, name, deck_json, created_at, updated_at) "
                                 "VALUES (:thex, 'ffff', 'B', '[]', 5, 9999999999999), "
                                 "(:thex, 'aaaa', 'A', '[1]', 5, 9999999999999)"));
    }
    auto list = s.ok("cmd_deckaro_list_decks");
    ASSERT_EQ(list.size(), 3u);
    // List entries carry the size in place of deck_json, so listing does not send whole documents.
    // The size is in bytes: [1] gives 3.
    EXPECT_EQ(keys_of(list[2]), (std::vector<std::string>{"id", "name", "created_at", "updated_at", "size_bytes"}));
    EXPECT_EQ(list[0]["id"], "ffff");
    EXPECT_EQ(list[1]["id"], "aaaa");
    EXPECT_EQ(list[1]["size_bytes"], 3);
    EXPECT_EQ(list[2]["id"], older);
    EXPECT_EQ(list[2]["size_bytes"], 10);
}

TEST(DeckaroDecks, SameRequestIdCreatesOnce) {
    SessionFixture s;
    auto first =
        s.ok("cmd_deckaro_create_deck", {{"input", {{"name", "Un"}, {"deck_json", "{}"}}}, {"requestId", "r-1"}});
    // The second call sends another name and document but repeats the request id, and gets the
    // first deck back unchanged. The id alone decides; the new input is dropped without an error.
    auto again =
        s.ok("cmd_deckaro_create_deck", {{"input", {{"name", "Deux"}, {"deck_json", "[]"}}}, {"requestId", "r-1"}});
    EXPECT_EQ(again, first);
    auto other =
        s.ok("cmd_deckaro_create_deck", {{"input", {{"name", "Deux"}, {"deck_json", "[]"}}}, {"requestId", "r-2"}});
    EXPECT_NE(other["id"], first["id"]);
    EXPECT_EQ(s.ok("cmd_deckaro_list_decks").size(), 2u);
}

TEST(DeckaroDecks, TenantsSessionAndArgumentsAreEnforced) {
    SessionFixture s;
    std::string id = make_deck_id(s, {.name = "A moi"});
    // To another tenant the deck looks like one that does not exist: null on read, and on write
    // the same NotFound text as for an unknown id, so the answer does not reveal that the deck is
    // there.
    s.login_as(uuid_v7_at(1));
    EXPECT_TRUE(s.ok("cmd_deckaro_get_deck", {{"id", id}}).is_null());
    EXPECT_EQ(s.ok("cmd_deckaro_list_decks"), ordered_json::array());
    json gone = {{"kind", "NotFound"}, {"message", "présentation " + id}};
    EXPECT_EQ(s.error("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"name", "vol"}}}}), gone);
    EXPECT_EQ(s.error("cmd_deckaro_delete_deck", {{"id", id}}), gone);

    s.logout();
    // The empty id would be an input error within a session. Getting SessionRequired instead shows
    // that the session is checked before the id.
    for (auto const* command : {"cmd_deckaro_get_deck", "cmd_deckaro_list_decks", "cmd_deckaro_delete_deck"})
        EXPECT_EQ(s.error(command, {{"id", ""}}), json({{"kind", "SessionRequired"}})) << command;
    // Still logged out, yet the argument error is what comes back: arguments are decoded before
    // the session is checked. These errors are plain strings, not objects with a kind.
    EXPECT_EQ(s.error("cmd_deckaro_create_deck", {{"input", {{"name", "x"}}}}),
              "invalid args `input` for command `cmd_deckaro_create_deck`: missing field `deck_json`");
    EXPECT_EQ(s.error("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"name", 3}}}}),
              "invalid args `patch` for command `cmd_deckaro_update_deck`: invalid type: integer `3`, expected a "
              "string");
}
