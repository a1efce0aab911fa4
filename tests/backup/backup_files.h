// Backup files made by hand for the reader's tests: a well-formed header around any
// payload, and the raw bytes of a file on disk.
#pragma once

#include "backup/backup_format.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace varelix::testing {

inline backup::BackupHeader sample_header() {
    backup::BackupHeader header;
    header.created_at = 1'767'225'600'000;
    header.tenant_id = std::string(32, 'a');
    Envelope envelope;
    envelope.id = "e1";
    envelope.type = "password";
    envelope.role = "primary";
    envelope.kdf.salt = std::string(64, '0');
    envelope.aead.nonce = std::string(48, '0');
    envelope.ciphertext = std::string(96, '0');
    header.key_envelopes.envelopes.push_back(envelope);
    header.payload.nonce = std::string(48, '1');
    header.payload.size = 3;
    return header;
}

// Magic, the header's length (little-endian) and the header, then `tail`.
inline std::string backup_bytes(std::string const& header_text, std::string const& tail) {
    std::string out(backup::BACKUP_MAGIC);
    auto length = static_cast<uint32_t>(header_text.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    return out + header_text + tail;
}

inline std::string read_bytes(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_bytes(std::filesystem::path const& path, std::string const& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace varelix::testing
