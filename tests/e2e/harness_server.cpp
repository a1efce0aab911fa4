// The harness's HTTP/1.1 server (Boost.Beast) on one io_context thread: one session per
// connection, one request at a time; an invoke holds its session until the dispatcher's
// answer is posted back to that thread. Event streams are kept in a list touched only on
// the io thread.
#include "harness_server.h"

#include "context/asset_resolver.h"
#include "core/ids.h"
#include "ipc/dispatcher.h"
#include "ipc/shell_texts.h"
#include "logfile/log.h"
#include "opened_files/opened_files_queue.h"
#include "plugins/plugin_router.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <deque>
#include <list>
#include <optional>

namespace varelix::harness {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Log target passed with this server's own messages.
constexpr std::string_view harness_target = "varelix_harness";
// 268,435,456 bytes. It replaces Beast's much smaller default for request bodies in read(); a
// longer body makes the read fail, and the connection is closed without an answer.
constexpr std::size_t BODY_LIMIT = 256 * 1024 * 1024;
constexpr std::string_view INVOKE_PREFIX = "/invoke/";
// Stands in for a second launch of the program: {"arguments": [...], "working_folder": "..."}.
constexpr std::string_view SECOND_LAUNCH_PATH = "/second-launch";
// A request must arrive whole, and a response be taken, within this time; a connection
// left idle between requests is closed after it too, so silent clients cannot hold every
// descriptor the process may open.
constexpr auto CONNECTION_TIMEOUT = std::chrono::seconds(10);
// When accepting fails (typically at the descriptor limit), the next try waits this long
// instead of failing again at once in a loop.
constexpr auto ACCEPT_RETRY_DELAY = std::chrono::milliseconds(200);

// Turns each %XX into one byte, so "a%20b" becomes "a b". An escape that is cut short or has a
// non-hex digit is kept as written: "100%" stays "100%". A '+' is not turned into a space.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_digit_value(text[i + 1]);
            int low = hex_digit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The value of `name` in a query string ("a=1&token=x"), decoded.
std::optional<std::string> query_value(std::string_view query, std::string_view name) {
    // One "name=value" pair per pass, and the first match wins. A name without '=' yields an empty
    // value rather than nullopt, so "token" alone counts as given but empty. Only the value is
    // decoded; the name is compared as sent.
    while (!query.empty()) {
        auto end = query.find('&');
        auto pair = query.substr(0, end);
        auto equals = pair.find('=');
        if (pair.substr(0, equals) == name)
            return percent_decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// Unlike query_value, this returns the value exactly as sent, without percent-decoding, because
// serve_asset writes the token into the cookie unencoded. A part without '=' is skipped.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        auto end = header.find(';');
        auto pair = header.substr(0, end);
        // Browsers separate cookies with "; ", so every pair after the first starts with a space
        // that would spoil the name comparison.
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        auto equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            return std::string(pair.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
        header.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// Makes no copy: the result points into the request's own storage and is valid only as long as
// that request is.
std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

// Compares without stopping at the first differing byte.
bool same_secret(std::string_view given, std::string_view expected) {
    // Unequal lengths are answered at once, which also keeps the loop below within both strings.
    if (given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

} // namespace

// One open GET /events stream.
struct EventStream : std::enable_shared_from_this<EventStream> {
    explicit EventStream(beast::tcp_stream stream) : socket(std::move(stream)) {}

    // The chunk being written stays at the front of the queue until its write completes. A size of
    // 1 after the push therefore means that no write is running and one must be started; with a
    // larger size the completion handler goes on to this chunk. Two overlapping writes would mix
    // their bytes on the socket.
    void send(std::string chunk) {
        queue.push_back(std::move(chunk));
        if (queue.size() == 1)
            write_next();
    }
    void write_next() {
        // The buffer refers to queue.front() without copying it. Chunks pushed meanwhile do not
        // move that element, since a deque keeps references valid on push_back, and the captured
        // self keeps the stream alive until the handler has run.
        asio::async_write(socket, asio::buffer(queue.front()),
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) {
                                  // The stream cannot remove itself from State's list, so it only
                                  // marks itself; the next broadcast drops it.
                                  self->closed = true;
                                  self->queue.clear();
                                  return;
                              }
                              self->queue.pop_front();
                              if (!self->queue.empty())
                                  self->write_next();
                          });
    }

    beast::tcp_stream socket;
    std::deque<std::string> queue;
    // Set once a write has failed and never reset.
    bool closed = false;
};

// Shared by the server object, the sessions and the pending handlers, each holding a shared_ptr,
// so it outlives whichever of them ends first.
struct HarnessServer::State : std::enable_shared_from_this<HarnessServer::State> {
    State(App& app, asio::io_context& io, std::string token)
        : app(app), io(io), acceptor(io), accept_retry(io), token(std::move(token)) {}

    App& app;
    asio::io_context& io;
    tcp::acceptor acceptor;
    asio::steady_timer accept_retry;
    std::string token;
    // The port really bound, filled in by the HarnessServer constructor before the first accept.
    // The Host and Origin checks compare against it.
    std::uint16_t port = 0;
    std::list<std::shared_ptr<EventStream>> streams; // io thread only

    void accept();
    // Streams whose write failed are removed first, so nothing is queued on a dead connection.
    // Each remaining stream gets its own copy of the chunk, because they finish writing at
    // different times.
    void broadcast(std::string chunk) {
        streams.remove_if([](auto const& stream) { return stream->closed; });
        for (auto& stream : streams)
            stream->send(chunk);
    }
};

namespace {

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// Lives through the handlers of its own pending operations: each captures self, and the session is
// destroyed when none is left. The cycle is read, handle, respond, then read again if the
// connection is kept alive.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<HarnessServer::State> state)
        : m_stream(std::move(socket)), m_state(std::move(state)) {}

    void read() {
        // A Beast parser serves a single message, so each request gets a fresh one. m_buffer is
        // kept across requests because it may already hold the first bytes of the next one.
        m_parser.emplace();
        m_parser->body_limit(BODY_LIMIT);
        m_stream.expires_after(CONNECTION_TIMEOUT);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             // Covers a peer that hung up, the timeout and a body over the limit
                             // alike: there is no whole request to answer.
                             if (error) {
                                 self->close();
                                 return;
                             }
                             // The command may take as long as it needs; only the peer is timed.
                             self->m_stream.expires_never();
                             // release() moves the message out of the parser, so handle owns the
                             // request and the next read can replace the parser.
                             self->handle(self->m_parser->release());
                         });
    }

private:
    void close() {
        // The peer may already be gone, in which case shutdown fails; the error is dropped because
        // the socket is closed either way.
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.socket().close(ignored);
    }

    Response text_response(http::status status, std::string_view text) const {
        Response response{status, m_version};
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.set(http::field::cache_control, "no-store");
        response.body() = std::string(text);
        return response;
    }

    // The end of every exchange except an event stream. The next read starts only after the write
    // has completed, so a session never has two responses under way.
    void respond(Response response) {
        response.keep_alive(m_keep_alive);
        // Sets Content-Length from the body, so it must come after the body is filled in. Without
        // it a client on a kept-alive connection could not tell where the response ends.
        response.prepare_payload();
        // async_write keeps only a reference to the message, so the handler holds it on the heap
        // until the write is over.
        auto shared = std::make_shared<Response>(std::move(response));
        m_stream.expires_after(CONNECTION_TIMEOUT);
        http::async_write(m_stream, *shared, [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
            if (error || !self->m_keep_alive) {
                self->close();
                return;
            }
            self->read();
        });
    }

    // A second Host or Origin field could make two readers of the request disagree on it.
    bool host_allowed(Request const& request) const {
        if (request.count(http::field::host) != 1)
            return false;
        auto host = view(request[http::field::host]);
        return host == "127.0.0.1" || host == "127.0.0.1:" + std::to_string(m_state->port);
    }
    // A page of another origin must not drive the back end with the browser's cookie.
    bool origin_allowed(Request const& request) const {
        if (request.count(http::field::origin) > 1)
            return false;
        // A missing Origin is accepted, since clients that are not browsers send none. One that is
        // present must match scheme, address and port, so the "null" of an opaque origin is
        // refused.
        auto origin = request.find(http::field::origin);
        return origin == request.end() || view(origin->value()) == "http://127.0.0.1:" + std::to_string(m_state->port);
    }
    // Any one of the three places is enough, and a wrong token in one does not rule out a right
    // one in another. An absent header reads as empty text and simply does not match.
    bool token_presented(Request const& request, std::optional<std::string> const& query_token) const {
        if (query_token && same_secret(*query_token, m_state->token))
            return true;
        auto authorization = view(request[http::field::authorization]);
        constexpr std::string_view bearer = "Bearer ";
        if (authorization.starts_with(bearer) &&
            same_secret(authorization.substr(bearer.size()), m_state->token))
            return true;
        auto cookie = cookie_value(view(request[http::field::cookie]), TOKEN_COOKIE);
        return cookie && same_secret(*cookie, m_state->token);
    }

    void handle(Request request) {
        // Kept in the session because an invoke is answered after this request has been destroyed,
        // and the response still needs its version and keep-alive choice.
        m_version = request.version();
        m_keep_alive = request.keep_alive();
        // target, path and query are views into request, so they must not be used by anything that
        // runs after handle returns.
        std::string_view target = view(request.target());
        auto question = target.find('?');
        std::string_view path = target.substr(0, question);
        std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);

        if (!host_allowed(request))
            return respond(text_response(http::status::forbidden, "host refusé"));
        if (!origin_allowed(request))
            return respond(text_response(http::status::forbidden, "origine refusée"));
        // The query token counts for GET alone: POST /invoke/x?token=... still needs the header or
        // the cookie.
        auto query_token = request.method() == http::verb::get ? query_value(query, "token") : std::nullopt;
        if (!token_presented(request, query_token))
            return respond(text_response(http::status::unauthorized, "jeton requis"));

        // Routes are matched on the path as sent; only the command name after the prefix is
        // decoded.
        if (request.method() == http::verb::post && path.starts_with(INVOKE_PREFIX))
            return invoke(percent_decode(path.substr(INVOKE_PREFIX.size())), request);
        // Must stand before the general GET branch below, which would look the path up as an
        // embedded file.
        if (request.method() == http::verb::get && path == "/events")
            return open_event_stream();
        if (request.method() == http::verb::post && path == SECOND_LAUNCH_PATH)
            return second_launch(request);
        if (request.method() == http::verb::get)
            return serve_asset(percent_decode(path), query_token.has_value());
        respond(text_response(http::status::method_not_allowed, "méthode refusée"));
    }

