// Strict JSON records (see strict_json.h).
#include "tabrio/strict_json.h"

#include <fmt/format.h>
#include <simdjson.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace varelix::tabrio {

bool JsonWalk::parse_error(std::size_t, std::string const&, nlohmann::json::exception const& error) {
    std::string_view what = error.what();
    auto tag_end = what.find("] ");
    fault = tag_end == std::string_view::npos ? what : what.substr(tag_end + 2);
    return false;
}

namespace {

// A first pass over the text that only watches object keys: the DOM parser keeps the last
// of two equal keys silently, and its callback form costs quadratic time on long arrays.
class RepeatedKeyFinder : public JsonWalk {
public:
    std::optional<std::string> repeated;

    // Sibling objects at one depth share a slot, so it is emptied on entry: in [{"a":1},{"a":2}]
    // both objects use slot 0 and the second "a" is no repeat. A slot is added only when the
    // nesting goes deeper than before.
    bool start_object(std::size_t) override {
        if (m_depth == m_open_objects.size())
            m_open_objects.emplace_back();
        m_open_objects[m_depth++].clear();
        return true;
    }
    // Keys come only between start_object and end_object, so m_depth is at least 1 and m_depth - 1
    // is the innermost open object.
    bool key(string_t& key) override {
        if (!m_open_objects[m_depth - 1].insert(key)) {
            repeated = key;
            return false;
        }
        return true;
    }
    bool end_object() override {
        --m_depth;
        return true;
    }

private:
    // Indexed by depth and never shrunk; only the first m_depth entries belong to open objects.
    std::vector<ObjectKeys> m_open_objects;
    size_t m_depth = 0;
};

// Gives the events of one parsed value and of all it holds; false once the walk asked to stop.
bool give_events(simdjson::dom::element value, JsonWalk& walk) {
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::NULL_VALUE: return walk.null();
    case element_type::BOOL: return walk.boolean(value.get_bool().value_unsafe());
    // The parser gives each integer that fits the signed range as INT64, while the library reports
    // those not below zero as unsigned: 5 goes to number_unsigned, -5 to number_integer.
    case element_type::INT64: {
        int64_t const number = value.get_int64().value_unsafe();
        return number < 0 ? walk.number_integer(number) : walk.number_unsigned(static_cast<uint64_t>(number));
    }
    case element_type::UINT64: return walk.number_unsigned(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
        std::string no_text;
        return walk.number_float(value.get_double().value_unsafe(), no_text);
    }
    case element_type::STRING: {
        std::string text(value.get_string().value_unsafe());
        return walk.string(text);
    }
    case element_type::ARRAY: {
        if (!walk.start_array(static_cast<std::size_t>(-1)))
            return false;
        simdjson::dom::array const items = value.get_array().value_unsafe();
        for (auto item : items)
            if (!give_events(item, walk))
                return false;
        return walk.end_array();
    }
    case element_type::OBJECT: {
        if (!walk.start_object(static_cast<std::size_t>(-1)))
            return false;
        simdjson::dom::object const members = value.get_object().value_unsafe();
        for (auto member : members) {
            // Copied because the walk takes a mutable std::string, while the parser gives a view
            // of its own buffer.
            std::string key(member.key);
            if (!walk.key(key) || !give_events(member.value, walk))
                return false;
        }
        return walk.end_object();
    }
    }
    return false;
}

} // namespace

// The whole text is parsed before the first event goes out, so a refusal leaves the walk
// untouched. True means only that the text parsed: a walk that stopped itself early also gets true
// and must hold its own finding.
bool walk_fast(std::string_view text, JsonWalk& walk) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // The parser reads past the end of its input; the true flag lets it copy the text into a
    // padded buffer when needed, so the caller's view needs no spare bytes.
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS)
        return false;
    give_events(root, walk);
    return true;
}

// Up to 32 keys are compared one by one in the list. The 33rd distinct key moves them all into the
// set, and from then on a non-empty m_many sends each insert straight there until clear().
bool ObjectKeys::insert(std::string const& key) {
    if (!m_many.empty())
        return m_many.insert(key).second;
    if (std::ranges::find(m_listed, key) != m_listed.end())
        return false;
    if (m_listed.size() < listed_at_most) {
        m_listed.push_back(key);
        return true;
    }
    m_many.insert(m_listed.begin(), m_listed.end());
    m_listed.clear();
    return m_many.insert(key).second;
}

