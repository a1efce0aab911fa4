// Reader and writer of the key files' JSON.
#include "auth/key_file_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <vector>

namespace varelix {

namespace {

// A second occurrence of a key is renamed with this prefix so that the record reader can
// see it (nlohmann would otherwise keep only one of them).
constexpr std::string_view duplicate_marker{"\0dup\0", 5};

// Wording for error messages. Numbers and booleans are quoted with their value, while a string is
// named by its type alone, so its content stays out of the message.
std::string type_description(KeyFileJson const& value) {
    switch (value.type()) {
    case KeyFileJson::value_t::null: return "null";
    case KeyFileJson::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case KeyFileJson::value_t::string: return "string";
    case KeyFileJson::value_t::number_integer: return fmt::format("integer `{}`", value.get<int64_t>());
    case KeyFileJson::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<uint64_t>());
    case KeyFileJson::value_t::number_float: return fmt::format("floating point `{}`", value.get<double>());
    case KeyFileJson::value_t::object: return "map";
    case KeyFileJson::value_t::array: return "sequence";
    case KeyFileJson::value_t::binary: return "bytes";
    case KeyFileJson::value_t::discarded: return "nothing";
    }
    return "value";
}

} // namespace

namespace {

// Builds the document like nlohmann's own parser, except that a key met twice in one
// object is kept under a marked name instead of overwriting the first value.
class DuplicateAwareBuilder final : public nlohmann::json_sax<KeyFileJson> {
public:
    KeyFileJson root;
    // Filled by parse_error alone. It stays empty when the parser throws instead, and
    // parse_key_file_json handles that path separately.
    std::string error;

    // Handlers return true to keep the parser going; only parse_error stops it.
    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, string_t const&) override { return put(value); }
    bool string(string_t& value) override { return put(value); }
    bool binary(binary_t& value) override { return put(KeyFileJson::binary(value)); }
    bool start_object(std::size_t) override { return open(KeyFileJson::object()); }
    bool key(string_t& value) override {
        auto& seen = m_stack.back().keys;
        // insert().second is false when this object has already had the key. For
        // {"id":"a","id":"b"} the object ends up with "id" holding "a" and the marked name holding
        // "b", which check() then looks for.
        m_key = seen.insert(value).second ? value : std::string(duplicate_marker) + value;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(KeyFileJson::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& ex) override {
        error = ex.what();
        return false;
    }

private:
    // One open object or array. The pointer leads into the tree under root and stays valid because
    // a parent receives no new element until its open child has been closed. The key set belongs
    // to this frame, so the same key in two sibling objects is not a duplicate.
    struct Frame {
        KeyFileJson* value;
        std::set<std::string> keys;
    };
    std::vector<Frame> m_stack;
    std::string m_key;

    // Attaches a value to the innermost open container, or makes it the root when none is open,
    // and returns its address inside the tree so that open() can keep filling it.
    KeyFileJson* place(KeyFileJson value) {
        if (m_stack.empty()) {
            root = std::move(value);
            return &root;
        }
        auto& parent = *m_stack.back().value;
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // m_key is used up here, before a nested object can overwrite it with its own keys.
        auto& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }
    bool put(KeyFileJson value) {
        place(std::move(value));
        return true;
    }
    bool open(KeyFileJson value) {
        // place() runs before the push, so the new container is attached to its parent and only
        // then becomes the innermost one.
        m_stack.push_back({place(std::move(value)), {}});
        return true;
    }
    bool close() {
        m_stack.pop_back();
        return true;
    }
};

} // namespace

