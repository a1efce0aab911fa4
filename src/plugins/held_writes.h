// The files a page writes in pieces, held here until their last piece so that the file is
// written in one step. Each write has its own id, given with its first piece: two writes to
// one path at once can never be joined into one file, and the one started last wins (the
// other is refused at its next piece). A write untouched for `ABANDONED_AFTER` (its page was
// reloaded or closed mid-way) is dropped, so its bytes do not count against the bound forever.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace varelix::plugins {

class HeldWrites {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto ABANDONED_AFTER = std::chrono::minutes(2);

    explicit HeldWrites(uint64_t limit) : limit_(limit) {}

    // Starts a write of `path` with its first piece; answers the write's id.
    [[nodiscard]] std::expected<std::string, std::string> start(std::filesystem::path const& path, std::string bytes,
                                                                Clock::time_point now);

    // Adds the piece at `offset` to write `id`; answers the whole file at the last piece
    // (`more` false), nothing before. A piece refused drops its write.
    [[nodiscard]] std::expected<std::optional<std::string>, std::string>
    add(std::string const& id, std::filesystem::path const& path, uint64_t offset, std::string const& bytes, bool more,
        Clock::time_point now);

    [[nodiscard]] uint64_t held_bytes() const;

private:
    struct Write {
        std::filesystem::path path;
        std::string bytes;
        Clock::time_point touched;
    };

    void drop_abandoned(Clock::time_point now);
    void drop(std::map<std::string, Write>::iterator write);

    mutable std::mutex mutex_;
    std::map<std::string, Write> writes_;
    uint64_t total_ = 0;
    uint64_t started_ = 0;
    uint64_t limit_;
};

} // namespace varelix::plugins
