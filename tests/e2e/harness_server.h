// The test harness's HTTP server on 127.0.0.1: serves the embedded front end, forwards
// POST /invoke/<command> to the real dispatcher and streams the back end's events on
// GET /events. Test tooling, not a product feature; its HTTP shape is a contract that the
// browser tests and outside checks rely on:
//
//   POST /invoke/<command>   body: the JSON arguments (application/octet-stream: raw bytes)
//                            headers: Authorization: Bearer <token>, X-Window-Label (default "main")
//                            200 {"ok": <reply>} or {"err": <error as the page receives it>}
//   GET /events              server-sent events, one `data: {"event":…,"payload":…}` per event
//   GET /?token=<token>      the front end, with the token set as an HttpOnly cookie
//   GET /<asset>             embedded files (the cookie or the bearer token is required)
//
// Every request needs the token (bearer, cookie, or the query on a page load) and a Host of
// 127.0.0.1; a page of another origin is refused.
#pragma once

#include "app/app.h"

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace varelix::harness {

inline constexpr std::string_view TOKEN_COOKIE = "varelix_harness";

class HarnessServer {
public:
    // Listens on 127.0.0.1:`port` (0: any free port) at once; serves once `io` runs. Invoke
    // calls run on the thread that runs `io`, which plays the program's main thread.
    HarnessServer(App& app, boost::asio::io_context& io, std::uint16_t port, std::string token);
    ~HarnessServer();
    HarnessServer(HarnessServer const&) = delete;
    HarnessServer& operator=(HarnessServer const&) = delete;

    [[nodiscard]] std::uint16_t port() const;
    // Any thread: queues the event for every open /events stream.
    void emit(std::string_view event, nlohmann::ordered_json const& payload);
    // Stops accepting and closes the event streams (on the io thread).
    void close();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace varelix::harness
