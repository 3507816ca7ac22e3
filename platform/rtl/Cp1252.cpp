/*
 * Converts text between UTF-8 and Windows-1252, one character at a time. Both directions share the
 * table High for the bytes 0x80 to 0x9F: encoding searches it, decoding indexes it. Encoding
 * raises EConvertError at the first malformed or unmappable character, so the caller gets no
 * partial result; decoding accepts every byte.
 */
#include "platform/rtl/Cp1252.h"

#include <cstdint>
#include <cstdio>

#include "platform/rtl/Exceptions.h"

namespace morvane {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks the five unassigned codes.
// Every other byte is the code point of the same value (ISO 8859-1).
constexpr char32_t High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// The result is the byte, or -1 when the code page has none. U+0080 to U+009F fall through to the
// table, which holds none of them, so they give -1 too.
int ByteFor(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (High[i] != 0 && High[i] == cp) return 0x80 + i;
    return -1;
}

// Three bytes are the longest form needed, as every code point from Cp1252ToUtf8 is below 0x10000:
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        // The last byte needed is at i + extra, so a sequence cut short by the end of the text is
        // refused before the loop below reads past it.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size())
            throw EConvertError("The text is not valid UTF-8");
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation
        // bytes.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) throw EConvertError("The text is not valid UTF-8");
            cp = (cp << 6) | (next & 0x3F);
        }
        // The least value each length may encode rules out overlong forms: C0 80 decodes to 0,
        // below 0x80.
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw EConvertError("The text is not valid UTF-8");
        const int byte = ByteFor(cp);
        if (byte < 0) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
            throw EConvertError("The character " + std::string(utf8.substr(i, static_cast<std::size_t>(extra) + 1)) +
                                " (" + name + ") is not in the Windows-1252 code page");
        }
        out += static_cast<char>(byte);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        const char32_t cp = (b >= 0x80 && b < 0xA0 && High[b - 0x80] != 0) ? High[b - 0x80] : b;
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace morvane
