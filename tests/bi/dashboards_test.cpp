// The dashboard store through its commands on a real encrypted database.
#include "bi/bi_factory.h"
#include "core/ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelix::testing {
namespace {

// Exercises the dashboard commands from creation to deletion, then their input checks, then the
// replay of a create by request id. The tests get their sessions from BiSession and read answers
// through ok, which yields the result, or error and error_text, which yield the refusal as JSON or
// as exact text. State builds up within a test, so later list sizes depend on which earlier
// creates succeeded. The create arguments are nested under "input", which leaves the top level
// free for the requestId that the last test adds beside it.
nlohmann::json create_args(std::string name, std::string definition) {
    return {{"input", {{"name", std::move(name)}, {"definition_json", std::move(definition)}}}};
}

TEST(BiDashboards, CreateListGetUpdateDelete) {
    BiSession session;
    EXPECT_EQ(session.ok("cmd_bi_list_dashboards").dump(), "[]");
    EXPECT_TRUE(session.ok("cmd_bi_get_dashboard", {{"id", "absent"}}).is_null());

    // The irregular spacing and the key order b, a are deliberate: the equality below holds only
    // if the text is stored as given, since parsing and dumping it again would lose the spaces.
    auto definition = std::string("{ \"b\": 1,  \"a\": [ ] }");
    auto created = session.ok("cmd_bi_create_dashboard", create_args("  Ventes 2025 \t", definition));
    // Keys are collected in iteration order. The expected order is not alphabetical, so this
    // passes only while the answer keeps its fields in the order they were inserted.
    std::vector<std::string> keys;
    for (auto const& [key, value] : created.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "definition_json", "created_at", "updated_at"}));
    EXPECT_EQ(created["name"], "Ventes 2025");
    EXPECT_EQ(created["definition_json"], definition);
    EXPECT_EQ(created["created_at"], created["updated_at"]);
    auto id = created["id"].get<std::string>();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(session.ok("cmd_bi_get_dashboard", {{"id", id}}), created);

    // The patch carries only definition_json, so the name and created_at must survive it
    // unchanged.
    auto renamed = session.ok("cmd_bi_update_dashboard", {{"id", id}, {"patch", {{"definition_json", "[1]"}}}});
    EXPECT_EQ(renamed["name"], "Ventes 2025");
    EXPECT_EQ(renamed["definition_json"], "[1]");
    EXPECT_EQ(renamed["created_at"], created["created_at"]);
    // Greater or equal, because the create and the update may fall on the same clock reading.
    EXPECT_GE(renamed["updated_at"], created["updated_at"]);

    auto second = session.ok("cmd_bi_create_dashboard", create_args("Autre", "null"));
    auto listed = session.ok("cmd_bi_list_dashboards");
    ASSERT_EQ(listed.size(), 2u);
    // The most recently updated comes first; equal times are accepted, so the test does not rely
    // on which of the two dashboards leads.
    EXPECT_GE(listed[0]["updated_at"], listed[1]["updated_at"]);

    // Deletion answers null. From then on a get of the id also answers null, while a second delete
    // or an update is an error.
    EXPECT_TRUE(session.ok("cmd_bi_delete_dashboard", {{"id", id}}).is_null());
    EXPECT_TRUE(session.ok("cmd_bi_get_dashboard", {{"id", id}}).is_null());
    EXPECT_EQ(session.ok("cmd_bi_list_dashboards").size(), 1u);
    auto gone = R"({"kind":"NotFound","message":"dashboard )" + id + R"("})";
    EXPECT_EQ(session.error_text("cmd_bi_delete_dashboard", {{"id", id}}), gone);
    EXPECT_EQ(session.error_text("cmd_bi_update_dashboard", {{"id", id}, {"patch", {{"name", "x"}}}}), gone);
    // The tombstone keeps its row.
    auto row = session.conn().query_one("SELECT deleted_at IS NOT NULL FROM bi_dashboards WHERE id = :id", {{":id", id}});
    // An assertion, because the row is dereferenced next; it would be absent if deletion removed
    // the record.
    ASSERT_TRUE(row);
    EXPECT_EQ(row->get<int64_t>(0).value(), 1);

    // Another tenant sees none of them, and an id in upper case matches nothing.
    auto other_id = second["id"].get<std::string>();
    // Ids are matched case-sensitively. The dashboard behind other_id is still live at this point,
    // so a null answer comes from the spelling and not from a deletion.
    std::string upper;
    for (char c : other_id)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(session.ok("cmd_bi_get_dashboard", {{"id", upper}}).is_null());
    // The new identity owns nothing. Since other_id was never deleted, the NotFound below shows
    // that a foreign id is answered like one that does not exist.
    session.login_as(new_uuid_v7());
    EXPECT_EQ(session.ok("cmd_bi_list_dashboards").dump(), "[]");
    EXPECT_EQ(session.error("cmd_bi_delete_dashboard", {{"id", other_id}})["kind"], "NotFound");
    session.logout();
    EXPECT_EQ(session.error_text("cmd_bi_list_dashboards"), R"({"kind":"SessionRequired"})");
}

