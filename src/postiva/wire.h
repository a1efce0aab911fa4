// The mail commands' wire: the account input read out of the arguments (failures are the
// dispatcher's invalid-args texts, before the command runs) and the JSON forms of the
// records, keys in the order the front end reads. Included by the commands only.
#pragma once

#include "ipc/args.h"
#include "postiva/account.h"
#include "postiva/mail_reading.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string_view>

namespace varelix::postiva {

// The object {email, displayName, imapHost, imapPort, smtpHost, smtpPort, useTls}, or an
// array of those seven values in that order.
[[nodiscard]] std::expected<AccountInput, ArgError> read_account_input(Args const& args, std::string_view key);

[[nodiscard]] nlohmann::ordered_json account_json(MailAccount const& account);
[[nodiscard]] nlohmann::ordered_json header_json(MailHeader const& header);
[[nodiscard]] nlohmann::ordered_json body_json(MailBody const& body);

} // namespace varelix::postiva
