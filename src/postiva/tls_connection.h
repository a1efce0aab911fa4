// One TLS client connection for the mail protocols: TLS from the first byte, TLS 1.2 and
// later, the chain checked against the system trust store and the host name (or address)
// checked against the certificate; neither check can be turned off. Every step, the TCP
// connection and the handshake included, is bounded by the same time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace varelix::postiva {

// The limit of every connection step of the mail protocols: connecting, the TLS handshake,
// each read and each write.
inline constexpr std::chrono::seconds MAIL_TIME_LIMIT{60};
// The limit of one whole command, its reply read to the end: a server that keeps talking,
// however slowly, is cut off there. Long enough for the largest reply read (64 MiB) over a
// link of about 1 Mbit/s.
inline constexpr std::chrono::seconds MAIL_COMMAND_TIME_LIMIT{600};

struct ConnectFailure {
    enum class Stage { TlsSetup, Lookup, NoAddress, Connect, Handshake };
    Stage stage;
    std::string text; // the resolver's, system's or TLS layer's description
};

struct TransportFailure {
    bool closed = false; // the peer ended the connection
    std::string text;    // the system's or TLS layer's description when not closed
};

class TlsConnection {
public:
    [[nodiscard]] static std::expected<TlsConnection, ConnectFailure> open(std::string const& host, uint16_t port,
                                                                           std::chrono::seconds limit);
    TlsConnection(TlsConnection&&) noexcept;
    TlsConnection& operator=(TlsConnection&&) noexcept;
    ~TlsConnection();

    // One line up to and including its LF; a line longer than max_bytes is a failure with
    // the text "line too long".
    [[nodiscard]] std::expected<std::string, TransportFailure> read_line(size_t max_bytes);
    [[nodiscard]] std::expected<std::string, TransportFailure> read_exact(size_t count);
    [[nodiscard]] std::expected<void, TransportFailure> write_all(std::string_view bytes);
    // Every later read and write ends by `deadline` (failure text "timed out"), on top of the
    // limit of each step.
    void set_deadline(std::chrono::steady_clock::time_point deadline);
    // Sends the TLS close and shuts the socket down both ways.
    void shutdown();

private:
    struct State;
    explicit TlsConnection(std::unique_ptr<State> state);
    [[nodiscard]] std::expected<void, TransportFailure> fill();
    // Arms the socket's time-outs with what is left before the deadline, or fails once it passed.
    [[nodiscard]] std::expected<void, TransportFailure> arm_time_limit();
    std::unique_ptr<State> m_state;
};

} // namespace varelix::postiva
