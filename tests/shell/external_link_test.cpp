// The support mail link, its encoding budget, and the web-site paths.
#include "lib/external_link.h"

#include <gtest/gtest.h>

using namespace varelix;

namespace {

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string prefix() { return "mailto:" + std::string(SUPPORT_ADDRESS) + "?subject="; }

} // namespace

TEST(ExternalLink, EncodingKeepsUnreservedBytesAndWholeCharacters) {
    EXPECT_EQ(percent_encode_limited("a b\nc+d~é-._", 100), "a%20b%0Ac%2Bd~%C3%A9-._");
    EXPECT_EQ(percent_encode_limited("\r\n", 100), "%0D%0A");
    // é is 6 bytes encoded: a budget of 8 takes one, never half of the second.
    EXPECT_EQ(percent_encode_limited("éé", 8), "%C3%A9");
    EXPECT_EQ(percent_encode_limited("abc", 0), "");
}

TEST(ExternalLink, SubjectBudgetSetsTheBodyBudget) {
    // 33 é fit in 200 bytes (198); the body then has 1800 - 39 - 198 = 1563.
    auto link = mail_link({repeated("é", 70), repeated("b", 3000)});
    auto subject = repeated("%C3%A9", 33);
    EXPECT_EQ(link, prefix() + subject + "&body=" + repeated("b", 1563));

    auto ascii = mail_link({repeated("s", 200), repeated("b", 3000)});
    EXPECT_EQ(ascii, prefix() + repeated("s", 200) + "&body=" + repeated("b", 1561));

    EXPECT_EQ(mail_link({"", ""}), prefix() + "&body=");
}

TEST(ExternalLink, SitePaths) {
    for (std::string path : {"/download", "/", "/#top", "/guide/a-b_c.html"}) {
        auto link = site_link({path});
        ASSERT_TRUE(link) << path;
        EXPECT_EQ(*link, std::string(SITE_BASE_URL) + path);
    }
    for (std::string path : {"", "download", "//x", "/a b", "/x?y=1", "/é", "/a\\b", "/@evil.example"}) {
        auto link = site_link({path});
        ASSERT_FALSE(link) << path;
        EXPECT_EQ(link.error(), "chemin de site refusé : " + path);
    }
}
