// The values that travel between our code and SQL: bound parameters and read columns. A
// small closed set (null, integer, real, text, blob) mirroring SQLite's storage classes, so
// text and bytes never get confused and no value is ever formatted into SQL text.
#pragma once

#include "core/ids.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace varelix::db {

using Blob = std::vector<uint8_t>;

class Value {
public:
    using Storage = std::variant<std::monostate, int64_t, double, std::string, Blob>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::nullopt_t) {}
    template <std::integral T>
    Value(T number) : m_storage(static_cast<int64_t>(number)) {}
    Value(double number) : m_storage(number) {}
    Value(std::string text) : m_storage(std::move(text)) {}
    Value(std::string_view text) : m_storage(std::string(text)) {}
    Value(char const* text) : m_storage(std::string(text)) {}
    Value(Blob bytes) : m_storage(std::move(bytes)) {}
    Value(std::span<uint8_t const> bytes) : m_storage(Blob(bytes.begin(), bytes.end())) {}
    Value(Uuid const& id) : m_storage(Blob(id.begin(), id.end())) {}
    template <typename T>
    Value(std::optional<T> const& maybe) {
        if (maybe)
            *this = Value(*maybe);
    }

    [[nodiscard]] Storage const& storage() const { return m_storage; }
    [[nodiscard]] bool is_null() const { return std::holds_alternative<std::monostate>(m_storage); }
    bool operator==(Value const&) const = default;

private:
    Storage m_storage;
};

// SQLite's name for the storage class of a value: "Null", "Integer", "Real", "Text", "Blob".
[[nodiscard]] char const* type_name(Value const& value);

// One named parameter: the name as written in the SQL, prefix included (":title").
struct NamedParam {
    std::string name;
    Value value;
};
using Params = std::vector<NamedParam>;

// A parameter read where it lies, like TextInPlace but positional and of any storage class:
// for statements that bind thousands of values from data already in memory, where a copy
// into a Value and another by the library cost as much as the row's own write. What it
// points at must stay alive until the statement has run.
class ValueInPlace {
public:
    using Storage = std::variant<std::monostate, int64_t, std::string_view, std::span<uint8_t const>>;

    ValueInPlace(std::nullopt_t) {}
    ValueInPlace(int64_t number) : m_storage(number) {}
    ValueInPlace(std::string_view text) : m_storage(text) {}
    ValueInPlace(std::string const& text) : m_storage(std::string_view(text)) {}
    ValueInPlace(std::optional<std::string> const& maybe) {
        if (maybe)
            m_storage = std::string_view(*maybe);
    }
    ValueInPlace(Uuid const& id) : m_storage(std::span<uint8_t const>(id)) {}

    [[nodiscard]] Storage const& storage() const { return m_storage; }

private:
    Storage m_storage;
};

// A text parameter read where it lies rather than copied into a Value (or by the library):
// for documents of many megabytes, where every copy on the way is felt. The text must stay
// alive until the statement has run.
struct TextInPlace {
    std::string_view name;
    std::string_view text;
};

} // namespace varelix::db
