// The strict reading of stored JSON records (version payloads, the template registry):
// exactly one value, no key given twice in an object, and typed members whose reasons
// name the record and the key. Members a record does not name are left unread.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace varelix::tabrio {

// A walk of a JSON text that builds nothing, so a deep or large document costs no memory
// beyond the parser's own stack of open containers. Every event is accepted; the first
// syntax fault is kept as the library's description without its tag ("parse error at
// line 1, column 6: …").
class JsonWalk : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string fault;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, string_t const&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, std::string const&, nlohmann::json::exception const& error) override;
};

// Walks `text` with a parser several times faster than the library's, for the large
// stored records (a version payload of a hundred thousand cells). The walk meets the events
// the library would give, in the same order, save that an integer not below zero comes as
// `number_unsigned` (-0 among them) and a number with a fraction or an exponent without its
// text. False, with no event given, when that parser refuses the text: the caller then walks
// it with the library, whose reason is the one to give.
[[nodiscard]] bool walk_fast(std::string_view text, JsonWalk& walk);

// The keys met so far in one open object, to refuse a key given twice. A list reused from
// one object to the next (a version payload holds a hundred thousand small records); an
// object with many keys moves them to a hash set.
class ObjectKeys {
public:
    void clear() {
        m_listed.clear();
        m_many.clear();
    }
    // False when the key is already there.
    bool insert(std::string const& key);

private:
    static constexpr size_t listed_at_most = 32;
    std::vector<std::string> m_listed;
    std::unordered_set<std::string> m_many;
};

// "duplicate field `{}`", the reason given for a key met twice in one object.
[[nodiscard]] std::string repeated_key_reason(std::string_view key);

// One JSON value with nothing but white space around it, no duplicated key; else the
// reader's description of the first fault.
[[nodiscard]] std::expected<nlohmann::json, std::string> parse_strict_json(std::string_view text);

// One JSON object read member by member. Absent and null are the same for the optional
// readers; a required member must be present and of its type.
class StrictRecord {
public:
    [[nodiscard]] static std::expected<StrictRecord, std::string> open(nlohmann::json const& value,
                                                                       std::string_view record_name);

    [[nodiscard]] std::expected<std::string, std::string> text(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<std::string>, std::string> optional_text(std::string_view key) const;
    // A JSON integer within the signed 64-bit range: 1.0, 1e3 and larger integers are refused.
    [[nodiscard]] std::expected<int64_t, std::string> int64(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<int64_t>, std::string> optional_int64(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<bool>, std::string> optional_bool(std::string_view key) const;
    [[nodiscard]] std::expected<std::vector<nlohmann::json const*>, std::string> list(std::string_view key) const;
    [[nodiscard]] std::expected<std::optional<std::vector<nlohmann::json const*>>, std::string> optional_list(
        std::string_view key) const;

private:
    StrictRecord(nlohmann::json const& value, std::string_view record_name)
        : m_value(&value), m_record_name(record_name) {}
    [[nodiscard]] nlohmann::json const* present(std::string_view key) const;
    [[nodiscard]] std::string missing(std::string_view key) const;
    [[nodiscard]] std::string wrong_type(std::string_view key, std::string_view expected) const;

    nlohmann::json const* m_value;
    std::string m_record_name;
};

// Every element of `items` read by `read`; the first failure fails the list.
template <typename T, typename Read>
[[nodiscard]] std::expected<std::vector<T>, std::string> read_each(std::vector<nlohmann::json const*> const& items,
                                                                   Read read) {
    std::vector<T> out;
    out.reserve(items.size());
    for (auto const* item : items) {
        auto one = read(*item);
        if (!one)
            return std::unexpected(std::move(one.error()));
        out.push_back(std::move(*one));
    }
    return out;
}

} // namespace varelix::tabrio
