// A member given twice anywhere in a call's JSON text: read once where every body is read,
// and refused for the argument that holds it before any command runs, whatever the command.
#include "ipc/args.h"
#include "ipc/call_body.h"

#include "support/call.h"
#include "support/session_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelix;
using namespace varelix::testing;
using Json = nlohmann::json;

namespace {

CallBody body(std::string const& text) {
    auto read = parse_call_body(text);
    if (!read)
        throw std::runtime_error("not JSON: " + text);
    return std::move(*read);
}

} // namespace

TEST(RepeatedMembers, TheReadingNamesTheArgumentAndTheMember) {
    struct Case {
        char const* text;
        std::optional<RepeatedMember> repeated;
    } const cases[] = {
        {R"({"input":{"name":"A","name":"B"}})", RepeatedMember{"input", "name"}},
        {R"({"id":"a","id":"b"})", RepeatedMember{"id", "id"}},
        {R"({"sheetId":"s","cells":[{"row":1,"col":0},{"row":2,"row":3}]})", RepeatedMember{"cells", "row"}},
        {R"({"a":{"x":{"y":1,"z":{"q":1,"q":2}}},"b":{"x":1,"x":2}})", RepeatedMember{"a", "q"}},
        // The same name in sibling objects, and at two levels, is no repetition.
        {R"({"a":{"x":1},"b":{"x":2},"cells":[{"row":1},{"row":2}],"x":{"x":{"x":3}}})", std::nullopt},
        // A payload that is no object has no argument to name (its first key is missing).
        {R"([{"k":1,"k":2}])", std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(body(c.text).repeated, c.repeated) << c.text;
    EXPECT_EQ(body(R"({"input":{"name":"A","name":"B"}})").payload, Json::parse(R"({"input":{"name":"B"}})"))
        << "the value is read as the library reads it";
    for (char const* not_json : {"", "{", R"({"a":1} {})", R"({"a":1e999})", "{'a':1}"})
        EXPECT_FALSE(parse_call_body(not_json)) << not_json;
}

TEST(RepeatedMembers, LongArraysOfRecordsAreReadInOnePass) {
    std::string text = R"({"sheetId":"s","cells":[)";
    for (int i = 0; i < 200'000; ++i)
        text += (i ? "," : "") + std::string(R"({"row":)") + std::to_string(i) + R"(,"col":0,"value":"v"})";
    auto clean = body(text + "]}");
    EXPECT_FALSE(clean.repeated);
    EXPECT_EQ(clean.payload["cells"].size(), 200'000u);
    EXPECT_EQ(body(text + R"(,{"row":1,"col":0,"col":1}]})").repeated, (RepeatedMember{"cells", "col"}));
}

TEST(RepeatedMembers, EveryCommandRefusesTheCallForTheArgumentBeforeItRuns) {
    SessionFixture s;
    struct Case {
        char const* command;
        char const* text;
        std::string argument;
        std::string field;
    } const cases[] = {
        {"cmd_tabrio_create_spreadsheet", R"({"input":{"name":"A","name":"B"}})", "input", "name"},
        {"cmd_tabrio_set_cells_batch", R"({"sheetId":"s","cells":[{"row":0,"col":0,"col":1}]})", "cells", "col"},
        {"cmd_bi_create_dashboard", R"({"input":{"name":"A","definition_json":"{}","name":"B"}})", "input", "name"},
        {"cmd_postiva_save_account",
         R"({"input":{"email":"a@example.test","email":"b@example.test","displayName":"","imapHost":"h","imapPort":993,)"
         R"("smtpHost":"h","smtpPort":465,"useTls":true},"password":"p"})",
         "input", "email"},
        {"cmd_notella_create_note", R"({"input":{"title":"A","content_md":"","title":"B"}})", "input", "title"},
        {"cmd_deckaro_get_deck", R"({"id":"a","id":"b"})", "id", "id"},
        {"cmd_kalora_list_events", R"({"range":{"start":0,"end":1,"start":2}})", "range", "start"},
    };
    for (auto const& c : cases) {
        std::string const want = "invalid args `" + c.argument + "` for command `" + std::string(c.command) +
                                 "`: duplicate field `" + c.field + "`";
        EXPECT_EQ(error_value(s.app(), c.command, body(c.text)), want);
        // Arguments come before the session.
        s.logout();
        EXPECT_EQ(error_value(s.app(), c.command, body(c.text)), want);
        s.login_as(s.tenant_id());
    }
    // Nothing ran: no workbook, dashboard, account or note was written.
    EXPECT_EQ(s.ok("cmd_tabrio_list_spreadsheets"), nlohmann::ordered_json::array());
    EXPECT_EQ(s.ok("cmd_bi_list_dashboards"), nlohmann::ordered_json::array());
    EXPECT_EQ(s.ok("cmd_postiva_list_accounts"), nlohmann::ordered_json::array());
    EXPECT_EQ(s.ok("cmd_notella_list_notes"), nlohmann::ordered_json::array());

    // The dispatcher's earlier answers keep their place: an unknown name, the help window.
    auto unknown = answered_call(s.app(), "cmd_nope", body(R"({"a":1,"a":2})"));
    EXPECT_EQ(unknown.kind, InvokeOutcome::Kind::NotFound);
    auto from_help = answered_call(s.app(), "cmd_tabrio_create_spreadsheet", body(R"({"input":{"name":"A","name":"B"}})"),
                                   "aide");
    EXPECT_EQ(from_help.value, "commande refusée depuis la fenêtre d'aide");
}
