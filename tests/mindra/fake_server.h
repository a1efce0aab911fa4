// A scripted HTTP/1.1 server on 127.0.0.1 standing in for a model runtime or a cloud
// provider: it records each request and answers the next scripted reply, which can be
// slow, cut short or oversized.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varelix::testing {

struct FakeReply {
    int status = 200;
    std::string body = {};
    std::chrono::milliseconds delay{0};
    bool cut_short = false;       // announces more bytes than it sends, then closes
    std::function<void()> before = {}; // runs when the request has arrived
};

struct SeenRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
};

class FakeServer {
public:
    FakeServer();
    ~FakeServer();
    FakeServer(FakeServer const&) = delete;
    FakeServer& operator=(FakeServer const&) = delete;

    // "http://127.0.0.1:<port>"
    [[nodiscard]] std::string url() const;
    void reply(FakeReply next);
    void reply_json(std::string body, int status = 200) { reply({.status = status, .body = std::move(body)}); }
    [[nodiscard]] std::vector<SeenRequest> requests() const;

private:
    void serve();
    void answer(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::deque<FakeReply> m_replies;
    std::vector<SeenRequest> m_requests;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens.
[[nodiscard]] int closed_port();

} // namespace varelix::testing
