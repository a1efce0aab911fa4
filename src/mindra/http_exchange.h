// One HTTP exchange of the assistant over libcurl: a total time limit, no redirects, a
// byte cap on the reply chosen by its status, and the transport failures sorted into the
// classes the messages need (time-out, connection, other).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace varelix::mindra {

struct HttpRequest {
    std::string url = {};
    bool post = true;               // false: GET without a body
    std::string body = {};          // sent as application/json
    std::vector<std::string> headers = {}; // "name: value"; wiped after the exchange
    std::chrono::milliseconds time_limit{300'000};
    bool ignore_proxy = false;
    size_t success_cap = 4'194'304; // for a status 200-299
    size_t error_cap = 65'536;      // for any other status
};

enum class TransportFailure { None, TimedOut, Connect, Other };

struct HttpOutcome {
    long status = 0;                 // 0 when no reply arrived
    std::string body;                // the bytes read (never more than the cap)
    bool too_long = false;           // the body went over its cap
    TransportFailure failure = TransportFailure::None;
    std::string failure_text;        // the transport's description

    [[nodiscard]] bool sent() const { return status != 0; }
    [[nodiscard]] bool success() const { return status >= 200 && status <= 299; }
    // The whole body was read within its cap.
    [[nodiscard]] bool complete() const { return !too_long && failure == TransportFailure::None; }
};

// Never throws. `request.headers` is wiped (it may hold a key).
[[nodiscard]] HttpOutcome http_exchange(HttpRequest& request);

// "500 Internal Server Error", or "<n> <unknown status code>".
[[nodiscard]] std::string status_line(long status);

// The first `count` Unicode scalar values of a text (invalid bytes already replaced).
[[nodiscard]] std::string first_characters(std::string const& text, size_t count);

} // namespace varelix::mindra
