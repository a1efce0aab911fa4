// Message parsing through GMime.
#include "postiva/message_text.h"

#include "postiva/html_text.h"

#include <glib.h>
#include <gmime/gmime.h>

#include <memory>
#include <mutex>
#include <optional>

namespace varelix::postiva {

namespace {

void ensure_gmime() {
    // GMime must be initialised before use. call_once makes this happen a single time even when
    // several threads arrive together, and the others wait until it is done.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Lets unique_ptr give back a GObject reference on every way out of a function. It is for owned
// references only; parts reached through a message are borrowed and must not be wrapped.
struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref>;

bool is_attachment(GMimeObject* part) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part);
    // A part without a Content-Disposition header has no disposition object and counts as body
    // text, not as an attachment.
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

std::optional<std::string> part_text(GMimeObject* part, bool html) {
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
    // An empty string, not nullopt, is returned here: the part was found but has no text, and
    // nullopt would make message_text fall back to the raw message.
    if (!text)
        return std::string();
    std::string decoded = valid_utf8(text);
    g_free(text);
    return html ? html_to_text(decoded) : decoded;
}

// The first part of the plain-text rendering: text/plain, or text/html where its
// multipart/alternative group offers no text/plain. nullopt when the first body part is no
// text part or there is none.
std::optional<std::string> first_text_body(GMimeObject* object) {
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        int const count = g_mime_multipart_get_count(multipart);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        // The children of an alternative group are versions of the same content, so the whole
        // group is searched: plain text wins even when HTML stands before it, and the first HTML
        // part is kept in reserve.
        if (g_mime_content_type_is_type(type, "multipart", "alternative")) {
            GMimeObject* html = nullptr;
            for (int i = 0; i < count; ++i) {
                GMimeObject* child = g_mime_multipart_get_part(multipart, i);
                GMimeContentType* child_type = g_mime_object_get_content_type(child);
                if (g_mime_content_type_is_type(child_type, "text", "plain") && GMIME_IS_TEXT_PART(child))
                    return part_text(child, false);
                if (!html && g_mime_content_type_is_type(child_type, "text", "html") && GMIME_IS_TEXT_PART(child))
                    html = child;
            }
            if (html)
                return part_text(html, true);
            // With neither kind directly inside, the text may be nested, as in a multipart/related
            // holding the HTML, so the search goes down into the first child.
            return count > 0 ? first_text_body(g_mime_multipart_get_part(multipart, 0)) : std::nullopt;
        }
        for (int i = 0; i < count; ++i) {
            GMimeObject* child = g_mime_multipart_get_part(multipart, i);
            if (is_attachment(child))
                continue;
            // In other groups the first child that is no attachment decides, even when it yields
            // nullopt: an image followed by text gives no text body.
            return first_text_body(child);
        }
        return std::nullopt;
    }
    if (is_attachment(object) || !GMIME_IS_TEXT_PART(object))
        return std::nullopt;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (g_mime_content_type_is_type(type, "text", "plain"))
        return part_text(object, false);
    if (g_mime_content_type_is_type(type, "text", "html"))
        return part_text(object, true);
    return std::nullopt;
}

} // namespace

std::string valid_utf8(std::string_view bytes) {
    // The length is passed because a string_view need not end in NUL. Invalid bytes are replaced,
    // not refused, so there is always a result; it is a new allocation, copied before it is freed.
    gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string text(valid);
    g_free(valid);
    return text;
}

std::string decoded_header_text(std::string_view value) {
    ensure_gmime();
    std::string const text = valid_utf8(value);
    char* decoded = g_mime_utils_header_decode_text(nullptr, text.c_str());
    if (!decoded)
        return text;
    // Encoded words can decode to bytes that are not valid UTF-8, so the result is repaired a
    // second time after decoding.
    std::string result = valid_utf8(decoded);
    g_free(decoded);
    return result;
}

std::string message_text(std::string_view raw) {
    ensure_gmime();
    GPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (message) {
        if (GMimeObject* body = g_mime_message_get_mime_part(message.get()))
            if (auto text = first_text_body(body))
                return *text;
    }
    // Reached when parsing gives no message, or its body has no leading text part. The reader then
    // gets the whole source, headers included, instead of nothing.
    return valid_utf8(raw);
}

} // namespace varelix::postiva
