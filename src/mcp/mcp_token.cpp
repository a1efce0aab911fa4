// The local server's bearer token: drawn from getentropy and compared without a timing leak.
#include "mcp/mcp_token.h"

#include "core/ids.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace varelix {

std::expected<std::string, AppError> generate_mcp_token() {
    std::array<uint8_t, 32> bytes{};
    if (getentropy(bytes.data(), bytes.size()) != 0)
        return std::unexpected(AppError::crypto(std::string("aléa indisponible : ") + std::strerror(errno)));
    return to_hex(bytes);
}

bool mcp_token_matches(std::string_view offered, std::string_view token) {
    if (offered.size() != token.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(offered[i] ^ token[i]);
    return difference == 0;
}

} // namespace varelix
