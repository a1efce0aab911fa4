// The IMAP command loop and the texts of its failures.
#include "postiva/imap_client.h"

#include "postiva/imap_response.h"

#include <algorithm>
#include <cctype>

namespace varelix::postiva {

namespace {

// The untagged status responses, which a server may send during any command.
constexpr std::string_view STATUS_KINDS[] = {"OK", "NO", "BAD", "BYE"};
// Kinds are compared in upper case without their number. A kind missing here makes run fail the
// whole command, so a new one must be added before a server may send it.
constexpr std::string_view LOGIN_KINDS[] = {"CAPABILITY"};
// "* 172 EXISTS" matches through its word EXISTS; details sent as "* OK […]" pass as status
// responses and need no entry here.
constexpr std::string_view SELECT_KINDS[] = {"FLAGS", "EXISTS", "RECENT"};

bool listed(std::span<std::string_view const> kinds, std::string_view kind) {
    return std::ranges::find(kinds, kind) != kinds.end();
}

// A closed connection has its own fixed wording, whatever text the failure carries.
std::string transport_text(TransportFailure const& failure) {
    return failure.closed ? std::string("Connection Lost") : failure.text;
}

std::string connect_text(ConnectFailure const& failure) {
    using Stage = ConnectFailure::Stage;
    // Only setup and lookup failures get a prefix; connect and handshake failures are passed on in
    // their own words. The return after the switch serves a value outside the listed stages.
    switch (failure.stage) {
    case Stage::TlsSetup: return "TLS: " + failure.text;
    case Stage::Lookup: return "failed to lookup address information: " + failure.text;
    case Stage::NoAddress: return "could not resolve to any addresses";
    case Stage::Connect:
    case Stage::Handshake: return failure.text;
    }
    return failure.text;
}

std::string without_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return std::string(line);
}

// "No Response: …" and its kin from the words after the tag.
std::string completion_failure(std::string_view status_and_text) {
    auto const space = status_and_text.find(' ');
    // Without a space, find gives npos and substr takes the whole text, so a bare "NO" is still
    // recognised.
    std::string status(status_and_text.substr(0, space));
    std::ranges::transform(status, status.begin(), [](unsigned char c) { return std::toupper(c); });
    std::string_view text = space == std::string_view::npos ? std::string_view{} : status_and_text.substr(space + 1);
    // Drops a response code in brackets: "NO [AUTHENTICATIONFAILED] Invalid credentials" becomes
    // "No Response: Invalid credentials". If nothing follows the code, or its bracket stays open,
    // "no explanation given" is used.
    if (text.starts_with('[')) {
        auto const close = text.find(']');
        text = close == std::string_view::npos ? std::string_view{} : text.substr(close + 1);
        while (text.starts_with(' '))
            text.remove_prefix(1);
    }
    std::string const explanation = text.empty() ? std::string("no explanation given") : std::string(text);
    if (status == "NO")
        return "No Response: " + explanation;
    if (status == "BAD")
        return "Bad Response: " + explanation;
    return std::string(IMAP_UNREADABLE_RESPONSE);
}

} // namespace

