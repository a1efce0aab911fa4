/*
 * Turns one optional boolean argument into the payload choice; an argument that cannot be read
 * passes its error on unchanged.
 */
#include "ipc/version_payloads.h"

namespace varelix {

std::expected<VersionPayloads, ArgError> version_payloads_asked(Args const& args, std::string_view key) {
    auto wanted = args.optional_boolean(key);
    if (!wanted)
        return std::unexpected(wanted.error());
    return wanted->value_or(true) ? VersionPayloads::Included : VersionPayloads::Left;
}

} // namespace varelix