    void serve_asset(std::string const& path, bool set_cookie) {
        auto asset = resolve_asset(*m_state->app.context, path);
        if (!asset)
            return respond(text_response(http::status::not_found, "introuvable"));
        Response response{http::status::ok, m_version};
        response.set(http::field::content_type, asset->mime_type);
        response.set(http::field::cache_control, "no-store");
        response.set("X-Content-Type-Options", "nosniff");
        if (asset->content_security_policy)
            response.set("Content-Security-Policy", *asset->content_security_policy);
        // Set when the page address carried a token, so that the page's later requests, which do
        // not repeat the query, pass token_presented by cookie. The value is the server's own
        // token, not the text of the query.
        if (set_cookie)
            response.set(http::field::set_cookie, std::string(TOKEN_COOKIE) + "=" + m_state->token +
                                                      "; Path=/; HttpOnly; SameSite=Strict");
        response.body() = std::move(asset->body);
        respond(std::move(response));
    }

    void invoke(std::string command, Request const& request) {
        // Stays as constructed when the body is empty, so a command without arguments can be
        // called with no body at all. An octet-stream body becomes a binary JSON value, even when
        // it has no bytes.
        CallBody args;
        auto content_type = view(request[http::field::content_type]);
        if (content_type.starts_with("application/octet-stream")) {
            auto const& body = request.body();
            args = CallBody(nlohmann::json::binary(std::vector<std::uint8_t>(body.begin(), body.end())));
        } else if (!request.body().empty()) {
            auto parsed = parse_call_body(request.body());
            if (!parsed)
                return respond(text_response(http::status::bad_request, "corps JSON invalide"));
            args = std::move(*parsed);
        }
        auto label_header = request.find("X-Window-Label");
        std::string label = label_header == request.end() ? std::string("main") : std::string(view(label_header->value()));

        // Taken by value, so the answer can be posted to the session's thread from whichever
        // thread produces it.
        auto executor = m_stream.get_executor();
        // Shell services ("plugin:…") go to their router, as in the program's bridge.
        auto answer = [self = shared_from_this(), executor, command](InvokeOutcome outcome) {
            // The text is built while the inner handler is being created, thus on the thread that
            // calls answer; only the finished string crosses to the io thread. Each call starts a
            // response, so an invoke must be answered exactly once.
            asio::post(executor, [self, text = wire_answer_text(std::move(outcome), command)]() mutable {
                self->answer_invoke(std::move(text));
            });
        };
        if (plugins::is_plugin_command(command))
            plugins::plugin_invoke_local(m_state->app, label, command, std::move(args.payload), answer);
        else
            invoke_handler(m_state->app, label, command, std::move(args), answer);
    }

