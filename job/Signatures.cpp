#include "job/Signatures.h"

#include <cstring>
#include <string_view>

namespace morvane {

namespace {

struct TSignature {
    std::size_t Offset;
    std::string_view Bytes;  // 4 bytes or more
};

using namespace std::string_view_literals;

// clang-format off
constexpr TSignature Signatures[] = {
    {0,   "\xFD" "7zXZ\0"sv},             // xz
    {0,   "\x28\xB5\x2F\xFD"sv},           // zstd
    {0,   "\x04\x22\x4D\x18"sv},           // lz4
    {0,   "LZIP"sv},                       // lzip
    {0,   "BZh"sv},                        // bzip2, with the block magic checked below
    {0,   "PK\x03\x04"sv},                 // zip and its kin (jar, docx, odt, epub, apk)
    {0,   "PK\x05\x06"sv},                 // an empty zip
    {0,   "7z\xBC\xAF\x27\x1C"sv},         // 7-zip
    {0,   "Rar!\x1A\x07"sv},               // rar
    {0,   "MSCF"sv},                       // cabinet
    {0,   "\x89PNG\r\n\x1A\n"sv},          // png
    {0,   "GIF87a"sv},                     // gif
    {0,   "GIF89a"sv},
    {6,   "JFIF\0"sv},                     // jpeg
    {6,   "Exif\0"sv},
    {0,   "RIFF"sv},                       // webp, wav, avi
    {4,   "ftyp"sv},                       // mp4, mov, heic, m4a
    {0,   "\x1A\x45\xDF\xA3"sv},           // matroska, webm
    {0,   "OggS"sv},                       // ogg
    {0,   "fLaC"sv},                       // flac
    {0,   "wOFF"sv},                       // woff
    {0,   "wOF2"sv},                       // woff2
    {0,   "%PDF-"sv},                      // pdf
    {0,   "\x7F" "ELF"sv},                 // elf
    {0,   "SQLite format 3\0"sv},          // sqlite
    {0,   "!<arch>\n"sv},                  // ar, deb
    {257, "ustar"sv},                      // tar
    {0,   "\xCA\xFE\xBA\xBE"sv},           // java class, mach-o fat
    {0,   "hsqs"sv},                       // squashfs
    {0,   "\xED\xAB\xEE\xDB"sv},           // rpm
};
// clang-format on

bool At(const std::uint8_t* head, std::size_t size, std::size_t offset, std::string_view bytes) {
    return offset + bytes.size() <= size && std::memcmp(head + offset, bytes.data(), bytes.size()) == 0;
}

// gzip has two bytes of magic; the method, the reserved flags, the extra
// flags and the system bring it above 32 bits.
bool IsGzip(const std::uint8_t* h, std::size_t size) {
    if (size < 10 || h[0] != 0x1F || h[1] != 0x8B || h[2] != 8 || (h[3] & 0xE0) != 0) return false;
    return (h[8] == 0 || h[8] == 2 || h[8] == 4) && (h[9] <= 13 || h[9] == 255);
}

}  // namespace

bool HasStrongSignature(const std::uint8_t* head, std::size_t size, std::size_t startsBelow) {
    if (startsBelow > 0 && IsGzip(head, size)) return true;
    for (const auto& s : Signatures) {
        if (s.Offset >= startsBelow || !At(head, size, s.Offset, s.Bytes)) continue;
        // bzip2: "BZh", the block size digit and the block magic of pi.
        const bool bzip2Block = size >= 10 && head[3] >= '1' && head[3] <= '9' && At(head, size, 4, "1AY&SY"sv);
        if (s.Bytes != "BZh"sv || bzip2Block) return true;
    }
    return false;
}

}  // namespace morvane
