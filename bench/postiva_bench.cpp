// Mail speed against the bare work underneath, measured in the same run:
//   building a message with a 256 KiB French body     vs GLib's base64 of the same bytes;
//   reading the text of a 256 KiB two-part message    vs GMime parsing the message alone.
#include "baseline.h"
#include "postiva/message_text.h"
#include "postiva/smtp_message.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <gmime/gmime.h>

#include <string>

namespace {

using namespace varelix;

// Whole lines are added until the size reaches 256 KiB, so the body may run over by less than one
// line and no accented letter is cut. The size is in bytes, where an accented letter counts for
// two.
std::string french_body() {
    std::string body;
    while (body.size() < 256 * 1024)
        body += "Le comité se réunira à Noël pour étudier le budget prévisionnel de l'année.\n";
    return body;
}

// The limit applies to the raw message, headers included. Quoted-printable spends three characters
// on each encoded byte ("=C3=A9" for one é), so the decoded text is noticeably shorter than 256
// KiB. The plain part comes first and the last boundary needs its trailing "--" to close the
// message.
std::string two_part_message() {
    std::string raw = "From: a@example.test\r\nSubject: x\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\n"
                      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    std::string const line = "Le comit=C3=A9 se r=C3=A9unira =C3=A0 No=C3=ABl pour le budget.\r\n";
    while (raw.size() < 256 * 1024)
        raw += line;
    return raw + "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>HTML</p>\r\n--b--\r\n";
}

void build_message(benchmark::State& state) {
    bench::measured_against(state, "bare_base64");
    auto const body = french_body();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            postiva::build_message("Alice", "alice@example.test", "bob@example.test", "Budget prévisionnel", body));
}
BENCHMARK(build_message)->Unit(benchmark::kMillisecond);

void bare_base64(benchmark::State& state) {
    auto const body = french_body();
    for (auto _ : state) {
        // GLib allocates the result, so each iteration frees it; that allocation and release are
        // part of the measured time.
        gchar* encoded = g_base64_encode(reinterpret_cast<guchar const*>(body.data()), body.size());
        benchmark::DoNotOptimize(encoded);
        g_free(encoded);
    }
}
BENCHMARK(bare_base64)->Unit(benchmark::kMillisecond);

void message_text(benchmark::State& state) {
    bench::measured_against(state, "bare_gmime_parse");
    auto const raw = two_part_message();
    for (auto _ : state)
        benchmark::DoNotOptimize(postiva::message_text(raw));
}
BENCHMARK(message_text)->Unit(benchmark::kMillisecond);

void bare_gmime_parse(benchmark::State& state) {
    auto const raw = two_part_message();
    (void)postiva::message_text("x"); // GMime initialised once, as the module does
    // Parsing consumes the stream, so stream and parser are made anew each time. The three
    // references are given back within the iteration, or memory would grow with the number of
    // iterations. No part's content is asked for, so the quoted-printable text stays encoded.
    for (auto _ : state) {
        GMimeStream* stream = g_mime_stream_mem_new_with_buffer(raw.data(), raw.size());
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
        benchmark::DoNotOptimize(message);
        g_object_unref(message);
        g_object_unref(parser);
        g_object_unref(stream);
    }
}
BENCHMARK(bare_gmime_parse)->Unit(benchmark::kMillisecond);

} // namespace
