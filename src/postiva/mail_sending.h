// Sending one plain-text message from an account to one recipient.
#pragma once

#include "db/tenant.h"
#include "postiva/account.h"
#include "postiva/postiva_error.h"

#include <expected>
#include <string>

namespace varelix::postiva {

// Builds the whole message (every refusal comes before any network traffic), then submits
// it. Failures are Smtp; nothing is stored.
[[nodiscard]] std::expected<void, PostivaError> send_mail(MailAccount const& account, std::string const& password,
                                                          std::string const& to, std::string const& subject,
                                                          std::string const& body);

// The command's work: the account and its password, then send_mail.
[[nodiscard]] std::expected<void, PostivaError> send_from_account(db::TenantContext const& context,
                                                                  std::string const& id, std::string const& to,
                                                                  std::string const& subject, std::string const& body);

} // namespace varelix::postiva
