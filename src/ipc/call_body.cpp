// Reading a call's JSON text in one pass that builds the value and watches member names.
#include "ipc/call_body.h"

#include <vector>

namespace varelix {

namespace {

using Json = nlohmann::json;

// Builds the value the way the library's own reader does, and checks each member name
// against the object being filled, which holds every name met so far: one lookup per
// member, so a long array of records costs no more than reading it.
class BodyBuilder : public nlohmann::json_sax<Json> {
public:
    Json root;
    std::optional<RepeatedMember> repeated;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, string_t const&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& name) override {
        Json const& object = *m_open.back();
        bool const top_level = m_open.size() == 1;
        if (top_level)
            m_argument = name;
        if (!repeated && root.is_object() && object.contains(name))
            repeated = RepeatedMember{m_argument, name};
        m_key = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, std::string const&, nlohmann::json::exception const&) override { return false; }

private:
    Json* place(Json value) {
        if (m_open.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }
    bool put(Json value) {
        place(std::move(value));
        return true;
    }
    // Only the innermost open container ever grows, so the pointers kept here stay valid.
    bool open(Json value) {
        m_open.push_back(place(std::move(value)));
        return true;
    }
    bool close() {
        m_open.pop_back();
        return true;
    }

    std::vector<Json*> m_open;
    std::string m_key;
    std::string m_argument;
};

} // namespace

std::optional<CallBody> parse_call_body(std::string_view text) {
    BodyBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        return std::nullopt;
    CallBody body(std::move(builder.root));
    body.repeated = std::move(builder.repeated);
    return body;
}

} // namespace varelix
