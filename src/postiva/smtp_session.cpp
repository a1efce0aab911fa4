// The SMTP exchange and its reply reading. A failure from EHLO on ends with QUIT; a failure
// before (connection, greeting, the first AUTH command, refused mechanisms or parameters)
// closes without it.
#include "postiva/smtp_session.h"

#include "postiva/tls_connection.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <vector>

namespace varelix::postiva {

namespace {

// Carries out one mail submission over a TLS connection. submit_message opens the connection,
// gives it to a Session and lets run_session take the steps in their fixed order: greeting, EHLO,
// authentication, envelope, message. Session turns received lines into a Reply and failures into
// texts; the steps above it add an Ending, which tells submit_message whether to say QUIT before
// shutting down. The connection's deadline is reset by each send, so a command and its reply draw
// on the same allowance.
constexpr size_t max_reply_line = 1000;
constexpr size_t max_reply_bytes = 100000;
constexpr int max_challenges = 10;

struct Reply {
    int code = 0;
    std::vector<std::string> lines; // the text after each line's code and separator
    // Joins the lines with no separator: "Bad" and "login" give "Badlogin". authenticate() reads a
    // challenge from this text and positive() quotes it in errors.
    [[nodiscard]] std::string text() const {
        std::string joined;
        for (auto const& line : lines)
            joined += line;
        return joined;
    }
};

std::string base64(std::string_view bytes) {
    gchar* encoded = g_base64_encode(reinterpret_cast<guchar const*>(bytes.data()), bytes.size());
    std::string text(encoded);
    g_free(encoded);
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // The parameters are unsigned char because tolower is undefined for the negative values a
    // plain char can hold.
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool has_non_ascii(std::string_view text) {
    return std::ranges::any_of(text, [](unsigned char c) { return c >= 0x80; });
}

std::string upper(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Owns the connection for the whole exchange. Each command's reply must be read before the next
// command is sent, or later replies would be matched to the wrong commands.
class Session {
public:
    // Each command, the greeting and the message data each have `command_limit` in all.
    Session(TlsConnection connection, std::chrono::seconds command_limit)
        : m_connection(std::move(connection)), m_command_limit(command_limit) {
        // The greeting comes without a send before it, so its clock starts here.
        restart_clock();
    }

    std::expected<Reply, std::string> read_reply() {
        Reply reply;
        size_t total = 0;
        while (true) {
            auto line = m_connection.read_line(max_reply_line + 2);
            if (!line) {
                if (line.error().closed)
                    return std::unexpected(std::string("response error: incomplete response"));
                if (line.error().text == "line too long")
                    return std::unexpected(std::string("response error: SMTP response line too long"));
                return std::unexpected("network error: " + line.error().text);
            }
            // Bounds the reply as a whole, as a server could go on sending continuation lines that
            // are each short enough.
            total += line->size();
            if (total > max_reply_bytes)
                return std::unexpected(std::string("response error: SMTP response too large"));
            std::string_view text(*line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.remove_suffix(1);
            // Checked again without the line end: 1001 characters and a lone LF would fit the 1002
            // bytes allowed above.
            if (text.size() > max_reply_line)
                return std::unexpected(std::string("response error: SMTP response line too long"));
            // Must come before the arithmetic below, which relies on three digits. A bare "250" is
            // accepted; a fourth character has to be a space or "-".
            if (text.size() < 3 || !std::ranges::all_of(text.substr(0, 3), [](unsigned char c) { return std::isdigit(c); }) ||
                (text.size() > 3 && text[3] != ' ' && text[3] != '-'))
                return std::unexpected("response error: invalid reply line: " + std::string(text.substr(0, 40)));
            int const code = (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
            if (!reply.lines.empty() && code != reply.code)
                return std::unexpected(std::string("response error: reply codes differ within one reply"));
            reply.code = code;
            reply.lines.emplace_back(text.size() > 4 ? text.substr(4) : std::string_view{});
            // A "-" after the code announces more lines, while a space or nothing ends the reply:
            // "250-first" reads on, "250 last" returns.
            if (text.size() == 3 || text[3] == ' ')
                return reply;
        }
    }

    // A reply whose class is not positive is the failure's text.
    std::expected<Reply, std::string> positive() {
        auto reply = read_reply();
        if (!reply)
            return reply;
        int const kind = reply->code / 100;
        // Class 3 counts as positive because 334 (authentication goes on) and 354 (send the
        // message) are steps of a normal exchange. Code 535 / 100 = 5 is a permanent error;
        // classes other than 2 to 5 get the text at the end.
        if (kind == 2 || kind == 3)
            return reply;
        std::string const code = std::to_string(reply->code);
        if (kind == 4)
            return std::unexpected("transient error (" + code + "): " + reply->text());
        if (kind == 5)
            return std::unexpected("permanent error (" + code + "): " + reply->text());
        return std::unexpected(std::string("internal client error: Unknown error code"));
    }

    std::expected<void, std::string> send(std::string_view bytes) {
        restart_clock();
        if (auto written = m_connection.write_all(bytes); !written)
            return std::unexpected("network error: " +
                                   (written.error().closed ? std::string("connection closed") : written.error().text));
        return {};
    }

    std::expected<Reply, std::string> command(std::string const& line) {
        if (auto sent = send(line + "\r\n"); !sent)
            return std::unexpected(sent.error());
        return positive();
    }

    void quit() {
        // A farewell whose result is ignored, so a failed QUIT does not turn an accepted message
        // into an error. No reply is awaited if the write failed, but otherwise this can wait as
        // long as the command limit.
        if (send("QUIT\r\n"))
            (void)read_reply();
        m_connection.shutdown();
    }

    void close() { m_connection.shutdown(); }

private:
    void restart_clock() { m_connection.set_deadline(std::chrono::steady_clock::now() + m_command_limit); }

    TlsConnection m_connection;
    std::chrono::seconds m_command_limit;
};

struct Extensions {
    bool plain = false;
    bool login = false;
    bool eight_bit = false;
    bool utf8 = false;
};

Extensions extensions_of(Reply const& ehlo) {
    Extensions found;
    for (size_t i = 1; i < ehlo.lines.size(); ++i) {
        std::string const line = upper(ehlo.lines[i]);
        if (line == "8BITMIME")
            found.eight_bit = true;
        else if (line == "SMTPUTF8")
            found.utf8 = true;
        else if (line.starts_with("AUTH ") || line.starts_with("AUTH=")) {
            // Both prefixes are five characters long. The padding makes the searches match whole
            // words: "AUTH LOGIN XPLAIN" becomes " LOGIN XPLAIN ", which offers LOGIN but not
            // PLAIN. Several AUTH lines add up.
            std::string padded = " " + line.substr(5) + " ";
            found.plain = found.plain || padded.find(" PLAIN ") != std::string::npos;
            found.login = found.login || padded.find(" LOGIN ") != std::string::npos;
        }
    }
    return found;
}

std::string first_word(std::string const& text) {
    auto const start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    // When no space follows, find gives npos and the oversized count is cut at the end of the
    // text.
    return text.substr(start, text.find(' ', start) - start);
}

// Travels with the error text, since only the step that failed knows whether QUIT is still to be
// sent.
enum class Ending { Quit, Close };
struct Failure {
    std::string text;
    Ending ending;
};

std::expected<void, Failure> authenticate(Session& session, Extensions const& extensions, SmtpServer const& server) {
    bool const plain = extensions.plain;
    if (!plain && !extensions.login)
        return std::unexpected(Failure{"internal client error: No compatible authentication mechanism was found", Ending::Close});
    // PLAIN is preferred and sends everything at once as NUL, user, NUL, password: "ann" and "pw"
    // make 7 bytes before base64. The NULs are built by count because the literal "\0" would
    // convert to an empty string.
    std::string first = plain ? "AUTH PLAIN " + base64(std::string(1, '\0') + server.user + std::string(1, '\0') + server.password)
                              : std::string("AUTH LOGIN");
    if (auto sent = session.send(first + "\r\n"); !sent)
        return std::unexpected(Failure{sent.error(), Ending::Close});
    auto reply = session.positive();
    if (!reply)
        return std::unexpected(Failure{reply.error(), Ending::Close});
    for (int answered = 0; reply->code == 334; ++answered) {
        // Ten challenges may be answered; an eleventh 334 ends the exchange, so a server cannot
        // keep the loop running.
        if (answered == max_challenges)
            return std::unexpected(Failure{"response error: Unexpected number of challenges", Ending::Quit});
        std::string const word = first_word(reply->text());
        if (word.empty())
            return std::unexpected(Failure{"response error: Could not read auth challenge", Ending::Quit});
        gsize length = 0;
        guchar* decoded_bytes = g_base64_decode(word.c_str(), &length);
        std::string challenge(reinterpret_cast<char*>(decoded_bytes), length);
        g_free(decoded_bytes);
        if (!g_utf8_validate(challenge.data(), static_cast<gssize>(challenge.size()), nullptr))
            return std::unexpected(Failure{"response error: invalid utf-8 in challenge", Ending::Quit});
        // PLAIN has already sent its whole answer, so a further challenge cannot be met. The check
        // follows decoding, so a malformed challenge is reported as such first.
        if (plain)
            return std::unexpected(Failure{"internal client error: This mechanism does not expect a challenge", Ending::Quit});
        std::string answer;
        // The prompt's wording, not its position, picks the answer, so "PASSWORD:" gets the
        // password even if it comes first.
        if (equals_ignoring_case(challenge, "User Name") || equals_ignoring_case(challenge, "Username:") ||
            equals_ignoring_case(challenge, "Username"))
            answer = server.user;
        else if (equals_ignoring_case(challenge, "Password") || equals_ignoring_case(challenge, "Password:"))
            answer = server.password;
        else
            return std::unexpected(Failure{"internal client error: Unrecognized challenge", Ending::Quit});
        reply = session.command(base64(answer));
        if (!reply)
            return std::unexpected(Failure{reply.error(), Ending::Quit});
    }
    return {};
}

std::expected<void, Failure> run_session(Session& session, SmtpServer const& server, OutgoingMessage const& message) {
    if (auto greeting = session.positive(); !greeting)
        return std::unexpected(Failure{greeting.error(), Ending::Close});
    auto ehlo = session.command("EHLO " + hello_name());
    if (!ehlo)
        return std::unexpected(Failure{ehlo.error(), Ending::Quit});
    // front() is valid because read_reply returns a reply only after storing at least one line.
    if (first_word(ehlo->lines.front()).empty())
        return std::unexpected(Failure{"response error: Could not read server name", Ending::Quit});
    auto const extensions = extensions_of(*ehlo);
    if (auto authenticated = authenticate(session, extensions, server); !authenticated)
        return std::unexpected(authenticated.error());
    std::string parameters;
    if (has_non_ascii(message.from.address) || has_non_ascii(message.to.address)) {
        if (!extensions.utf8)
            return std::unexpected(Failure{
                "internal client error: Envelope contains non-ascii chars but server does not support SMTPUTF8",
                Ending::Close});
        parameters += " SMTPUTF8";
    }
    // mailbox_field writes addresses unencoded, so a non-ASCII address makes the data non-ASCII as
    // well, and MAIL then carries both parameters.
    if (has_non_ascii(message.data)) {
        if (!extensions.eight_bit)
            return std::unexpected(Failure{
                "internal client error: Message contains non-ascii chars but server does not support 8BITMIME",
                Ending::Close});
        parameters += " BODY=8BITMIME";
    }
    // Each command waits for a positive reply before the next goes out, so a refused recipient
    // stops the exchange before DATA. The parameters belong to MAIL alone.
    for (std::string const& line : {"MAIL FROM:<" + message.from.address + ">" + parameters,
                                    "RCPT TO:<" + message.to.address + ">", std::string("DATA")})
        if (auto reply = session.command(line); !reply)
            return std::unexpected(Failure{reply.error(), Ending::Quit});
    if (auto sent = session.send(smtp_data(message.data)); !sent)
        return std::unexpected(Failure{sent.error(), Ending::Quit});
    // The 354 reply to DATA only invited the message; this second reply is the server's acceptance
    // of it.
    if (auto accepted = session.positive(); !accepted)
        return std::unexpected(Failure{accepted.error(), Ending::Quit});
    return {};
}

} // namespace

std::string hello_name() {
    char name[HOST_NAME_MAX + 1] = {};
    // The zeroed array and the size less one keep the name terminated even if gethostname cuts it
    // short.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0' || !g_utf8_validate(name, -1, nullptr))
        return "[127.0.0.1]";
    std::string text(name);
    // A space or line break would split the EHLO line into further arguments or commands.
    if (text.find_first_of(" \r\n") != std::string::npos)
        return "[127.0.0.1]";
    return text;
}

std::expected<void, std::string> submit_message(SmtpServer const& server, OutgoingMessage const& message,
                                                std::chrono::seconds limit, std::chrono::seconds command_limit) {
    auto connection = TlsConnection::open(server.host, server.port, limit);
    if (!connection) {
        auto const& failure = connection.error();
        // Each stage returns, so the connection is dereferenced below only when it was opened.
        switch (failure.stage) {
        case ConnectFailure::Stage::TlsSetup: return std::unexpected("tls error: " + failure.text);
        case ConnectFailure::Stage::NoAddress:
            return std::unexpected(std::string("Connection error: could not resolve to any address"));
        case ConnectFailure::Stage::Lookup:
        case ConnectFailure::Stage::Connect:
        case ConnectFailure::Stage::Handshake: return std::unexpected("Connection error: " + failure.text);
        }
    }
    // The session takes the connection over; from here the command limit sets its deadlines, where
    // `limit` was passed for opening it.
    Session session(std::move(*connection), command_limit);
    auto outcome = run_session(session, server, message);
    if (!outcome) {
        if (outcome.error().ending == Ending::Quit)
            session.quit();
        else
            session.close();
        return std::unexpected(outcome.error().text);
    }
    session.quit();
    return {};
}

} // namespace varelix::postiva
