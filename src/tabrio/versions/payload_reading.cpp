// The strict reading of a version payload (see snapshot_payload.h), in one pass over the
// text: the records are filled as the parser meets their values, so a payload of a hundred
// thousand cells never exists as a JSON tree. The reasons are those of a reading that
// first checks the whole text (the first syntax fault or key given twice, in text order),
// then reads the records in the order of the payload's members and of their fields,
// whatever the order in which the text writes them.
#include "tabrio/versions/snapshot_payload.h"

#include "tabrio/strict_json.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <variant>

namespace varelix::tabrio {

namespace {

using Reason = std::string;

template <typename Record>
using Member = std::variant<std::string Record::*, std::optional<std::string> Record::*, int64_t Record::*,
                            std::optional<int64_t> Record::*>;

template <typename Record>
struct Field {
    std::string_view key;
    Member<Record> member;

    [[nodiscard]] bool required() const { return member.index() == 0 || member.index() == 2; }
    [[nodiscard]] bool text() const { return member.index() < 2; }
};

// The fields of each record in the order they are read: the first faulty one names the fault.
template <typename Record>
struct Fields;

template <>
struct Fields<Spreadsheet> {
    static constexpr std::string_view name = "Spreadsheet";
    static inline Field<Spreadsheet> const all[] = {
        {"id", &Spreadsheet::id},
        {"name", &Spreadsheet::name},
        {"description", &Spreadsheet::description},
        {"created_at", &Spreadsheet::created_at},
        {"updated_at", &Spreadsheet::updated_at},
        {"last_opened_at", &Spreadsheet::last_opened_at},
        {"active_sheet_id", &Spreadsheet::active_sheet_id},
    };
};

template <>
struct Fields<Sheet> {
    static constexpr std::string_view name = "Sheet";
    static inline Field<Sheet> const all[] = {
        {"id", &Sheet::id},
        {"spreadsheet_id", &Sheet::spreadsheet_id},
        {"name", &Sheet::name},
        {"order_index", &Sheet::order_index},
        {"row_count", &Sheet::row_count},
        {"col_count", &Sheet::col_count},
        {"color_id", &Sheet::color_id},
        {"color_hex", &Sheet::color_hex},
        {"created_at", &Sheet::created_at},
        {"updated_at", &Sheet::updated_at},
    };
};

template <>
struct Fields<Cell> {
    static constexpr std::string_view name = "Cell";
    static inline Field<Cell> const all[] = {
        {"sheet_id", &Cell::sheet_id},
        {"row", &Cell::row},
        {"col", &Cell::col},
        {"value", &Cell::value},
        {"formatted_value", &Cell::formatted_value},
        {"data_type", &Cell::data_type},
        {"created_at", &Cell::created_at},
        {"updated_at", &Cell::updated_at},
    };
};

template <>
struct Fields<CellMetadata> {
    static constexpr std::string_view name = "CellMetadata";
    static inline Field<CellMetadata> const all[] = {
        {"sheet_id", &CellMetadata::sheet_id},
        {"row", &CellMetadata::row},
        {"col", &CellMetadata::col},
        {"color_id", &CellMetadata::color_id},
        {"bg_color_id", &CellMetadata::bg_color_id},
        {"color_hex", &CellMetadata::color_hex},
        {"bg_color_hex", &CellMetadata::bg_color_hex},
        {"font_weight", &CellMetadata::font_weight},
        {"font_style", &CellMetadata::font_style},
        {"text_align", &CellMetadata::text_align},
        {"number_format", &CellMetadata::number_format},
    };
};

template <>
struct Fields<SnapshotSheetSetting> {
    static constexpr std::string_view name = "SnapshotSheetSetting";
    static inline Field<SnapshotSheetSetting> const all[] = {
        {"sheet_id", &SnapshotSheetSetting::sheet_id},
        {"key", &SnapshotSheetSetting::key},
        {"value_json", &SnapshotSheetSetting::value_json},
    };
};

template <>
struct Fields<SheetSetting> {
    static constexpr std::string_view name = "SheetSetting";
    static inline Field<SheetSetting> const all[] = {
        {"key", &SheetSetting::key},
        {"value_json", &SheetSetting::value_json},
    };
};

constexpr size_t most_fields = 16;

// The JSON types, named as the reasons name them.
enum class Type : uint8_t { Null, Boolean, Number, String, Object, Array };

constexpr char const* type_name(Type type) {
    constexpr char const* names[] = {"null", "boolean", "number", "string", "object", "array"};
    return names[static_cast<size_t>(type)];
}

// One member of the payload: the workbook record, or a list of records. It receives the
// values of the record being read, field by field, and keeps the first fault met in it.
class Part {
public:
    Part(std::string_view member, bool list, bool required) : m_member(member), m_list(list), m_required(required) {}
    virtual ~Part() = default;

