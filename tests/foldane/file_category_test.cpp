// Categories by extension and by bare name.
#include "foldane/file_category.h"

#include <gtest/gtest.h>

using namespace varelix::foldane;

// Checks how a name and its optional extension select a category, one table row at a time. An
// extension, when present, decides alone and in any letter case; the name counts only when the
// extension is absent.
TEST(FileCategory, ExtensionsInAnyCaseThenBareNames) {
    struct Case {
        char const* name;
        std::optional<std::string> ext;
        FileCategory want;
    };
    // An empty extension still counts as present, so "README." falls to Others while "README" is a
    // document. Bare names must match whole: "readme-fr" and the spelling "licence" do not.
    Case const cases[] = {
        {"a.PDF", "PDF", FileCategory::Documents},     {"a.Md", "Md", FileCategory::Documents},
        {"a.TS", "TS", FileCategory::Code},            {"a.csv", "csv", FileCategory::Documents},
        {"a.sql", "sql", FileCategory::Code},          {"a.svg", "svg", FileCategory::Images},
        {"a.doc", "doc", FileCategory::Others},        {"a.html", "html", FileCategory::Others},
        {"a.7z", "7z", FileCategory::Archives},        {"a.m4v", "m4v", FileCategory::Videos},
        {"a.m4a", "m4a", FileCategory::Audio},         {"a.heic", "heic", FileCategory::Images},
        {"README.", "", FileCategory::Others},         {"Makefile.am", "am", FileCategory::Others},
        {"README", std::nullopt, FileCategory::Documents}, {"License", std::nullopt, FileCategory::Documents},
        {"DOCKERFILE", std::nullopt, FileCategory::Documents}, {"notes", std::nullopt, FileCategory::Others},
        {"licence", std::nullopt, FileCategory::Others}, {"readme-fr", std::nullopt, FileCategory::Others},
    };
    for (auto const& c : cases)
        EXPECT_EQ(classify_file(c.name, c.ext), c.want) << c.name;
}
