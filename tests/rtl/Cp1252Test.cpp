/*
 * Converts text between UTF-8 and Windows-1252 in both directions, and expects EConvertError for
 * characters the code page lacks and for malformed UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exceptions.h"

namespace morvane::test {
namespace {

TEST(Cp1252, MapsTypedTextToTheCodePage) {
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"\xE2\x82\xAC", "\x80"},            // euro sign
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},  // Latin-1 range
        {"\xC5\xB8", "\x9F"},                // Y with diaeresis
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8) << c.utf8;
    }
}

TEST(Cp1252, RefusesWhatTheCodePageLacksNamingIt) {
    try {
        // These three bytes are well-formed UTF-8, so the refusal comes from the code page and can
        // name the character.
        Utf8ToCp1252("ab\xE4\xB8\xAD");
        FAIL() << "accepted U+4E2D";
    } catch (const EConvertError& e) {
        EXPECT_NE(e.Message().find("U+4E2D"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("Windows-1252"), std::string::npos) << e.Message();
    }
    EXPECT_THROW(Utf8ToCp1252("\xC2\x81"), EConvertError);  // U+0081 is unassigned here
}

TEST(Cp1252, RefusesInvalidUtf8) {
    // In order: a lead byte without its continuation, a byte UTF-8 never uses, an overlong slash,
    // the surrogate U+D800, and a three-byte sequence cut after two.
    for (const char* bad : {"\xC3", "\xFF", "\xC0\xAF", "\xED\xA0\x80", "a\xE2\x82"})
        EXPECT_THROW(Utf8ToCp1252(bad), EConvertError) << bad;
}

}  // namespace
}  // namespace morvane::test