    // The arguments of a launch while this one runs reach the program's own handler.
    void second_launch(Request const& request) {
        // Parsing without exceptions gives a discarded value on bad JSON, which is not an object
        // and so ends in the 400 below. On an object, operator[] adds a null for a missing key,
        // which then fails its type check.
        auto body = nlohmann::json::parse(request.body(), nullptr, false);
        if (!body.is_object() || !body["arguments"].is_array() || !body["working_folder"].is_string())
            return respond(text_response(http::status::bad_request, "corps JSON invalide"));
        // The whole list is checked before the handler is called, so a request with one bad
        // argument launches nothing.
        std::vector<std::string> arguments;
        for (auto const& argument : body["arguments"]) {
            if (!argument.is_string())
                return respond(text_response(http::status::bad_request, "corps JSON invalide"));
            arguments.push_back(argument.get<std::string>());
        }
        on_second_instance(m_state->app, arguments, body["working_folder"].get<std::string>());
        respond(text_response(http::status::ok, "lancé"));
    }

    // `text`: the answer as wire_answer_text wrote it.
    void answer_invoke(std::string text) {
        Response response{http::status::ok, m_version};
        response.set(http::field::content_type, "application/json");
        response.set(http::field::cache_control, "no-store");
        response.body() = std::move(text);
        respond(std::move(response));
    }

