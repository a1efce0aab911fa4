// Mail accounts through the dispatcher on a real encrypted database, with their passwords
// in a real gnome-keyring (the test runs under test-wrapper.sh).
#include "platform/keychain.h"
#include "postiva/postiva_factory.h"

#include <libsecret/secret.h>

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Counts the rows in the table itself, without going through the list command, so a row that the
// command would hide from the current tenant is counted as well.
int64_t stored_accounts(SessionFixture& s) {
    auto conn = s.conn();
    return conn.query_one("SELECT count(*) FROM postiva_accounts")->get<int64_t>(0).value();
}

// A failed read returns the error text between angle brackets. One string comparison can thus tell
// an empty stored password, which gives an empty string, from an entry that does not exist.
std::string stored_password(json const& account) {
    auto password = platform::keychain_read("varelix-postiva", account["id"].get<std::string>());
    return password ? *password : "<" + password.error() + ">";
}

// Forgets the process's connection to the session bus, so the next keychain call connects
// again to whatever DBUS_SESSION_BUS_ADDRESS names.
void drop_session_bus() {
    // libsecret keeps its own shared proxy to the secret service, which has to be dropped too, or
    // later calls would go on using the old connection.
    secret_service_disconnect();
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        // A connection obtained from g_bus_get_sync ends the process by default when the bus goes
        // away, so this is turned off before the connection is closed.
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        // g_bus_get_sync hands its caller a reference, which is released here.
        g_object_unref(bus);
    }
}

} // namespace

TEST(PostivaAccounts, SaveTrimsTheTextsKeepsThePasswordAsGivenAndListsOldestFirst) {
    SessionFixture s;
    // The blanks around the texts include a tab and a newline, while the double space inside the
    // name must survive. Ports 0 and 65535 are the two ends of the accepted range, and an empty
    // SMTP host is accepted.
    auto first = save_account(s,
                              {.email = " \t alice@example.test\n",
                               .display_name = "  Alice  Martin ",
                               .imap_host = " imap.example.test ",
                               .imap_port = 0,
                               .smtp_host = "",
                               .smtp_port = 65535,
                               .use_tls = false},
                              "  pass with spaces ");
    // Comparing the dumped text makes the order of the fields count and rules out extra ones, such
    // as the password. The id is generated, so it is taken from the answer.
    EXPECT_EQ(first.dump(), nlohmann::ordered_json::parse(R"({"id":")" + first["id"].get<std::string>() +
                                        R"(","email":"alice@example.test","displayName":"Alice  Martin",)"
                                        R"("imapHost":"imap.example.test","imapPort":0,"smtpHost":"",)"
                                        R"("smtpPort":65535,"useTls":false})")
                                .dump());
    EXPECT_EQ(first["id"].get<std::string>().size(), 32u);
    EXPECT_EQ(stored_password(first), "  pass with spaces ");

    // The same address can be saved twice and gives two accounts with separate ids. An empty
    // password is stored as an entry of its own, so reading it back yields an empty string and not
    // the bracketed error.
    auto second = save_account(s, {.email = "alice@example.test"}, "");
    EXPECT_NE(second["id"], first["id"]);
    EXPECT_EQ(stored_password(second), "");
    EXPECT_EQ(s.ok("cmd_postiva_list_accounts").dump(), nlohmann::ordered_json::array({first, second}).dump());
    auto conn = s.conn();
    // The flag is read from the row as an integer: false was stored as 0.
    EXPECT_EQ(conn.query_one("SELECT use_tls FROM postiva_accounts WHERE id = :id",
                             {{":id", first["id"].get<std::string>()}})
                  ->get<int64_t>(0)
                  .value(),
              0);
}

TEST(PostivaAccounts, RefusedInputsStoreNothing) {
    SessionFixture s;
    // The address consists of blanks only, so it is empty once trimmed and is refused as such.
    EXPECT_EQ(s.error("cmd_postiva_save_account",
                      {{"input", account_input({.email = " \n\t "})}, {"password", "x"}}),
              postiva_error("InvalidInput", "email vide"));
    struct Case {
        char const* key;
        json value;
    };
    // 65536 is one past the highest port and -1 one below the lowest. The other cases have the
    // wrong type: a fraction, a number in a string, a number for a flag, and null for a text.
    for (auto const& [key, value] : std::vector<Case>{{"imapPort", 65536},
                                                      {"smtpPort", -1},
                                                      {"imapPort", 1.5},
                                                      {"smtpPort", "465"},
                                                      {"useTls", 1},
                                                      {"email", nullptr}}) {
        // Each round spoils one field of an otherwise valid input, so the other fields cannot
        // cause the refusal.
        auto input = account_input({});
        input[key] = value;
        auto refused = s.error("cmd_postiva_save_account", {{"input", input}, {"password", "x"}});
        EXPECT_TRUE(refused.is_string()) << key << " " << value.dump(); // the dispatcher's argument error
    }
    // The count comes before the array form below, which does store a row.
    EXPECT_EQ(stored_accounts(s), 0);
    // The array form of the input is accepted.
    auto saved = s.ok("cmd_postiva_save_account",
                      {{"input", json::array({"bob@example.test", "", "", 1, "", 2, true})}, {"password", "x"}});
    // The array is read by position, so its first element is the address.
    EXPECT_EQ(saved["email"], "bob@example.test");
}

