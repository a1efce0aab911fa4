// Document benchmarks through the dispatcher on a real encrypted database: the search over
// 10,000 documents of 5 KB of text each (a word found nowhere, so every row is compared,
// and a common word, which stops at the twentieth match), and taking a version of a 10 MB
// document made of images (hash, rewrite, blob inserts and the version row).
#include "db/tenant.h"
#include "support/session_fixture.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace varelix;
using nlohmann::json;

testing::SessionFixture& session_with_documents() {
    static testing::SessionFixture* session = [] {
        auto* s = new testing::SessionFixture();
        auto conn = s->conn();
        auto transaction = conn.transaction();
        std::string text;
        while (text.size() < 5000)
            text += "Le rapport trimestriel présente les chiffres de la région et les perspectives. ";
        for (int i = 0; i < 10'000; ++i) {
            auto inserted = conn.execute(
                "INSERT INTO scriva_documents (id, tenant_id, title, content_json, content_text, created_at, "
                "updated_at) VALUES (:id, :thex, :title, '{}', :text, :t, :t)",
                {{":id", new_id()}, {":title", "Document " + std::to_string(i)}, {":text", text}, {":t", i}});
            if (!inserted) {
                fprintf(stderr, "insert: %s\n", inserted.error().message.c_str());
                std::abort();
            }
        }
        (void)transaction->commit();
        return s;
    }();
    return *session;
}

void search(benchmark::State& state, char const* query) {
    auto& s = session_with_documents();
    for (auto _ : state) {
        auto found = s.ok("cmd_scriva_search_documents", {{"query", query}});
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK_CAPTURE(search, word_found_nowhere, "introuvable")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, common_word, "rapport")->Unit(benchmark::kMillisecond);

void create_version_of_10_mb_document(benchmark::State& state) {
    testing::SessionFixture s;
    json content = {{"type", "doc"}, {"content", json::array()}};
    for (int i = 0; i < 20; ++i) {
        std::string image = "data:image/png;base64,";
        image.resize(500'000, static_cast<char>('A' + i));
        content["content"].push_back({{"type", "image"}, {"attrs", {{"src", image}}}});
        content["content"].push_back({{"type", "paragraph"}, {"text", "Légende de l'image " + std::to_string(i)}});
    }
    std::string id = s.ok("cmd_scriva_create_document",
                          {{"input", {{"title", "Album"}, {"content_json", content.dump()}}}})["id"];
    for (auto _ : state) {
        auto version = s.ok("cmd_scriva_create_snapshot", {{"input", {{"document_id", id}, {"kind", "auto"}}}});
        benchmark::DoNotOptimize(version);
    }
}
BENCHMARK(create_version_of_10_mb_document)->Unit(benchmark::kMillisecond);

} // namespace
