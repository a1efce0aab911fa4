// libcurl easy handle per request: bounded size, timeouts, protocol limits.
#include "plugins/http_fetch.h"

#include <curl/curl.h>

#include <memory>

namespace varelix::plugins {

namespace {

// State shared by http_get and on_data during one transfer. body does not grow past limit, and
// overflow tells our own abort apart from a network failure.
struct Sink {
    std::string body;
    std::size_t limit;
    DownloadProgress const* progress = nullptr;
    CURL* easy = nullptr;
    bool overflow = false;
};

std::optional<std::size_t> announced_length(CURL* easy) {
    curl_off_t length = -1;
    // libcurl reports -1 when the server announced no length.
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return std::nullopt;
    return static_cast<std::size_t>(length);
}

size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t bytes = size * count;
    // Tested before appending: with a limit of 100 and 90 bytes held, a piece of 20 is refused
    // whole. Returning fewer bytes than were offered makes libcurl stop with a write error.
    if (sink->body.size() + bytes > sink->limit) {
        sink->overflow = true;
        return 0; // aborts the transfer
    }
    sink->body.append(data, bytes);
    // The default progress is an empty function, and calling that would throw.
    if (sink->progress && *sink->progress)
        (*sink->progress)(sink->body.size(), announced_length(sink->easy));
    return bytes;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

} // namespace

bool is_allowed_update_url(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    std::string text(url);
    // The copy above supplies the terminating NUL that a string_view may lack. With no flags set,
    // text without a scheme is rejected here.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool allowed = false;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        std::string_view s(scheme), h(host);
        // The host is compared whole, so a longer name that merely begins with "localhost" does
        // not pass. libcurl returns an IPv6 host with its brackets.
        allowed = s == "https" || (s == "http" && (h == "127.0.0.1" || h == "[::1]" || h == "localhost"));
    }
    // Both strings belong to the caller, and curl_free accepts the null left by a failed get.
    curl_free(scheme);
    curl_free(host);
    return allowed;
}

std::expected<std::string, std::string> http_get(std::string const& url, std::size_t max_bytes,
                                                 std::chrono::seconds time_limit, DownloadProgress const& progress) {
    // Runs once, even with several threads calling; a failure is remembered and refuses later
    // requests too.
    static bool const initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return std::unexpected(std::string("libcurl indisponible"));
    if (!is_allowed_update_url(url))
        return std::unexpected("adresse refusée (HTTPS requis) : " + url);
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return std::unexpected(std::string("libcurl indisponible"));
    Sink sink{{}, max_bytes, &progress, easy.get()};
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // The URL test above covers the first address only. This option carries the rule over to
    // redirects, so even a loopback feed can redirect only to HTTPS.
    curl_easy_setopt(easy.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT, 15L);
    // Slow links still finish; a stalled one does not hold the call for ever.
    curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    // Covers the whole transfer, redirects included. libcurl reads 0 as no limit, so time_limit
    // should be at least one second.
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, static_cast<long>(time_limit.count()));
    // Keeps libcurl from using signals for its timeouts, which is needed in a program with several
    // threads.
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, "VARELIX-updater");
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error_text);
    CURLcode code = curl_easy_perform(easy.get());
    // Comes before the code test, because our abort also shows up there, as a less telling write
    // error.
    if (sink.overflow)
        return std::unexpected("réponse trop grande (plus de " + std::to_string(max_bytes) + " octets)");
    if (code != CURLE_OK)
        return std::unexpected(std::string(error_text[0] ? error_text : curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // To libcurl a 404 is a successful transfer, so the status has to be tested separately or an
    // error page would be returned as the body.
    if (status < 200 || status >= 300)
        return std::unexpected("réponse HTTP " + std::to_string(status));
    return std::move(sink.body);
}

} // namespace varelix::plugins
