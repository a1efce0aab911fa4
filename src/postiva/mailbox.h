// One mailbox as a user writes it: "Name <local@domain>", "<local@domain>" or
// "local@domain", white space around it ignored. Anything that would need a second line
// (CR, LF) or a NUL is refused, so no header or command can be smuggled through an address.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace varelix::postiva {

struct Mailbox {
    std::string name;    // the display name, unquoted; may be empty
    std::string address; // local part, "@", domain, exactly as written
};

// Failure reasons: "Invalid input" (not one mailbox), "Invalid email user", "Invalid email domain".
[[nodiscard]] std::expected<Mailbox, std::string> parse_mailbox(std::string_view text);

} // namespace varelix::postiva