TEST(BiDashboards, RefusesInvalidInput) {
    BiSession session;
    // This dashboard serves the update cases below and is read back at the end to show that the
    // refusals left it alone.
    auto id = session.ok("cmd_bi_create_dashboard", create_args("Tableau", "{}"))["id"].get<std::string>();
    // Each é takes two bytes in UTF-8, so this name is 200 characters but 400 bytes. Its
    // acceptance shows that the limit counts characters; the extra "a" in the cases makes 201.
    std::string two_hundred;
    for (int i = 0; i < 200; ++i)
        two_hundred += "é";
    EXPECT_EQ(session.ok("cmd_bi_create_dashboard", create_args(two_hundred, "1"))["name"], two_hundred);
    // 2,097,150 letters plus the two quotes make 2,097,152 bytes, exactly the maximum. The
    // trailing space added in the cases below keeps the JSON valid, so size alone refuses it.
    std::string big = "\"" + std::string(2097150, 'x') + "\"";
    EXPECT_EQ(session.ok("cmd_bi_create_dashboard", create_args("Gros", big))["definition_json"].get<std::string>().size(),
              2097152u);

    struct Case {
        std::string command;
        nlohmann::json args;
        std::string message;
    };
    // Null patch fields count as absent, so a patch holding only nulls asks for no change. An id
    // of one space is not trimmed: it is looked up and not found, hence the two spaces ending that
    // message, one separator and one id.
    std::vector<Case> cases = {
        {"cmd_bi_create_dashboard", create_args(" \n ", "{}"), "le nom du tableau de bord est vide"},
        {"cmd_bi_create_dashboard", create_args(two_hundred + "a", "{}"),
         "nom du tableau de bord trop long (maximum 200 caractères)"},
        {"cmd_bi_create_dashboard", create_args("N", big + " "), "définition trop volumineuse (2097153 octets, maximum 2097152)"},
        {"cmd_bi_get_dashboard", {{"id", ""}}, "identifiant vide"},
        {"cmd_bi_delete_dashboard", {{"id", ""}}, "identifiant vide"},
        {"cmd_bi_update_dashboard", {{"id", id}, {"patch", nlohmann::json::object()}}, "aucune modification demandée"},
        {"cmd_bi_update_dashboard", {{"id", id}, {"patch", {{"name", nullptr}, {"definition_json", nullptr}}}},
         "aucune modification demandée"},
        {"cmd_bi_update_dashboard", {{"id", id}, {"patch", {{"name", "  "}}}}, "le nom du tableau de bord est vide"},
        {"cmd_bi_delete_dashboard", {{"id", " "}}, "dashboard  "},
    };
    for (auto const& c : cases) {
        // Cut to 200 bytes, since one case carries a definition of over two million.
        SCOPED_TRACE(c.args.dump().substr(0, 200));
        EXPECT_EQ(session.error(c.command, c.args)["message"], c.message);
    }
    // Empty text, two documents in a row, an unclosed object and a trailing comma. Only the prefix
    // is compared, as the parser's own reason follows it.
    for (std::string definition : {"", "{} {}", "{", "[1,]"}) {
        auto message = session.error("cmd_bi_create_dashboard", create_args("N", definition))["message"].get<std::string>();
        EXPECT_TRUE(message.starts_with("la définition n'est pas du JSON valide : ")) << message;
    }
    EXPECT_EQ(session.ok("cmd_bi_get_dashboard", {{"id", id}})["name"], "Tableau");
}

TEST(BiDashboards, RepeatedCreateWithTheSameRequestIdInsertsOnce) {
    BiSession session;
    auto args = create_args("Premier", "{}");
    args["requestId"] = "req-1";
    auto first = session.ok("cmd_bi_create_dashboard", args);
    // The repeat has another name and a definition that is not JSON, yet it must return the first
    // answer. The request id is therefore looked up before the input is validated.
    auto repeat = create_args("Autre nom", "pas du json");
    repeat["requestId"] = "req-1";
    EXPECT_EQ(session.ok("cmd_bi_create_dashboard", repeat), first);
    EXPECT_EQ(session.ok("cmd_bi_list_dashboards").size(), 1u);

    // A failed create memorises nothing; a key of an unexpected form protects nothing.
    auto failing = create_args("", "{}");
    failing["requestId"] = "req-2";
    EXPECT_EQ(session.error("cmd_bi_create_dashboard", failing)["kind"], "InvalidInput");
    // Only the name changes; the key stays req-2. The create succeeds because the earlier refusal
    // did not use the key up.
    failing["input"]["name"] = "Corrigé";
    EXPECT_EQ(session.ok("cmd_bi_create_dashboard", failing)["name"], "Corrigé");
    auto odd = create_args("Sans clé", "{}");
    odd["requestId"] = "a.b";
    session.ok("cmd_bi_create_dashboard", odd);
    session.ok("cmd_bi_create_dashboard", odd);
    // Four rows: Premier, Corrigé, and Sans clé twice, because the key "a.b" did not link its two
    // creates.
    EXPECT_EQ(session.ok("cmd_bi_list_dashboards").size(), 4u);
}

} // namespace
} // namespace varelix::testing
