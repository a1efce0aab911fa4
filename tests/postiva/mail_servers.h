// Real mail servers on 127.0.0.1 for the tests (tests/postiva/servers/mail_servers.py),
// trusted through a certificate authority made once per test run; SSL_CERT_FILE points the
// system trust store at it for this process only.
#pragma once

#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varelix::testing {

// The folder holding ca.pem, server.pem and server.key.
std::filesystem::path const& test_certificates();

class MailServer {
public:
    // kind: "imap" or "smtp"; config: the server's JSON settings (see the script).
    MailServer(std::string const& kind, nlohmann::json const& config);
    ~MailServer();
    MailServer(MailServer const&) = delete;
    MailServer& operator=(MailServer const&) = delete;

    [[nodiscard]] uint16_t port() const { return m_port; }
    // Every line a client sent, without its line end.
    [[nodiscard]] std::vector<std::string> received_lines() const;
    // The n-th message the SMTP sink received, read back by Python's email package, and raw.
    [[nodiscard]] nlohmann::json read_back(int n) const;
    [[nodiscard]] std::string raw_message(int n) const;
    [[nodiscard]] std::filesystem::path const& folder() const { return m_dir.path(); }

private:
    std::string m_kind;
    TempDir m_dir;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};

} // namespace varelix::testing