    [[nodiscard]] std::string_view member() const { return m_member; }
    [[nodiscard]] bool list() const { return m_list; }
    [[nodiscard]] bool refused() const { return m_fault.has_value(); }
    // Whether the payload gives the member a value other than null.
    [[nodiscard]] bool given() const { return m_given; }
    void give() { m_given = true; }
    void refuse(Reason reason) {
        if (!m_fault)
            m_fault = std::move(reason);
    }

    // The field a key names, or -1 for a key the record does not read.
    [[nodiscard]] virtual int field(std::string_view key) const = 0;
    [[nodiscard]] virtual std::string_view record_name() const = 0;
    virtual void start_record() = 0;
    virtual void text(int field, std::string&& value) = 0;
    virtual void integer(int field, int64_t value) = 0;
    // A value of a type the field cannot take.
    void wrong(int field, Type type) { m_wrong[static_cast<size_t>(field)] = type_name(type); }
    virtual void end_record() = 0;

    // The reason this member refuses the payload, if any, once the whole text is read.
    [[nodiscard]] std::optional<Reason> fault() const {
        if (!m_given)
            return m_required ? std::optional<Reason>(fmt::format("missing field `{}` in SnapshotPayload", m_member))
                              : std::nullopt;
        return m_fault;
    }

protected:
    std::array<char const*, most_fields> m_wrong{};

private:
    std::string_view m_member;
    bool m_list;
    bool m_required;
    bool m_given = false;
    std::optional<Reason> m_fault;
};

template <typename Record>
class RecordPart : public Part {
public:
    RecordPart(std::string_view member, bool list, bool required) : Part(member, list, required) {
        static_assert(std::size(Fields<Record>::all) <= most_fields);
    }

    std::vector<Record> records;

    [[nodiscard]] int field(std::string_view key) const override {
        for (size_t i = 0; i < std::size(Fields<Record>::all); ++i)
            if (Fields<Record>::all[i].key == key)
                return static_cast<int>(i);
        return -1;
    }
    [[nodiscard]] std::string_view record_name() const override { return Fields<Record>::name; }

    void start_record() override {
        m_record = Record{};
        m_set.fill(false);
        m_wrong.fill(nullptr);
    }

    void text(int field, std::string&& value) override {
        auto const& member = Fields<Record>::all[static_cast<size_t>(field)].member;
        if (auto const* plain = std::get_if<std::string Record::*>(&member))
            m_record.*(*plain) = std::move(value);
        else if (auto const* optional = std::get_if<std::optional<std::string> Record::*>(&member))
            m_record.*(*optional) = std::move(value);
        else
            return wrong(field, Type::String);
        m_set[static_cast<size_t>(field)] = true;
    }

    void integer(int field, int64_t value) override {
        auto const& member = Fields<Record>::all[static_cast<size_t>(field)].member;
        if (auto const* plain = std::get_if<int64_t Record::*>(&member))
            m_record.*(*plain) = value;
        else if (auto const* optional = std::get_if<std::optional<int64_t> Record::*>(&member))
            m_record.*(*optional) = value;
        else
            return wrong(field, Type::Number);
        m_set[static_cast<size_t>(field)] = true;
    }

