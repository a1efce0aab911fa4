// Sending: build, then one SMTP session.
#include "postiva/mail_sending.h"

#include "postiva/accounts.h"
#include "postiva/smtp_session.h"
#include "postiva/tls_connection.h"

namespace varelix::postiva {

// Runs in two steps that each end the call on failure, and wraps the reason of either one with
// smtp_error. The account and password come from the caller, so this works without a tenant
// context or an account lookup.
std::expected<void, PostivaError> send_mail(MailAccount const& account, std::string const& password,
                                            std::string const& to, std::string const& subject,
                                            std::string const& body) {
    auto message = build_message(account.display_name, account.email, to, subject, body);
    if (!message)
        return std::unexpected(smtp_error(message.error()));
    // The account's email address serves twice: as sender in the message above and here, next to
    // the password, for the server.
    SmtpServer const server{account.smtp_host, account.smtp_port, account.email, password};
    if (auto submitted = submit_message(server, *message, MAIL_TIME_LIMIT); !submitted)
        return std::unexpected(smtp_error(submitted.error()));
    return {};
}

std::expected<void, PostivaError> send_from_account(db::TenantContext const& context, std::string const& id,
                                                    std::string const& to, std::string const& subject,
                                                    std::string const& body) {
    auto credentials = account_for_network(context, id);
    // This error is passed on as it is, without smtp_error, so a failed account lookup keeps its
    // own kind.
    if (!credentials)
        return std::unexpected(credentials.error());
    return send_mail(credentials->account, credentials->password, to, subject, body);
}

} // namespace varelix::postiva