TEST(PostivaAccounts, DeleteRemovesRowAndPasswordAndIgnoresUnknownIds) {
    SessionFixture s;
    auto account = save_account(s, {});
    // Deleting succeeds with null whether or not the account exists: the second call repeats the
    // first, and the third uses an id that was never saved.
    EXPECT_EQ(s.ok("cmd_postiva_delete_account", {{"id", account["id"]}}), nullptr);
    EXPECT_EQ(s.ok("cmd_postiva_delete_account", {{"id", account["id"]}}), nullptr);
    EXPECT_EQ(s.ok("cmd_postiva_delete_account", {{"id", "no-such-account"}}), nullptr);
    EXPECT_EQ(s.ok("cmd_postiva_list_accounts"), json::array());
    // The keychain entry is gone as well, not just emptied, hence the bracketed error from
    // stored_password.
    EXPECT_EQ(stored_password(account), "<No matching entry found in secure storage>");
}

TEST(PostivaAccounts, AnotherTenantNeitherSeesNorDeletesTheAccountOrItsPassword) {
    SessionFixture s;
    auto account = save_account(s, {}, "mine");
    s.login_as(uuid_v7_at(1));
    EXPECT_EQ(s.ok("cmd_postiva_list_accounts"), json::array());
    // For another tenant the deletion reports success as for an unknown id, and changes nothing;
    // the checks after the return to the first tenant prove it.
    EXPECT_EQ(s.ok("cmd_postiva_delete_account", {{"id", account["id"]}}), nullptr);
    // The account exists, yet the answer is the one for an unknown id.
    EXPECT_EQ(s.error("cmd_postiva_test", {{"id", account["id"]}}), postiva_error("NotFound", "compte"));
    s.login_as(s.tenant_id());
    EXPECT_EQ(s.ok("cmd_postiva_list_accounts").size(), 1u);
    EXPECT_EQ(stored_password(account), "mine");
}

TEST(PostivaAccounts, AKeychainThatCannotBeReachedFailsTheWholeSave) {
    // The session bus cannot be given back once dropped, so this runs in a child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Assertions made in the child would not reach the parent, so the child reports through its
    // exit code: 0 only if the error is a Keyring error with the expected opening words and no row
    // was left in the table.
    EXPECT_EXIT(
        {
            SessionFixture s;
            ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
            drop_session_bus();
            auto refused = s.error("cmd_postiva_save_account", {{"input", account_input({})}, {"password", "x"}});
            bool const keyring = refused["kind"] == "Keyring" &&
                                 refused["message"].get<std::string>().starts_with(
                                     "Couldn't access platform secure storage: ");
            std::exit(keyring && stored_accounts(s) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PostivaAccounts, SessionAndDatabaseFailuresAreReportedAsSuch) {
    SessionFixture s;
    auto account = save_account(s, {});
    {
        // The connection lives in this block alone, so it is gone before the commands below run.
        auto conn = s.conn();
        ASSERT_TRUE(conn.execute("DROP TABLE postiva_accounts"));
    }
    // With the table missing, looking up the account is a DatabaseError and not the NotFound given
    // for an unknown id.
    auto failed = s.error("cmd_postiva_test", {{"id", account["id"]}});
    EXPECT_EQ(failed["kind"], "DatabaseError") << failed.dump();
    EXPECT_EQ(s.error("cmd_postiva_list_accounts")["kind"], "DatabaseError");
    s.logout();
    // The table is still missing at this point, so SessionRequired shows that the session is
    // checked before the database is queried. One set of arguments serves the three commands.
    for (auto const* command : {"cmd_postiva_list_accounts", "cmd_postiva_test", "cmd_postiva_send"})
        EXPECT_EQ(s.error(command, {{"id", "x"}, {"to", "a@b.test"}, {"subject", ""}, {"body", ""}}),
                  json({{"kind", "SessionRequired"}}))
            << command;
}
