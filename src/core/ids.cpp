// UUIDv7 generation and hexadecimal forms.
#include "core/ids.h"

#include "core/time.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace varelix {

namespace {

// Random bits in, a version 7 id of that millisecond out.
void stamp_v7(Uuid& id, int64_t unix_ms) {
    uint64_t ms = static_cast<uint64_t>(unix_ms);
    for (int i = 0; i < 6; ++i)
        id[static_cast<size_t>(i)] = static_cast<uint8_t>(ms >> (8 * (5 - i)));
    id[6] = static_cast<uint8_t>(0x70 | (id[6] & 0x0f));
    id[8] = static_cast<uint8_t>(0x80 | (id[8] & 0x3f));
}

} // namespace

Uuid uuid_v7_at(int64_t unix_ms) {
    Uuid id{};
    randombytes_buf(id.data(), id.size());
    stamp_v7(id, unix_ms);
    return id;
}

Uuid new_uuid_v7() { return uuid_v7_at(now_ms()); }

std::vector<Uuid> new_uuids_v7(size_t count) {
    std::vector<Uuid> ids(count);
    // One system call for all the random bits: drawn id by id, they cost as much as the rows.
    randombytes_buf(ids.data(), ids.size() * sizeof(Uuid));
    auto const now = now_ms();
    for (auto& id : ids)
        stamp_v7(id, now);
    // Byte order, compared as two big-endian words: the ids share their first six bytes (the
    // time), which a byte-by-byte comparison walks through on every step of the sort.
    std::ranges::sort(ids, [](Uuid const& a, Uuid const& b) {
        auto const word = [](Uuid const& id, size_t at) {
            uint64_t value = 0;
            std::memcpy(&value, id.data() + at, sizeof value);
            return __builtin_bswap64(value);
        };
        auto const a_high = word(a, 0);
        auto const b_high = word(b, 0);
        return a_high != b_high ? a_high < b_high : word(a, 8) < word(b, 8);
    });
    return ids;
}

Uuid new_uuid_v4() {
    Uuid id{};
    randombytes_buf(id.data(), id.size());
    id[6] = static_cast<uint8_t>(0x40 | (id[6] & 0x0f));
    id[8] = static_cast<uint8_t>(0x80 | (id[8] & 0x3f));
    return id;
}

std::string new_id() { return to_hex(new_uuid_v7()); }

std::string to_hex(std::span<uint8_t const> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> from_hex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hex_digit_value(text[i]);
        int low = hex_digit_value(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::optional<Uuid> uuid_from_hex(std::string_view text) {
    if (text.size() != 32)
        return std::nullopt;
    auto bytes = from_hex(text);
    if (!bytes)
        return std::nullopt;
    Uuid id{};
    for (size_t i = 0; i < 16; ++i)
        id[i] = static_cast<uint8_t>((*bytes)[i]);
    return id;
}

std::string hyphenated(Uuid const& id) {
    std::string h = to_hex(id);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

} // namespace varelix
