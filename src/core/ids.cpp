// UUIDv7 generation and hexadecimal forms.
#include "core/ids.h"

#include "core/time.h"

#include <sodium.h>

#include <mutex>

namespace varelix {

namespace {

// The 74 bits of an id after its time, version and variant, read as one number: the ids of
// one millisecond are ordered by it.
using Tail = unsigned __int128;
constexpr int tail_bits = 74;
constexpr Tail tail_end = Tail{1} << tail_bits;

Uuid compose_v7(uint64_t ms, Tail tail) {
    Uuid id{};
    for (int i = 0; i < 6; ++i)
        id[static_cast<size_t>(i)] = static_cast<uint8_t>(ms >> (8 * (5 - i)));
    auto const rand_a = static_cast<uint16_t>(tail >> 62); // 12 bits
    auto const rand_b = static_cast<uint64_t>(tail) & ((uint64_t{1} << 62) - 1);
    id[6] = static_cast<uint8_t>(0x70 | (rand_a >> 8));
    id[7] = static_cast<uint8_t>(rand_a);
    id[8] = static_cast<uint8_t>(0x80 | (rand_b >> 56));
    for (int i = 9; i < 16; ++i)
        id[static_cast<size_t>(i)] = static_cast<uint8_t>(rand_b >> (8 * (15 - i)));
    return id;
}

// Of an id's sixteen random bytes, ten give a fresh start for a millisecond (its top bit
// clear, so that the steps after it have room) and four the step from the previous id of the
// same millisecond.
struct RandomDraw {
    Tail start;
    uint64_t step;
};

RandomDraw read_draw(uint8_t const* bytes) {
    Tail start = 0;
    for (int i = 0; i < 10; ++i)
        start = (start << 8) | bytes[i];
    start &= (Tail{1} << (tail_bits - 1)) - 1;
    uint64_t step = 0;
    for (int i = 10; i < 14; ++i)
        step = (step << 8) | bytes[i];
    return {start, step + 1};
}

// Rows are ordered by their ids wherever their times tie, so the ids this process draws
// ascend in the order they were drawn, within a millisecond and when the clock steps back.
class Sequence {
public:
    // Ids in ascending order from `draws`, 16 random bytes each, at the time `now`.
    void next(std::span<Uuid> out, uint8_t const* draws, uint64_t now) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < out.size(); ++i) {
            auto const draw = read_draw(draws + 16 * i);
            if (now > last_ms_) {
                last_ms_ = now;
                last_tail_ = draw.start;
            } else {
                last_tail_ += draw.step;
                if (last_tail_ >= tail_end) { // a millisecond used up: the next one starts afresh
                    ++last_ms_;
                    last_tail_ = draw.start;
                }
            }
            out[i] = compose_v7(last_ms_, last_tail_);
        }
    }

private:
    std::mutex mutex_;
    uint64_t last_ms_ = 0;
    Tail last_tail_ = 0;
};

Sequence& sequence() {
    static Sequence instance;
    return instance;
}

} // namespace

Uuid uuid_v7_at(int64_t unix_ms) {
    std::array<uint8_t, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return compose_v7(static_cast<uint64_t>(unix_ms), read_draw(bytes.data()).start);
}

Uuid new_uuid_v7() {
    Uuid id{};
    std::array<uint8_t, 16> draw{};
    randombytes_buf(draw.data(), draw.size());
    sequence().next({&id, 1}, draw.data(), static_cast<uint64_t>(now_ms()));
    return id;
}

std::vector<Uuid> new_uuids_v7(size_t count) {
    std::vector<Uuid> ids(count);
    // One system call for all the random bits: drawn id by id, they cost as much as the rows.
    // The ids themselves are a scratch space for them, each overwritten once read.
    randombytes_buf(ids.data(), ids.size() * sizeof(Uuid));
    sequence().next(ids, ids.data()->data(), static_cast<uint64_t>(now_ms()));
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