    // The connection becomes a one-way stream; an opening comment tells the client that
    // it is subscribed.
    void open_event_stream() {
        // Takes the socket out of the session. No further read is started, so the session ends
        // once this handler returns, and the stream object alone owns the connection.
        auto stream = std::make_shared<EventStream>(std::move(m_stream));
        // The header is written by hand because the body has no known length; it ends when the
        // connection closes. Sending it before the stream joins the list puts it ahead of any
        // event.
        stream->send("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
                     "Connection: close\r\n\r\n: connected\n\n");
        m_state->streams.push_back(std::move(stream));
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::shared_ptr<HarnessServer::State> m_state;
    unsigned m_version = 11;
    bool m_keep_alive = true;
};

} // namespace

void HarnessServer::State::accept() {
    acceptor.async_accept([self = shared_from_this()](beast::error_code error, tcp::socket socket) {
        // Closing the acceptor ends the loop: the pending accept comes back aborted, or is_open is
        // false if another result was already waiting.
        if (error == asio::error::operation_aborted || !self->acceptor.is_open())
            return;
        if (!error) {
            std::make_shared<Session>(std::move(socket), self)->read();
            self->accept();
            return;
        }
        log::warn(harness_target, "connexion non acceptée : {}", error.message());
        self->accept_retry.expires_after(ACCEPT_RETRY_DELAY);
        // Both checks are needed: if the timer had already fired when close() cancelled it, the
        // wait reports success and only the closed acceptor stops the loop.
        self->accept_retry.async_wait([self](beast::error_code waited) {
            if (!waited && self->acceptor.is_open())
                self->accept();
        });
    });
}

// Opening, binding and listening use the throwing overloads, so a port already taken surfaces as
// an exception from here. accept() is called only once make_shared has returned, because it uses
// shared_from_this.
HarnessServer::HarnessServer(App& app, asio::io_context& io, std::uint16_t port, std::string token)
    : m_state(std::make_shared<State>(app, io, std::move(token))) {
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    m_state->acceptor.open(endpoint.protocol());
    m_state->acceptor.set_option(asio::socket_base::reuse_address(true));
    m_state->acceptor.bind(endpoint);
    m_state->acceptor.listen();
    // Read back after bind, because with port 0 the system picks the number then.
    m_state->port = m_state->acceptor.local_endpoint().port();
    m_state->accept();
}

// Gives up only this object's share of State; a pending accept holds another. Listening is ended
// by close().
HarnessServer::~HarnessServer() = default;

std::uint16_t HarnessServer::port() const { return m_state->port; }

// The payload is turned into text before returning, so the caller's object need not outlive the
// call. Only the finished chunk is posted to the io thread, where the stream list may be touched.
void HarnessServer::emit(std::string_view event, nlohmann::ordered_json const& payload) {
    nlohmann::ordered_json envelope;
    envelope["event"] = std::string(event);
    envelope["payload"] = payload;
    // One line of JSON: no newline can end the data field early.
    std::string chunk = "data: " + to_wire_text(envelope) + "\n\n";
    asio::post(m_state->io, [state = m_state, chunk = std::move(chunk)]() mutable { state->broadcast(std::move(chunk)); });
    log::debug(harness_target, "événement {} diffusé", event);
}

// Closing a stream's socket makes its pending write fail, and that handler still holds its own
// stream, so clearing the list is fine. Sessions are not listed in State, so a request under way
// is not cut off here.
void HarnessServer::close() {
    asio::post(m_state->io, [state = m_state] {
        beast::error_code ignored;
        state->acceptor.close(ignored);
        state->accept_retry.cancel();
        for (auto& stream : state->streams)
            stream->socket.socket().close(ignored);
        state->streams.clear();
    });
}

} // namespace varelix::harness
