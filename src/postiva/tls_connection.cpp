// TLS client connections over OpenSSL with blocking sockets and kernel time limits.
#include "postiva/tls_connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <optional>

namespace varelix::postiva {

namespace {

// Opens a verified TLS client connection and moves bytes over it, with time limits held by the
// kernel on a blocking socket. `open` resolves the host, tries its addresses in turn, then runs
// the handshake; a failure along the way returns a `ConnectFailure` naming the stage, and the
// half-built `State` cleans up after itself. Reads go through one buffer: `fill` appends decrypted
// bytes, and `read_line` and `read_exact` take them off the front by advancing `consumed`. Once a
// deadline is set, `fill` and `write_all` shorten the socket time-outs before each TLS call, so a
// slow peer cannot stretch a command past it.
struct SslCtxFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct AddrInfoFree {
    void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

// Takes the oldest error of this thread's OpenSSL queue, usually the root cause, and empties the
// rest so that a later call does not report it as its own. The fallback serves failures that left
// nothing in the queue.
std::string openssl_text(std::string_view fallback) {
    unsigned long const code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return std::string(fallback);
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return buffer;
}

// An expired SO_RCVTIMEO or SO_SNDTIMEO surfaces as EAGAIN, whose system text would not tell the
// user that time ran out.
std::string errno_text(int error) {
    if (error == EAGAIN || error == EWOULDBLOCK)
        return "timed out";
    return std::strerror(error);
}

// The peer ended the stream without the TLS close message: for the mail protocols that is
// a connection closed like any other, not a failure of TLS itself.
bool ended_without_close(int ssl_error) {
    // Only peeks at the error queue, so `openssl_text` can still take the entry afterwards. It
    // must therefore be asked before `openssl_text`, which empties the queue.
    return ssl_error == SSL_ERROR_SSL && ERR_GET_LIB(ERR_peek_error()) == ERR_LIB_SSL &&
           ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

bool is_address_literal(std::string const& host) {
    // Sized for the 16 bytes of an IPv6 address, which also holds the 4 bytes of an IPv4 one. The
    // parsed bytes are not used; only whether parsing succeeded counts.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// A non-blocking connect waited for at most `limit`; the socket is blocking again afterwards.
std::expected<int, std::string> connect_with_limit(addrinfo const& address, std::chrono::seconds limit) {
    // On success the caller owns the descriptor; on each failure after this point it is closed
    // here. Close-on-exec keeps it out of programs the process starts.
    int const fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return std::unexpected(errno_text(errno));
    int const flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result;
    do
        result = connect(fd, address.ai_addr, address.ai_addrlen);
    while (result < 0 && errno == EINTR);
    if (result < 0 && errno != EINPROGRESS) {
        // Saved first because `close` may overwrite errno.
        int const error = errno;
        close(fd);
        return std::unexpected(errno_text(error));
    }
    if (result < 0) {
        // The socket becomes writable when the attempt ends, whether it succeeded or failed, so
        // SO_ERROR has to be read to learn which. poll takes milliseconds: a limit of 60 s becomes
        // 60000.
        pollfd waiting{fd, POLLOUT, 0};
        int ready;
        do
            ready = poll(&waiting, 1, static_cast<int>(limit.count() * 1000));
        while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        if (ready == 0)
            error = ETIMEDOUT;
        else if (ready < 0)
            error = errno;
        else
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            close(fd);
            return std::unexpected(ready == 0 ? std::string("connection timed out") : errno_text(error));
        }
    }
    // Puts back the flags read before O_NONBLOCK was added. The rest of the class relies on a
    // blocking socket whose waits are ended by the two time-outs set next; they already cover the
    // handshake, before any deadline exists.
    fcntl(fd, F_SETFL, flags);
    timeval timeout{static_cast<time_t>(limit.count()), 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return fd;
}

} // namespace

// Everything one connection owns, kept behind a pointer so that moving a `TlsConnection` leaves
// the SSL object and descriptor where they are. Bytes of `buffer` before `consumed` were already
// handed out; `consumed` never exceeds the buffer's size.
struct TlsConnection::State {
    std::unique_ptr<SSL_CTX, SslCtxFree> ctx;
    std::unique_ptr<SSL, SslFree> ssl;
    int fd = -1;
    std::string buffer;
    size_t consumed = 0;
    std::chrono::seconds limit{0};
    // Empty until `set_deadline` is called; until then the time-outs set while connecting stay in
    // force.
    std::optional<std::chrono::steady_clock::time_point> deadline;

    // The SSL object goes first, while its descriptor is still open. `SSL_set_fd` does not hand
    // over ownership, so freeing the SSL object leaves the socket for this destructor to close.
    ~State() {
        ssl.reset();
        if (fd >= 0)
            close(fd);
    }
};

// These members are defined here because `State` is an incomplete type in the header, and
// destroying a `unique_ptr` to it needs the full definition. Move assignment destroys the target's
// previous state and so closes its connection.
TlsConnection::TlsConnection(std::unique_ptr<State> state) : m_state(std::move(state)) {}
TlsConnection::TlsConnection(TlsConnection&&) noexcept = default;
TlsConnection& TlsConnection::operator=(TlsConnection&&) noexcept = default;
TlsConnection::~TlsConnection() = default;

std::expected<TlsConnection, ConnectFailure> TlsConnection::open(std::string const& host, uint16_t port,
                                                                 std::chrono::seconds limit) {
    using Stage = ConnectFailure::Stage;
    auto state = std::make_unique<State>();
    state->limit = limit;
    state->ctx.reset(SSL_CTX_new(TLS_client_method()));
    // Without the default verify paths there would be no trusted roots, and with SSL_VERIFY_PEER
    // the handshakes would then fail.
    if (!state->ctx || SSL_CTX_set_min_proto_version(state->ctx.get(), TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_default_verify_paths(state->ctx.get()) != 1)
        return std::unexpected(ConnectFailure{Stage::TlsSetup, openssl_text("cannot create a TLS context")});
    SSL_CTX_set_verify(state->ctx.get(), SSL_VERIFY_PEER, nullptr);

    // The address family is left open, so both IPv4 and IPv6 results may come back. Fixing the
    // socket type avoids repeated entries per address, and AI_NUMERICSERV skips a service name
    // lookup, as the port is already a number.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string const service = std::to_string(port);
    if (int const status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); status != 0)
        return std::unexpected(ConnectFailure{Stage::Lookup, gai_strerror(status)});
    std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);
    if (!addresses)
        return std::unexpected(ConnectFailure{Stage::NoAddress, {}});
    std::string last_failure;
    // Takes the first address that accepts a TCP connection. Each attempt gets the full limit, so
    // three silent addresses at 60 s each can take 180 s. Only the last failure text is kept, and
    // a failed handshake later on does not come back to try another address.
    for (addrinfo const* address = addresses.get(); address; address = address->ai_next) {
        auto fd = connect_with_limit(*address, limit);
        if (fd) {
            state->fd = *fd;
            break;
        }
        last_failure = fd.error();
    }
    if (state->fd < 0)
        return std::unexpected(ConnectFailure{Stage::Connect, last_failure});

    state->ssl.reset(SSL_new(state->ctx.get()));
    if (!state->ssl)
        return std::unexpected(ConnectFailure{Stage::TlsSetup, openssl_text("cannot create a TLS session")});
    SSL* ssl = state->ssl.get();
    bool const literal = is_address_literal(host);
    // The expected name has to be set before the handshake, where it is compared with the
    // certificate. A literal address is matched as an IP and sent without SNI, which carries host
    // names only; a name is both sent as SNI and checked.
    bool const named = literal ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1
                               : SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
    if (!named)
        return std::unexpected(ConnectFailure{Stage::TlsSetup, openssl_text("invalid server name")});
    SSL_set_fd(ssl, state->fd);
    ERR_clear_error();
    if (int const connected = SSL_connect(ssl); connected != 1) {
        // A rejected certificate gives the most useful text, so it is tested first. The result
        // stays X509_V_OK when the handshake broke for another reason, and the error queue is then
        // consulted.
        long const verified = SSL_get_verify_result(ssl);
        constexpr std::string_view interrupted = "the handshake process was interrupted";
        std::string text = verified != X509_V_OK ? std::string("certificate verify failed: ") +
                                                       X509_verify_cert_error_string(verified)
                           : ended_without_close(SSL_get_error(ssl, connected)) ? std::string(interrupted)
                                                                                : openssl_text(interrupted);
        ERR_clear_error();
        return std::unexpected(ConnectFailure{Stage::Handshake, std::move(text)});
    }
    return TlsConnection(std::move(state));
}

void TlsConnection::set_deadline(std::chrono::steady_clock::time_point deadline) { m_state->deadline = deadline; }

std::expected<void, TransportFailure> TlsConnection::arm_time_limit() {
    // Without a deadline the time-outs already on the socket are left alone.
    if (!m_state->deadline)
        return {};
    using namespace std::chrono;
    auto left = duration_cast<microseconds>(*m_state->deadline - steady_clock::now());
    // A zero time-out means "wait forever" to the kernel, so an expired deadline must fail here
    // and not be passed on.
    if (left <= microseconds::zero())
        return std::unexpected(TransportFailure{false, "timed out"});
    // The shorter of the two bounds wins. With a limit of 60 s, 90 s left gives 60 s, while 12.5 s
    // left gives 12 seconds and 500000 microseconds.
    left = std::min<microseconds>(left, m_state->limit);
    timeval timeout{static_cast<time_t>(left.count() / 1'000'000), static_cast<suseconds_t>(left.count() % 1'000'000)};
    setsockopt(m_state->fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(m_state->fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return {};
}

// Adds at least one decrypted byte to the buffer or fails. One call may bring part of a line or
// several lines, so callers loop until they have enough. Bytes already buffered survive a failure.
std::expected<void, TransportFailure> TlsConnection::fill() {
    if (auto armed = arm_time_limit(); !armed)
        return armed;
    char chunk[16384];
    // `SSL_get_error` looks at this thread's error queue, so a stale entry would make it misjudge
    // this call.
    ERR_clear_error();
    int const count = SSL_read(m_state->ssl.get(), chunk, sizeof chunk);
    if (count > 0) {
        // Used bytes are dropped only when new ones arrive, which spares a shift of the buffer for
        // each line read. This invalidates any view into the buffer.
        if (m_state->consumed > 0) {
            m_state->buffer.erase(0, m_state->consumed);
            m_state->consumed = 0;
        }
        m_state->buffer.append(chunk, static_cast<size_t>(count));
        return {};
    }
    int const error = SSL_get_error(m_state->ssl.get(), count);
    // A blocking socket only asks to be read again when its time-out expired.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
        return std::unexpected(TransportFailure{false, "timed out"});
    // The forms in which the peer's end of stream shows up: a proper TLS close, a bare end of
    // file, and the missing close message. All are reported as `closed` with no text.
    if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && errno == 0) || ended_without_close(error))
        return std::unexpected(TransportFailure{true, {}});
    if (error == SSL_ERROR_SYSCALL)
        return std::unexpected(TransportFailure{false, errno_text(errno)});
    return std::unexpected(TransportFailure{false, openssl_text("TLS read failed")});
}

std::expected<std::string, TransportFailure> TlsConnection::read_line(size_t max_bytes) {
    // Counted from `consumed`, not from the buffer's start, so it stays right when `fill` drops
    // the used bytes. With 5 bytes pending and no LF, the next search starts at offset 5 of the
    // pending text.
    size_t searched = 0;
    while (true) {
        // Built anew in each round because `fill` may move or shift the buffer.
        std::string_view pending(m_state->buffer);
        pending.remove_prefix(m_state->consumed);
        auto const end = pending.find('\n', searched);
        // The LF counts towards the limit. With max_bytes 5, "abcd" plus LF is returned, while
        // "abcde" plus LF falls through to the failure below, which consumes nothing.
        if (end != std::string_view::npos && end < max_bytes) {
            std::string line(pending.substr(0, end + 1));
            m_state->consumed += end + 1;
            return line;
        }
        if (pending.size() >= max_bytes)
            return std::unexpected(TransportFailure{false, "line too long"});
        searched = pending.size();
        if (auto filled = fill(); !filled)
            return std::unexpected(filled.error());
    }
}

// Takes from the same buffer as `read_line`, so a caller can read a line announcing a size and
// then exactly that many bytes. A count of 0 returns an empty string without touching the socket.
std::expected<std::string, TransportFailure> TlsConnection::read_exact(size_t count) {
    while (m_state->buffer.size() - m_state->consumed < count)
        if (auto filled = fill(); !filled)
            return std::unexpected(filled.error());
    std::string bytes = m_state->buffer.substr(m_state->consumed, count);
    m_state->consumed += count;
    return bytes;
}

// Returns success once the whole text was handed to TLS; empty input sends nothing. After a
// failure, part of the text may already have gone out.
std::expected<void, TransportFailure> TlsConnection::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        if (auto armed = arm_time_limit(); !armed)
            return armed;
        ERR_clear_error();
        int const written = SSL_write(m_state->ssl.get(), bytes.data(), static_cast<int>(bytes.size()));
        if (written <= 0) {
            int const error = SSL_get_error(m_state->ssl.get(), written);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
                return std::unexpected(TransportFailure{false, "timed out"});
            // EPIPE means the peer has gone, so it counts as closed and not as a system failure.
            if (error == SSL_ERROR_SYSCALL)
                return std::unexpected(TransportFailure{errno == 0 || errno == EPIPE, errno_text(errno)});
            if (error == SSL_ERROR_ZERO_RETURN)
                return std::unexpected(TransportFailure{true, {}});
            return std::unexpected(TransportFailure{false, openssl_text("TLS write failed")});
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

void TlsConnection::shutdown() {
    // A moved-from object has no state, and here that is tolerated. The other methods dereference
    // the state directly and need a live connection.
    if (!m_state || m_state->fd < 0)
        return;
    // Called once, this sends the close message without waiting for the peer's answer. The
    // descriptor stays open until the state is destroyed.
    SSL_shutdown(m_state->ssl.get());
    ::shutdown(m_state->fd, SHUT_RDWR);
}

} // namespace varelix::postiva
