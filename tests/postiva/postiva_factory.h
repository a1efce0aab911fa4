// Saving mail accounts in tests: the defaults of a reachable account, overridable by field.
#pragma once

#include "support/session_fixture.h"

#include <nlohmann/json.hpp>

#include <string>

namespace varelix::testing {

// Tests override fields with designated initializers, which C++ requires in the order of
// declaration, so moving a field here can break their calls.
struct AccountFields {
    std::string email = "alice@example.test";
    std::string display_name = "Alice";
    std::string imap_host = "localhost";
    int imap_port = 993;
    std::string smtp_host = "localhost";
    int smtp_port = 465;
    bool use_tls = true;
};

// Returns plain JSON, so a test can replace a field with a value of the wrong type before sending
// it.
inline nlohmann::json account_input(AccountFields const& f) {
    return {{"email", f.email},       {"displayName", f.display_name}, {"imapHost", f.imap_host},
            {"imapPort", f.imap_port}, {"smtpHost", f.smtp_host},       {"smtpPort", f.smtp_port},
            {"useTls", f.use_tls}};
}

// Each call saves another account; the answer carries the generated id that the other commands
// need.
inline nlohmann::ordered_json save_account(SessionFixture& s, AccountFields const& fields,
                                   std::string const& password = "s3cret") {
    return s.ok("cmd_postiva_save_account", {{"input", account_input(fields)}, {"password", password}});
}

// Tests compare the whole object, so an additional field in an error would fail them.
inline nlohmann::json postiva_error(std::string const& kind, std::string const& message) {
    return {{"kind", kind}, {"message", message}};
}

} // namespace varelix::testing
