// The secure random source of the account layer.
#include "auth/random_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace varelix {

// Fills the buffer front to back in consecutive requests, so 600 bytes take pieces of 256, 256 and
// 88; an empty span succeeds without asking the system for anything.
std::expected<void, AuthError> fill_random(std::span<uint8_t> out) {
    constexpr size_t max_request = 256;
    for (size_t done = 0; done < out.size();) {
        size_t piece = std::min(max_request, out.size() - done);
        if (::getentropy(out.data() + done, piece) != 0)
            return std::unexpected(AuthError::rng(std::strerror(errno)));
        done += piece;
    }
    return {};
}

} // namespace varelix
