// remove_with_retry: five attempts, a debug record for each retry, one warning at the end.
#include "storage/remove_with_retry.h"

#include "logfile/log.h"

#include <system_error>
#include <thread>

namespace varelix {

namespace {

std::error_code remove_once(std::filesystem::path const& path, EntryKind kind) {
    std::error_code ec;
    // remove_all looks at the link itself, so a link to a folder elsewhere goes alone.
    if (kind == EntryKind::Folder)
        std::filesystem::remove_all(path, ec);
    else
        std::filesystem::remove(path, ec);
    return ec;
}

} // namespace

void remove_with_retry(std::filesystem::path const& path, EntryKind kind) {
    for (int attempt = 1;; ++attempt) {
        auto ec = remove_once(path, kind);
        if (!ec)
            return;
        if (attempt >= REMOVE_ATTEMPTS) {
            log::warn(log::storage_target, "Échec suppression ancien {} après {} tentatives (résidu) : {}",
                      path.string(), REMOVE_ATTEMPTS, ec.message());
            return;
        }
        log::debug(log::storage_target, "remove {} tentative {}/{} : {} — retry dans {}ms", path.string(), attempt,
                   REMOVE_ATTEMPTS, ec.message(), REMOVE_PAUSE_MS);
        std::this_thread::sleep_for(std::chrono::milliseconds(REMOVE_PAUSE_MS));
    }
}

} // namespace varelix
