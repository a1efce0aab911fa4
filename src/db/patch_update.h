// The UPDATE of an edit that names only the columns the edit touches, so a concurrent
// edit of another column is kept. Column names come from our own constants, never from
// input; each value is bound under its column's name.
#pragma once

#include "core/change.h"
#include "db/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace varelix::db {

class PatchUpdate {
public:
    explicit PatchUpdate(std::string_view table);

    // "column = :column" with the value.
    void set(std::string_view column, Value value);
    // A value that is there sets the column; nothing leaves it.
    template <typename T>
    void set_if(std::string_view column, std::optional<T> const& value) {
        if (value)
            set(column, Value(*value));
    }
    // A change that clears binds NULL; one that leaves the member names nothing.
    template <typename T>
    void change(std::string_view column, Change<T> const& change) {
        if (!change.leaves())
            set(column, change.sets() ? Value(change.value) : Value(nullptr));
    }

    // "UPDATE <table> SET a = :a, b = :b, <tail>": the tail ends the SET list (the columns
    // every edit writes) and carries the WHERE and RETURNING clauses; `extra` binds its
    // parameters. The statement and its parameters, in that order.
    [[nodiscard]] std::string sql(std::string_view tail) const;
    [[nodiscard]] Params params(Params extra) const;

private:
    std::string m_sql;
    Params m_params;
};

} // namespace varelix::db
