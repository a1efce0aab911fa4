// Paths that are not ordinary files, for the commands that read a path they are given: a
// FIFO nobody writes to (an open that waits for a writer never returns), a socket nobody
// listens on, a folder, the endless character device /dev/zero, and a symbolic link to
// each. Every name but /dev/zero first held an ordinary file, so that a grant made before
// the swap (as a page's grant would be) still names it.
#pragma once

#include "support/temp_dir.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::testing {

struct NonRegularPath {
    std::string what;
    std::filesystem::path path;
};

class NonRegularFiles {
public:
    // Names end with `extension` (".pdf", ".csv"…) for commands that look at it first;
    // `before_swap` is shown each name while it is still an ordinary file.
    explicit NonRegularFiles(std::string_view extension,
                          std::function<void(std::filesystem::path const&)> const& before_swap = {});

    [[nodiscard]] std::vector<NonRegularPath> const& paths() const { return m_paths; }
    [[nodiscard]] std::filesystem::path folder() const { return m_dir.path(); }

private:
    TempDir m_dir;
    std::vector<NonRegularPath> m_paths;
};

// Calls over the table, repeated until at least this many have been answered: more than
// the blocking pool has workers, so that a call that held its worker would starve the next.
inline constexpr int HELD_WORKER_PROBE_CALLS = 72;

// `call_one` over the table, round after round, until HELD_WORKER_PROBE_CALLS calls were made.
template <typename CallOne>
void call_over_non_regular_paths(NonRegularFiles const& files, CallOne const& call_one) {
    int calls = 0;
    while (calls < HELD_WORKER_PROBE_CALLS)
        for (auto const& path : files.paths()) {
            call_one(path);
            ++calls;
        }
}

} // namespace varelix::testing