std::string repeated_key_reason(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::expected<nlohmann::json, std::string> parse_strict_json(std::string_view text) {
    RepeatedKeyFinder finder;
    // The walk stops at whichever comes first in the text, a syntax fault or a repeated key, so at
    // most one of the two is set afterwards.
    nlohmann::json::sax_parse(text.begin(), text.end(), &finder);
    if (!finder.fault.empty())
        return std::unexpected(finder.fault);
    if (finder.repeated)
        return std::unexpected(repeated_key_reason(*finder.repeated));
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (nlohmann::json::exception const& error) {
        return std::unexpected(std::string(error.what()));
    }
}

// The record keeps a pointer to the value and copies only the name, so the value must outlive the
// record and the element pointers its list readers give out.
std::expected<StrictRecord, std::string> StrictRecord::open(nlohmann::json const& value, std::string_view record_name) {
    if (!value.is_object())
        return std::unexpected(fmt::format("invalid type: {}, expected struct {}", value.type_name(), record_name));
    return StrictRecord(value, record_name);
}

nlohmann::json const* StrictRecord::present(std::string_view key) const {
    auto found = m_value->find(key);
    if (found == m_value->end() || found->is_null())
        return nullptr;
    return &*found;
}

std::string StrictRecord::missing(std::string_view key) const {
    return fmt::format("missing field `{}` in {}", key, m_record_name);
}

// Only for a key that present() has found: at() throws on an absent one.
std::string StrictRecord::wrong_type(std::string_view key, std::string_view expected) const {
    return fmt::format("invalid type for `{}` in {}: {}, expected {}", key, m_record_name,
                       m_value->at(std::string(key)).type_name(), expected);
}

// An error means a wrong type, an empty optional an absent or null member. An empty string counts
// as a value.
std::expected<std::optional<std::string>, std::string> StrictRecord::optional_text(std::string_view key) const {
    auto const* found = present(key);
    if (!found)
        return std::optional<std::string>{};
    if (!found->is_string())
        return std::unexpected(wrong_type(key, "a string"));
    return std::optional<std::string>(found->get<std::string>());
}

std::expected<std::string, std::string> StrictRecord::text(std::string_view key) const {
    auto found = optional_text(key);
    if (!found)
        return std::unexpected(std::move(found.error()));
    if (!*found)
        return std::unexpected(missing(key));
    return std::move(**found);
}

std::expected<std::optional<int64_t>, std::string> StrictRecord::optional_int64(std::string_view key) const {
    auto const* found = present(key);
    if (!found)
        return std::optional<int64_t>{};
    // Parsed integers not below zero are held as unsigned, so they take the next branch, which
    // tests the range before the cast: 9223372036854775807 passes, 9223372036854775808 is refused.
    if (found->is_number_integer() && !found->is_number_unsigned())
        return std::optional<int64_t>(found->get<int64_t>());
    if (found->is_number_unsigned() && found->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
        return std::optional<int64_t>(static_cast<int64_t>(found->get<uint64_t>()));
    return std::unexpected(wrong_type(key, "i64"));
}

std::expected<int64_t, std::string> StrictRecord::int64(std::string_view key) const {
    auto found = optional_int64(key);
    if (!found)
        return std::unexpected(std::move(found.error()));
    if (!*found)
        return std::unexpected(missing(key));
    return **found;
}

std::expected<std::optional<bool>, std::string> StrictRecord::optional_bool(std::string_view key) const {
    auto const* found = present(key);
    if (!found)
        return std::optional<bool>{};
    if (!found->is_boolean())
        return std::unexpected(wrong_type(key, "a boolean"));
    return std::optional<bool>(found->get<bool>());
}

std::expected<std::optional<std::vector<nlohmann::json const*>>, std::string> StrictRecord::optional_list(
    std::string_view key) const {
    auto const* found = present(key);
    if (!found)
        return std::optional<std::vector<nlohmann::json const*>>{};
    if (!found->is_array())
        return std::unexpected(wrong_type(key, "a sequence"));
    // Pointers spare a copy of each element. An empty array gives an empty list inside a filled
    // optional, so list() accepts it where it refuses an absent member.
    std::vector<nlohmann::json const*> items;
    items.reserve(found->size());
    for (auto const& item : *found)
        items.push_back(&item);
    return std::optional<std::vector<nlohmann::json const*>>(std::move(items));
}

std::expected<std::vector<nlohmann::json const*>, std::string> StrictRecord::list(std::string_view key) const {
    auto found = optional_list(key);
    if (!found)
        return std::unexpected(std::move(found.error()));
    if (!*found)
        return std::unexpected(missing(key));
    return std::move(**found);
}

} // namespace varelix::tabrio