    void end_record() override {
        for (size_t i = 0; i < std::size(Fields<Record>::all); ++i) {
            auto const& field = Fields<Record>::all[i];
            if (m_wrong[i])
                return refuse(fmt::format("invalid type for `{}` in {}: {}, expected {}", field.key,
                                          Fields<Record>::name, m_wrong[i], field.text() ? "a string" : "i64"));
            if (field.required() && !m_set[i])
                return refuse(fmt::format("missing field `{}` in {}", field.key, Fields<Record>::name));
        }
        records.push_back(std::move(m_record));
    }

    // The list of an optional member: absent when the payload leaves it out or gives null.
    std::optional<std::vector<Record>> optional_records() {
        if (!given())
            return std::nullopt;
        return std::move(records);
    }

private:
    Record m_record;
    std::array<bool, most_fields> m_set{};
};

// Where the parser stands: inside the payload object, a list of records, one record, or a
// value whose content is not read (only its keys are watched).
enum class Role : uint8_t { Payload, List, Record, Skipped };

struct Frame {
    Role role;
    Part* part = nullptr;
    uint32_t known_keys = 0; // one bit per member or field already met
    int pending = -1;        // the member or field whose value comes next; -1: one not read
};

class PayloadReader : public JsonWalk {
public:
    std::optional<Reason> repeated;

    bool null() override {
        (void)place(Type::Null);
        return true;
    }
    bool boolean(bool) override {
        if (auto* field = place(Type::Boolean))
            field->part->wrong(field->pending, Type::Boolean);
        return true;
    }
    bool number_integer(number_integer_t value) override {
        if (auto* field = place(Type::Number))
            field->part->integer(field->pending, value);
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (auto* field = place(Type::Number)) {
            if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                field->part->integer(field->pending, static_cast<int64_t>(value));
            else
                field->part->wrong(field->pending, Type::Number);
        }
        return true;
    }
    bool number_float(number_float_t, string_t const&) override {
        if (auto* field = place(Type::Number))
            field->part->wrong(field->pending, Type::Number);
        return true;
    }
    bool string(string_t& value) override {
        if (auto* field = place(Type::String))
            field->part->text(field->pending, std::move(value));
        return true;
    }
    bool start_object(std::size_t) override {
        open(Type::Object);
        return true;
    }
    bool start_array(std::size_t) override {
        open(Type::Array);
        return true;
    }
    bool end_array() override {
        m_frames.pop_back();
        return true;
    }
    bool end_object() override {
        auto const& frame = m_frames.back();
        if (frame.role == Role::Record)
            frame.part->end_record();
        m_frames.pop_back();
        return true;
    }

    bool key(string_t& key) override {
        auto& frame = m_frames.back();
        frame.pending = -1;
        int known = -1;
        if (frame.role == Role::Payload)
            known = member_index(key);
        else if (frame.role == Role::Record)
            known = frame.part->field(key);
        if (known >= 0) {
            uint32_t const bit = 1u << known;
            if (frame.known_keys & bit)
                return refuse_repeated(key);
            frame.known_keys |= bit;
            frame.pending = known;
            return true;
        }
        if (!m_keys[m_frames.size() - 1].insert(key))
            return refuse_repeated(key);
        return true;
    }

    // Once the whole text was read without a fault of its own.
    std::expected<SnapshotPayload, Reason> result() {
        if (m_document_fault)
            return std::unexpected(std::move(*m_document_fault));
        for (auto const* part : m_parts)
            if (auto fault = part->fault())
                return std::unexpected(std::move(*fault));
        SnapshotPayload payload;
        payload.spreadsheet = std::move(m_spreadsheet.records.front());
        payload.sheets = std::move(m_sheets.records);
        payload.cells = std::move(m_cells.records);
        payload.cell_metadata = m_metadata.optional_records();
        payload.sheet_settings = m_sheet_settings.optional_records();
        payload.spreadsheet_settings = m_spreadsheet_settings.optional_records();
        return payload;
    }

private:
    bool refuse_repeated(std::string const& key) {
        repeated = repeated_key_reason(key);
        return false;
    }