std::expected<KeyFileJson, std::string> parse_key_file_json(std::string_view text) {
    DuplicateAwareBuilder builder;
    try {
        // sax_parse is strict by default: anything but white space after the value also ends in
        // parse_error.
        if (!KeyFileJson::sax_parse(text.begin(), text.end(), &builder))
            return std::unexpected(builder.error.empty() ? std::string("invalid JSON") : builder.error);
    } catch (KeyFileJson::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
    // The explicit move is needed because a member of a local is not moved implicitly; without it
    // the whole tree would be copied.
    return std::move(builder.root);
}

// Keeps a reference to the value and views of the names, so the parsed document and the strings
// behind the views must outlive the reader.
KeyRecordReader::KeyRecordReader(KeyFileJson const& value, std::string_view record,
                                 std::initializer_list<std::string_view> fields, std::string_view optional_field)
    : m_value(value), m_record(record), m_fields(fields), m_optional(optional_field) {}

std::expected<void, std::string> KeyRecordReader::check() const {
    if (m_value.is_array()) {
        // The array form has no names to tell which value is absent, so it must carry every
        // declared field, the optional one included.
        if (m_value.size() != m_fields.size())
            return std::unexpected(fmt::format("invalid length {}, expected struct {} with {} elements", m_value.size(),
                                               m_record, m_fields.size()));
        return {};
    }
    if (!m_value.is_object())
        return std::unexpected(fmt::format("invalid type: {}, expected struct {}", type_description(m_value), m_record));
    // Faults are reported in declared order, a duplicate before an absence. Keys outside m_fields
    // are not looked at, even when repeated.
    for (auto name : m_fields) {
        if (m_value.contains(std::string(duplicate_marker) + std::string(name)))
            return std::unexpected(fmt::format("duplicate field `{}`", name));
        if (name != m_optional && !m_value.contains(std::string(name)))
            return std::unexpected(fmt::format("missing field `{}`", name));
    }
    return {};
}

// Runs check() on each call, so asking for one field can return a fault found in another. The
// pointer leads into the caller's document. `name` must be a declared field, since in the array
// form its rank is the index: the third declared name reads element 2.
std::expected<KeyFileJson const*, std::string> KeyRecordReader::field(std::string_view name) const {
    auto checked = check();
    if (!checked)
        return std::unexpected(checked.error());
    if (m_value.is_array()) {
        auto position = std::find(m_fields.begin(), m_fields.end(), name) - m_fields.begin();
        return &m_value.at(static_cast<size_t>(position));
    }
    auto it = m_value.find(std::string(name));
    if (it == m_value.end())
        return nullptr;
    return &*it;
}

std::expected<uint32_t, std::string> KeyRecordReader::u32(std::string_view name) const {
    auto value = field(name);
    if (!value)
        return std::unexpected(value.error());
    // For a field that must be present: field() gives nullptr for an absent optional one, so
    // callers test that with field() first.
    auto const& v = **value;
    // 4294967295 is accepted; 4294967296 fails the bound and is reported below as an invalid
    // value, not an invalid type.
    if (v.is_number_unsigned() && v.get<uint64_t>() <= UINT32_MAX)
        return static_cast<uint32_t>(v.get<uint64_t>());
    // is_number_integer() is also true for unsigned values, hence the exclusion. This branch takes
    // non-negative numbers stored as signed; -1 falls through to the invalid value error.
    if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= UINT32_MAX)
        return static_cast<uint32_t>(v.get<int64_t>());
    if (v.is_number_integer())
        return std::unexpected(fmt::format("invalid value: {} for `{}`, expected u32", type_description(v), name));
    return std::unexpected(fmt::format("invalid type: {} for `{}`, expected u32", type_description(v), name));
}

// Has the same precondition as u32(): an optional field must be known to be present.
std::expected<std::string, std::string> KeyRecordReader::text(std::string_view name) const {
    auto value = field(name);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_string())
        return std::unexpected(
            fmt::format("invalid type: {} for `{}`, expected a string", type_description(**value), name));
    return (*value)->get<std::string>();
}

std::expected<std::string, std::string> pretty_key_file_json(KeyFileJson const& value) {
    try {
        // dump() throws on a string that is not UTF-8; the catch turns that into the error result.
        return value.dump(2);
    } catch (KeyFileJson::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

} // namespace varelix
