// The harness's event stream: what the back end emits reaches every open GET /events
// stream as one server-sent frame {"event", "payload"}, and only with the token.
#include "harness_server.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include <thread>

using namespace varelix;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Runs a server on a background thread and talks to it over loopback sockets from the test thread.
// SetUp starts the server, open_stream sends the request by hand and waits for the first answer,
// the test then calls emit, and read_through takes the frames off the socket one at a time. The
// reads block, so a frame that does not come leaves the test waiting.
class HarnessEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, so open_stream must ask server->port() for
        // the real one.
        server.emplace(app, io, 0, "jeton");
        thread = std::thread([this] { io.run(); });
    }
    void TearDown() override {
        // The server closes while the loop still runs; stop() then makes run() return even with
        // handlers pending. The join must come before the members are destroyed, as destroying a
        // joinable thread ends the process.
        server->close();
        work.reset();
        io.stop();
        thread.join();
    }

    struct Stream {
        explicit Stream(asio::io_context& io) : socket(io) {}
        tcp::socket socket;
        asio::streambuf buffer;

        std::string read_through(std::string_view delimiter) {
            auto size = asio::read_until(socket, buffer, delimiter);
            // read_until may fetch more than one frame, but returns the size up to and including
            // the delimiter. Consuming just that size leaves the rest in the buffer for the next
            // call.
            std::string text(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + size);
            buffer.consume(size);
            return text;
        }
    };

    // Opens /events; answers the opening comment once the stream is registered, or the
    // status line of the refusal.
    std::string open_stream(Stream& stream, std::string const& credentials) {
        stream.socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->port()));
        // The credentials bring their own line ending; the last empty line closes the request
        // head.
        std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
                              "\r\n" + credentials + "\r\n";
        asio::write(stream.socket, asio::buffer(request));
        std::string head = stream.read_through("\r\n\r\n");
        if (head.find("Content-Type: text/event-stream") == std::string::npos)
            return head.substr(0, head.find("\r\n"));
        return stream.read_through("\n\n");
    }

    App app;
    asio::io_context io;
    // Keeps run() from returning when the loop has nothing to do. Its initialiser uses io, so it
    // must be declared after it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{asio::make_work_guard(io)};
    std::optional<harness::HarnessServer> server;
    std::thread thread;
};

} // namespace

TEST_F(HarnessEvents, EmittedEventsReachEveryOpenStreamAsOneFrame) {
    Stream first(io), second(io);
    EXPECT_EQ(open_stream(first, "Authorization: Bearer jeton\r\n"), ": connected\n\n");
    EXPECT_EQ(open_stream(second, "Cookie: varelix_harness=jeton\r\n"), ": connected\n\n");

    server->emit("foldane:fs:changed", nlohmann::json{{"path", "/home/u/Documents"}});
    server->emit("app://open-files", nullptr);
    server->emit("varelix:quick-capture", std::string("ligne\nsuivante \xff"));

    for (auto* stream : {&first, &second}) {
        EXPECT_EQ(stream->read_through("\n\n"),
                  "data: {\"event\":\"foldane:fs:changed\",\"payload\":{\"path\":\"/home/u/Documents\"}}\n\n");
        EXPECT_EQ(stream->read_through("\n\n"), "data: {\"event\":\"app://open-files\",\"payload\":null}\n\n");
        // A newline stays escaped inside the one data line; invalid UTF-8 is replaced.
        EXPECT_EQ(stream->read_through("\n\n"),
                  "data: {\"event\":\"varelix:quick-capture\",\"payload\":\"ligne\\nsuivante \xEF\xBF\xBD\"}\n\n");
    }
}

TEST_F(HarnessEvents, PayloadKeysKeepTheOrderTheyWereWrittenIn) {
    Stream stream(io);
    EXPECT_EQ(open_stream(stream, "Authorization: Bearer jeton\r\n"), ": connected\n\n");
    // The ordered type is needed here: plain nlohmann::json sorts its keys, which would put
    // reminder_minutes before title.
    nlohmann::ordered_json payload;
    payload["event_id"] = "e1";
    payload["occurrence_starts_at"] = 5;
    payload["title"] = "Réunion";
    payload["reminder_minutes"] = 10;
    server->emit("test:ordered", payload);
    EXPECT_EQ(stream.read_through("\n\n"),
              "data: {\"event\":\"test:ordered\",\"payload\":{\"event_id\":\"e1\",\"occurrence_starts_at\":5,"
              "\"title\":\"Réunion\",\"reminder_minutes\":10}}\n\n");
}

TEST_F(HarnessEvents, AStreamWithoutTheTokenIsRefused) {
    Stream stream(io);
    // The refusal has no event-stream content type, so open_stream returns its status line instead
    // of waiting for a comment.
    EXPECT_EQ(open_stream(stream, "Authorization: Bearer autre\r\n"), "HTTP/1.1 401 Unauthorized");
}