    [[nodiscard]] int member_index(std::string_view key) const {
        for (size_t i = 0; i < m_parts.size(); ++i)
            if (m_parts[i]->member() == key)
                return static_cast<int>(i);
        return -1;
    }

    void open(Type type) {
        Role role = Role::Skipped;
        Part* part = nullptr;
        if (auto* field = place(type, &role, &part))
            field->part->wrong(field->pending, type);
        m_frames.push_back(Frame{role, part});
        if (type == Type::Object) {
            if (m_keys.size() < m_frames.size())
                m_keys.resize(m_frames.size());
            m_keys[m_frames.size() - 1].clear();
        }
        if (role == Role::Record)
            part->start_record();
    }

    // Settles what a value of that type is at the current place: for a container, the role
    // and part of the frame it opens; a value a member or list cannot take is refused
    // here. Answers the frame of the record whose field is to take the value, if any.
    Frame* place(Type type, Role* role = nullptr, Part** opened = nullptr) {
        auto open_as = [&](Role as, Part* part) {
            if (role) {
                *role = as;
                *opened = part;
            }
        };
        if (m_frames.empty()) {
            if (type == Type::Object)
                open_as(Role::Payload, nullptr);
            else
                m_document_fault = fmt::format("invalid type: {}, expected struct SnapshotPayload", type_name(type));
            return nullptr;
        }
        auto& frame = m_frames.back();
        switch (frame.role) {
        case Role::Payload: {
            if (frame.pending < 0 || type == Type::Null)
                return nullptr;
            auto* part = m_parts[static_cast<size_t>(frame.pending)];
            part->give();
            if (part->list() && type == Type::Array)
                open_as(Role::List, part);
            else if (!part->list() && type == Type::Object)
                open_as(Role::Record, part);
            else if (part->list())
                part->refuse(fmt::format("invalid type for `{}` in SnapshotPayload: {}, expected a sequence",
                                         part->member(), type_name(type)));
            else
                part->refuse(fmt::format("invalid type: {}, expected struct {}", type_name(type), part->record_name()));
            return nullptr;
        }
        case Role::List:
            if (frame.part->refused())
                return nullptr;
            if (type == Type::Object)
                open_as(Role::Record, frame.part);
            else
                frame.part->refuse(
                    fmt::format("invalid type: {}, expected struct {}", type_name(type), frame.part->record_name()));
            return nullptr;
        case Role::Record: return frame.pending >= 0 ? &frame : nullptr;
        case Role::Skipped: return nullptr;
        }
        return nullptr;
    }

    RecordPart<Spreadsheet> m_spreadsheet{"spreadsheet", false, true};
    RecordPart<Sheet> m_sheets{"sheets", true, true};
    RecordPart<Cell> m_cells{"cells", true, true};
    RecordPart<CellMetadata> m_metadata{"cell_metadata", true, false};
    RecordPart<SnapshotSheetSetting> m_sheet_settings{"sheet_settings", true, false};
    RecordPart<SheetSetting> m_spreadsheet_settings{"spreadsheet_settings", true, false};
    // In the order the payload's members are read.
    std::array<Part*, 6> const m_parts{&m_spreadsheet, &m_sheets,         &m_cells,
                                       &m_metadata,    &m_sheet_settings, &m_spreadsheet_settings};
    std::vector<Frame> m_frames;
    std::vector<ObjectKeys> m_keys; // by the place of the object among the open values
    std::optional<Reason> m_document_fault;
};

} // namespace

std::expected<SnapshotPayload, std::string> read_snapshot_payload(std::string_view text) {
    PayloadReader reader;
    if (!walk_fast(text, reader))
        nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    if (!reader.fault.empty())
        return std::unexpected(std::move(reader.fault));
    if (reader.repeated)
        return std::unexpected(std::move(*reader.repeated));
    return reader.result();
}

} // namespace varelix::tabrio
