// Calendar test helpers: UTC times written as text, event inputs with defaults, and
// creation through the real command.
#pragma once

#include "context/granted_files.h"
#include "kalora/utc_time.h"
#include "plugins/fs_scope.h"
#include "support/session_fixture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace varelix::testing {

// "2024-01-15T09:00:00Z" (seconds optional: "2024-01-15T09:00Z") as epoch milliseconds.
inline int64_t utc(std::string_view text) {
    kalora::UtcFields f;
    f.year = std::stoll(std::string(text.substr(0, 4)));
    f.month = std::stoi(std::string(text.substr(5, 2)));
    f.day = std::stoi(std::string(text.substr(8, 2)));
    f.hour = std::stoi(std::string(text.substr(11, 2)));
    f.minute = std::stoi(std::string(text.substr(14, 2)));
    f.second = text.size() >= 19 && text[16] == ':' ? std::stoi(std::string(text.substr(17, 2))) : 0;
    return kalora::epoch_ms_of(f);
}

inline constexpr int64_t minute_ms = 60'000;
inline constexpr int64_t hour_ms = 3'600'000;
inline constexpr int64_t day_ms = 86'400'000;

// A one-hour event on 2024-01-15 at 09:00 UTC titled "Réunion", with `extra` members merged.
inline nlohmann::json event_input(nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json input = {
        {"title", "Réunion"}, {"starts_at", utc("2024-01-15T09:00:00Z")}, {"ends_at", utc("2024-01-15T10:00:00Z")}};
    input.update(extra);
    return input;
}

inline nlohmann::ordered_json create_event(SessionFixture& s, nlohmann::json extra = nlohmann::json::object()) {
    return s.ok("cmd_kalora_create_event", {{"input", event_input(std::move(extra))}});
}

// The pages' file scope of the session, registered as setup does on first use.
inline std::shared_ptr<plugins::FsScope> file_scope(SessionFixture& s) {
    if (auto scope = s.app().states.try_get<plugins::FsScope>())
        return scope;
    auto scope = std::make_shared<plugins::FsScope>(s.data_dir() / plugins::FS_SCOPE_FILE,
                                                    std::vector<std::filesystem::path>{});
    s.app().states.manage<plugins::FsScope>(scope);
    s.app().states.emplace<GrantedFiles>(GrantedFiles{
        [scope](std::filesystem::path const& path) { return scope->check(path).has_value(); }, {}});
    return scope;
}

// `path` granted as a file chosen in the dialog is (cmd_fs_grant), as the page does before
// it imports; the path as text.
inline std::string granted(SessionFixture& s, std::filesystem::path const& given) {
    auto path = std::filesystem::absolute(given);
    if (auto done = file_scope(s)->grant_file(path); !done)
        throw std::runtime_error("grant " + path.string() + ": " + done.error().text());
    return path.string();
}

inline std::filesystem::path kalora_fixture(std::string const& name) {
    char const* root = std::getenv("VARELIX_TEST_ROOT");
    return std::filesystem::path(root ? root : ".") / "tests" / "kalora" / "fixtures" / name;
}

} // namespace varelix::testing
