// One row read from a query: its values copied out of the statement, with typed getters by
// index or column name. A getter asked for the wrong type fails with Db rather than
// converting, so a schema drift shows up as an error instead of a silent zero.
#pragma once

#include "core/app_error.h"
#include "db/value.h"

#include <algorithm>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::db {

class Row;

// How a column value becomes a C++ type; specialised below for the types we read.
template <typename T>
struct FromValue;

class Row {
public:
    Row(std::shared_ptr<std::vector<std::string> const> columns, std::vector<Value> values)
        : m_columns(std::move(columns)), m_values(std::move(values)) {}

    [[nodiscard]] size_t size() const { return m_values.size(); }
    [[nodiscard]] std::string_view column_name(size_t index) const { return (*m_columns)[index]; }
    [[nodiscard]] std::vector<Value> const& values() const { return m_values; }

    // Db "Invalid column index: 7" / "Invalid column name: foo" when there is no such column.
    [[nodiscard]] std::expected<size_t, AppError> index_of(std::string_view name) const;
    [[nodiscard]] std::expected<Value const*, AppError> value(size_t index) const;

    // T is one of int64_t, int, bool, double, std::string, Blob, Uuid (a 16-byte blob), or
    // std::optional of one of them (NULL reads as nothing; a plain T refuses NULL).
    template <typename T>
    [[nodiscard]] std::expected<T, AppError> get(size_t index) const {
        auto cell = value(index);
        if (!cell)
            return std::unexpected(cell.error());
        return FromValue<T>::read(**cell, *this, index);
    }
    template <typename T>
    [[nodiscard]] std::expected<T, AppError> get(std::string_view name) const {
        auto index = index_of(name);
        if (!index)
            return std::unexpected(index.error());
        return get<T>(*index);
    }

    // "Invalid column type Text at index: 0, name: email" (expected another type).
    [[nodiscard]] AppError type_error(size_t index, Value const& found) const;
    // "Invalid blob size at index: 0, name: id: expected 16 bytes, found 15".
    [[nodiscard]] AppError blob_size_error(size_t index, size_t expected, size_t found) const;

private:
    std::shared_ptr<std::vector<std::string> const> m_columns;
    std::vector<Value> m_values;
};

template <>
struct FromValue<int64_t> {
    static std::expected<int64_t, AppError> read(Value const& v, Row const& row, size_t index) {
        if (auto const* n = std::get_if<int64_t>(&v.storage()))
            return *n;
        return std::unexpected(row.type_error(index, v));
    }
};

template <>
struct FromValue<int> {
    static std::expected<int, AppError> read(Value const& v, Row const& row, size_t index) {
        auto const* n = std::get_if<int64_t>(&v.storage());
        if (!n || *n < INT32_MIN || *n > INT32_MAX)
            return std::unexpected(row.type_error(index, v));
        return static_cast<int>(*n);
    }
};

template <>
struct FromValue<bool> {
    static std::expected<bool, AppError> read(Value const& v, Row const& row, size_t index) {
        if (auto const* n = std::get_if<int64_t>(&v.storage()))
            return *n != 0;
        return std::unexpected(row.type_error(index, v));
    }
};

template <>
struct FromValue<double> {
    static std::expected<double, AppError> read(Value const& v, Row const& row, size_t index) {
        if (auto const* d = std::get_if<double>(&v.storage()))
            return *d;
        if (auto const* n = std::get_if<int64_t>(&v.storage()))
            return static_cast<double>(*n);
        return std::unexpected(row.type_error(index, v));
    }
};

template <>
struct FromValue<std::string> {
    static std::expected<std::string, AppError> read(Value const& v, Row const& row, size_t index) {
        if (auto const* s = std::get_if<std::string>(&v.storage()))
            return *s;
        return std::unexpected(row.type_error(index, v));
    }
};

template <>
struct FromValue<Blob> {
    static std::expected<Blob, AppError> read(Value const& v, Row const& row, size_t index) {
        if (auto const* b = std::get_if<Blob>(&v.storage()))
            return *b;
        return std::unexpected(row.type_error(index, v));
    }
};

template <>
struct FromValue<Uuid> {
    static std::expected<Uuid, AppError> read(Value const& v, Row const& row, size_t index) {
        auto const* b = std::get_if<Blob>(&v.storage());
        if (!b)
            return std::unexpected(row.type_error(index, v));
        if (b->size() != 16)
            return std::unexpected(row.blob_size_error(index, 16, b->size()));
        Uuid id{};
        std::copy(b->begin(), b->end(), id.begin());
        return id;
    }
};

template <typename T>
struct FromValue<std::optional<T>> {
    static std::expected<std::optional<T>, AppError> read(Value const& v, Row const& row, size_t index) {
        if (v.is_null())
            return std::optional<T>{};
        auto inner = FromValue<T>::read(v, row, index);
        if (!inner)
            return std::unexpected(inner.error());
        return std::optional<T>(std::move(*inner));
    }
};

} // namespace varelix::db