// Carriage return and line feed are refused rather than escaped, because a quoted string cannot
// hold them and the server would take what follows as a new command. A backslash or quote gets a
// backslash before it: a"b is sent as "a\"b".
std::expected<std::string, std::string> imap_quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char const c : text) {
        if (c == '\r')
            return std::unexpected(std::string("Invalid character in input: '\\r'"));
        if (c == '\n')
            return std::unexpected(std::string("Invalid character in input: '\\n'"));
        if (c == '\\' || c == '"')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

// Connects, waits for the greeting line, then logs in with the first tagged command. On any
// failure the connection goes out of scope with the function, so a caller only ever gets a
// logged-in session.
std::expected<ImapSession, std::string> ImapSession::open(MailAccount const& account, std::string const& password,
                                                          std::chrono::seconds limit,
                                                          std::chrono::seconds command_limit) {
    auto connection = TlsConnection::open(account.imap_host, account.imap_port, limit);
    if (!connection)
        return std::unexpected(connect_text(connection.error()));
    // run sets a deadline for each command, but the greeting comes before the first one and needs
    // its own.
    connection->set_deadline(std::chrono::steady_clock::now() + command_limit);
    if (auto greeting = connection->read_line(IMAP_MAX_LINE_BYTES); !greeting)
        return std::unexpected(transport_text(greeting.error()));
    ImapSession session(std::move(*connection), command_limit);
    // Both texts are quoted before anything is written, so a forbidden character in either fails
    // without sending a LOGIN.
    auto user = imap_quoted(account.email);
    if (!user)
        return std::unexpected("login: " + user.error());
    auto secret = imap_quoted(password);
    if (!secret)
        return std::unexpected("login: " + secret.error());
    if (auto logged_in = session.run("LOGIN " + *user + " " + *secret, LOGIN_KINDS); !logged_in)
        return std::unexpected("login: " + logged_in.error());
    return session;
}

// Joins a line with the literals it announces into one response. For "* 1 FETCH (BODY[] {5}" it
// reads 5 raw bytes after the line, then another line, which may announce a further literal; a
// line without one ends the response. reply_bytes belongs to the caller and goes on counting
// across the whole reply.
std::expected<std::string, std::string> ImapSession::read_response(uint64_t& reply_bytes) {
    std::string response;
    while (true) {
        auto line = m_connection.read_line(IMAP_MAX_LINE_BYTES);
        if (!line)
            return std::unexpected(transport_text(line.error()));
        reply_bytes += line->size() + IMAP_LINE_COST_BYTES;
        if (reply_bytes > IMAP_MAX_REPLY_BYTES)
            return std::unexpected(std::string("message too large"));
        response += *line;
        auto const literal = announced_literal(*line);
        if (!literal)
            return response;
        // The literal is tested alone first, because a number near the top of 64 bits would wrap
        // around in the sum and slip under the cap. The test comes before read_exact, so no such
        // amount is requested.
        if (*literal > IMAP_MAX_REPLY_BYTES || reply_bytes + *literal > IMAP_MAX_REPLY_BYTES)
            return std::unexpected(std::string("message too large"));
        auto bytes = m_connection.read_exact(static_cast<size_t>(*literal));
        if (!bytes)
            return std::unexpected(transport_text(bytes.error()));
        reply_bytes += bytes->size();
        response += *bytes;
    }
}

// Writes one command and reads responses until the one bearing its tag. Untagged ones are
// collected on the way, and OK hands them back. Any failure before that leaves the rest of the
// reply unread on the connection.
std::expected<std::vector<std::string>, std::string> ImapSession::run(std::string_view command,
                                                                      std::span<std::string_view const> expected) {
    std::string const tag = "a" + std::to_string(m_next_tag++);
    std::string line = tag + " ";
    line += command;
    line += "\r\n";
    // Set once before the write and not renewed in the loop, so a server that trickles its reply
    // cannot stretch the command beyond its limit.
    m_connection.set_deadline(std::chrono::steady_clock::now() + m_command_limit);
    if (auto written = m_connection.write_all(line); !written)
        return std::unexpected(transport_text(written.error()));
    std::vector<std::string> untagged;
    uint64_t reply_bytes = 0;
    while (true) {
        auto response = read_response(reply_bytes);
        if (!response)
            return std::unexpected(response.error());
        if (response->starts_with("* ")) {
            std::string data = response->substr(2);
            auto kind = untagged_kind(data);
            if (!kind)
                return std::unexpected(std::string(IMAP_UNREADABLE_RESPONSE));
            if (!listed(STATUS_KINDS, *kind) && !listed(expected, *kind))
                return std::unexpected(std::string(IMAP_UNEXPECTED_RESPONSE));
            // Status responses are kept as well, line ends included, so callers have to filter by
            // kind as select_inbox does.
            untagged.push_back(std::move(data));
            continue;
        }
        // The space belongs to the comparison: without it tag "a1" would also match "a10".
        if (response->starts_with(tag + " ")) {
            std::string const rest = without_line_end(std::string_view(*response).substr(tag.size() + 1));
            std::string status = rest.substr(0, rest.find(' '));
            std::ranges::transform(status, status.begin(), [](unsigned char c) { return std::toupper(c); });
            if (status == "OK")
                return untagged;
            return std::unexpected(completion_failure(rest));
        }
        // A "+" asks for more data, but commands are written whole here and there is nothing left
        // to send.
        if (response->starts_with("+"))
            return std::unexpected(std::string(IMAP_UNEXPECTED_RESPONSE));
        return std::unexpected(std::string(IMAP_UNREADABLE_RESPONSE));
    }
}

std::expected<uint32_t, std::string> ImapSession::select_inbox() {
    auto untagged = run("SELECT \"INBOX\"", SELECT_KINDS);
    if (!untagged)
        return std::unexpected(untagged.error());
    uint32_t exists = 0;
    for (auto const& response : *untagged) {
        // The reply also holds flags and status responses. If EXISTS comes more than once, the
        // last count stands.
        if (untagged_kind(response) != "EXISTS")
            continue;
        auto count = parse_exists(response);
        if (!count)
            return std::unexpected(std::string(IMAP_UNREADABLE_RESPONSE));
        exists = *count;
    }
    return exists;
}

void ImapSession::logout() {
    (void)run("LOGOUT");
    // Runs even when LOGOUT failed, so the connection is shut down either way.
    m_connection.shutdown();
}

} // namespace varelix::postiva
