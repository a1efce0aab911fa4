/*
 * Collects the pieces of files in memory and hands back the whole content when the last one
 * arrives. start() opens a write and returns its id; add() must then be called with that id, the
 * same path and an offset equal to the bytes already held. The public methods share one mutex, and
 * the two drop helpers expect it to be held. total_ equals the sum of the held pieces and stays
 * within limit_.
 */
#include "plugins/held_writes.h"

#include <string>

namespace varelix::plugins {

void HeldWrites::drop(std::map<std::string, Write>::iterator write) {
    total_ -= write->second.bytes.size();
    writes_.erase(write);
}

void HeldWrites::drop_abandoned(Clock::time_point now) {
    for (auto write = writes_.begin(); write != writes_.end();) {
        // Taken before drop(), which erases the element and so invalidates its iterator.
        auto next = std::next(write);
        if (now - write->second.touched >= ABANDONED_AFTER)
            drop(write);
        write = next;
    }
}

std::expected<std::string, std::string> HeldWrites::start(std::filesystem::path const& path, std::string bytes,
                                                          Clock::time_point now) {
    std::lock_guard lock(mutex_);
    drop_abandoned(now);
    for (auto write = writes_.begin(); write != writes_.end();) {
        auto next = std::next(write);
        // An earlier write to this path ends here, and its id is then unknown to add(). Its bytes
        // are freed before the limit is tested.
        if (write->second.path == path)
            drop(write);
        write = next;
    }
    if (total_ + bytes.size() > limit_)
        return std::unexpected("the pieces held would pass " + std::to_string(limit_ >> 20) + " MiB");
    // The counter only grows, so an old id cannot name a newer write.
    auto id = "w" + std::to_string(++started_);
    total_ += bytes.size();
    writes_.emplace(id, Write{path, std::move(bytes), now});
    return id;
}

std::expected<std::optional<std::string>, std::string> HeldWrites::add(std::string const& id,
                                                                       std::filesystem::path const& path,
                                                                       uint64_t offset, std::string const& bytes,
                                                                       bool more, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    drop_abandoned(now);
    auto write = writes_.find(id);
    if (write == writes_.end())
        return std::unexpected("this write is not under way: it was finished, refused, abandoned or started again");
    if (write->second.path != path) {
        drop(write);
        return std::unexpected("the piece is not of this write's file");
    }
    // With 100 bytes held, the next offset must be 100; a gap, a repeat or a reordered piece ends
    // the write.
    if (write->second.bytes.size() != offset) {
        drop(write);
        return std::unexpected("the piece does not follow the bytes written so far");
    }
    if (total_ + bytes.size() > limit_) {
        drop(write);
        return std::unexpected("the pieces held would pass " + std::to_string(limit_ >> 20) + " MiB");
    }
    write->second.bytes += bytes;
    write->second.touched = now;
    total_ += bytes.size();
    if (more)
        return std::nullopt;
    std::string whole = std::move(write->second.bytes);
    write->second.bytes.clear();
    // Done by hand because the string has been moved out, and drop() would subtract a size of
    // zero.
    total_ -= whole.size();
    writes_.erase(write);
    return whole;
}

uint64_t HeldWrites::held_bytes() const {
    std::lock_guard lock(mutex_);
    return total_;
}

} // namespace varelix::plugins
