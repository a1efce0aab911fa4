// One HTTP GET through libcurl for the updater: the manifest and the package. Plain HTTP is
// accepted only towards the loopback address (tests serve their feed there); everywhere
// else, and after any redirect, only HTTPS with the system's certificate check.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::plugins {

// Told the bytes received so far and the announced length, when the server gave one.
using DownloadProgress = std::function<void(std::size_t received, std::optional<std::size_t> total)>;

// The whole body of a 2xx answer, at most `max_bytes`, received within `time_limit` in all
// (a server that keeps sending a trickle is cut off there); an error text otherwise.
[[nodiscard]] std::expected<std::string, std::string> http_get(std::string const& url, std::size_t max_bytes,
                                                               std::chrono::seconds time_limit,
                                                               DownloadProgress const& progress = {});

// https://…, or http:// to 127.0.0.1, [::1] or localhost.
[[nodiscard]] bool is_allowed_update_url(std::string_view url);

} // namespace varelix::plugins
