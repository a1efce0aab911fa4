// libcurl behind http_exchange.
#include "mindra/http_exchange.h"

#include "core/secret.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <map>
#include <memory>

namespace varelix::mindra {

namespace {

// These deleters let unique_ptr release the libcurl objects on every return path of http_exchange.
struct EasyFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What on_data needs, reached through libcurl's single user pointer. It owns nothing, so all three
// targets must outlive curl_easy_perform.
struct Sink {
    CURL* easy = nullptr;
    HttpRequest const* request = nullptr;
    HttpOutcome* outcome = nullptr;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(sink.easy, CURLINFO_RESPONSE_CODE, &status);
    // The status is known before body bytes arrive, so the right cap applies from the first chunk.
    size_t cap = status >= 200 && status <= 299 ? sink.request->success_cap : sink.request->error_cap;
    // A chunk that would cross the cap is dropped whole: with a cap of 65536, 60000 bytes held and
    // 8000 arriving, 68000 is too much and the body stays at 60000. Reaching the cap exactly is
    // allowed.
    if (sink.outcome->body.size() + length > cap) {
        sink.outcome->too_long = true;
        return 0; // aborts the transfer
    }
    sink.outcome->body.append(data, length);
    return length;
}

TransportFailure failure_of(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return TransportFailure::TimedOut;
    // Failures to find or reach the host or proxy share one class, because the user gets the same
    // "network unavailable" message for each.
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return TransportFailure::Connect;
    default: return TransportFailure::Other;
    }
}

} // namespace

HttpOutcome http_exchange(HttpRequest& request) {
    HttpOutcome outcome;
    std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    if (!easy) {
        outcome.failure = TransportFailure::Other;
        outcome.failure_text = "curl_easy_init failed";
        return outcome;
    }
    std::unique_ptr<curl_slist, ListFree> headers;
    auto add_header = [&](std::string const& line) {
        // curl_slist_append returns the head of the list, so ownership is released for the call
        // and taken back from its result.
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    };
    if (request.post)
        add_header("Content-Type: application/json");
    // An empty value removes the Expect header that libcurl may add to larger posts, and with it
    // the wait for a 100 Continue.
    add_header("Expect:");
    for (auto& line : request.headers) {
        add_header(line);
        // libcurl's list holds its own copy of the line, so the caller's can be wiped before the
        // transfer starts.
        wipe_string(line);
    }
    // Sending the same request again therefore requires filling in its headers anew.
    request.headers.clear();

    char error_text[CURL_ERROR_SIZE] = {};
    Sink sink{easy.get(), &request, &outcome};
    auto* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as an ordinary 3xx status. Following it could carry custom headers
    // such as x-api-key to another host.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit.count()));
    // Keeps libcurl from using signals for time-outs, which is not suitable when exchanges run on
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "VARELIX");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_text);
    if (request.ignore_proxy)
        curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    if (request.post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // libcurl does not copy this buffer, so `request.body` must stay untouched until the
        // transfer ends. The explicit size lets it contain null bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    auto code = curl_easy_perform(e);
    // Read even after a failure: a time-out in mid-body can leave status 200, so sent() and
    // success() hold while complete() does not.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &outcome.status);
    // Stopping at the cap makes libcurl report a write error; that is our own doing, so `failure`
    // stays None and `too_long` alone tells the story.
    if (code != CURLE_OK && !(outcome.too_long && code == CURLE_WRITE_ERROR)) {
        outcome.failure = failure_of(code);
        // libcurl may leave the buffer empty, in which case its general text for the code is used.
        outcome.failure_text = error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code);
    }
    return outcome;
}

std::string status_line(long status) {
    static const std::map<long, char const*> reasons = {
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {204, "No Content"},
        {301, "Moved Permanently"}, {302, "Found"}, {304, "Not Modified"}, {307, "Temporary Redirect"},
        {308, "Permanent Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"},
        {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"}, {413, "Payload Too Large"},
        {415, "Unsupported Media Type"}, {418, "I'm a teapot"}, {422, "Unprocessable Entity"},
        {429, "Too Many Requests"}, {500, "Internal Server Error"}, {501, "Not Implemented"},
        {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
    };
    auto found = reasons.find(status);
    return fmt::format("{} {}", status, found != reasons.end() ? found->second : "<unknown status code>");
}

std::string first_characters(std::string const& text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so a cut falls only
        // on a character start. For "été" and a count of 2, the third start is at byte 3 and "ét"
        // is returned.
        if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80)
            continue;
        if (seen++ == count)
            return text.substr(0, i);
    }
    return text;
}

} // namespace varelix::mindra
