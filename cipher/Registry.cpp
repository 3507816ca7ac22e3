/*
 * Holds the fixed table of ciphers and answers lookups and key-length questions from it. A caller
 * finds an entry by name, may ask KeyRefusal whether a password length is acceptable, and creates
 * the component through the entry's factory, which is null for the XOR cipher.
 */
#include "cipher/Registry.h"

#include "cipher/blowfish/Blowfish.h"
#include "cipher/des/Des.h"
#include "cipher/idea/Idea.h"
#include "cipher/rc4/Rc4.h"
#include "cipher/rc5/Rc5.h"

namespace morvane {

namespace {

// The rounds argument is ignored; it is there so that the factory fits the same pointer type as
// MakeRc5.
template <class T>
std::unique_ptr<TCrypto> Make(std::uint8_t) {
    return std::make_unique<T>();
}

std::unique_ptr<TCrypto> MakeRc5(std::uint8_t rounds) {
    auto rc5 = std::make_unique<TRC5>();
    rc5->SetRounds(rounds);
    return rc5;
}

constexpr auto Block = TCipherKind::Block;
constexpr auto Stream = TCipherKind::Stream;
constexpr auto XorFile = TCipherKind::XorFile;

// clang-format off
const TCipherInfo Table[] = {
//   name        title       kind     ext      key rule                                  used min max  on decrypt  rounds level  factory
    {"xor",      "XOR",      XorFile, ".xor",  "the first 64 characters count",          64,  0,  0,   true,       false, true,  nullptr},
    {"des",      "DES",      Block,   ".des",  "the first 8 characters count",           8,   0,  0,   true,       false, false, Make<TDES>},
    {"idea",     "IDEA",     Block,   ".idea", "the first 16 characters count",          16,  0,  0,   true,       false, false, Make<TIDEA>},
    {"blowfish", "Blowfish", Block,   ".bf",   "8 to 65 characters",                     0,   8,  65,  false,      false, false, Make<TBlowFish>},
    {"rc4",      "RC4",      Stream,  ".rc4",  "at least 1 character, all of them count", 0,  1,  0,   true,       false, false, Make<TRC4>},
    {"rc5",      "RC5",      Block,   ".rc5",  "any length, all characters count",       0,   0,  0,   true,       true,  false, MakeRc5},
};
// clang-format on

static_assert(TBlowFish::MinKeyLength == 8 && TBlowFish::MaxKeyLength == 65);

}  // namespace

std::span<const TCipherInfo> Ciphers() { return Table; }

// The match is exact, so "RC4" does not find "rc4". The pointer leads into the static table and
// must not be freed.
const TCipherInfo* FindCipher(std::string_view name) {
    for (const auto& c : Table)
        if (c.Name == name) return &c;
    return nullptr;
}

std::string KeyRefusal(const TCipherInfo& cipher, bool encrypt, std::size_t length) {
    // Only Blowfish has this flag false: 5 characters are refused for encryption but pass for
    // decryption.
    if (!encrypt && !cipher.KeyRuleOnDecrypt) return {};
    const bool tooShort = length < cipher.MinKey;
    // A MaxKey of 0 means no upper limit here, so it must not be compared as a length.
    const bool tooLong = cipher.MaxKey != 0 && length > cipher.MaxKey;
    if (!tooShort && !tooLong) return {};
    const std::string title(cipher.Title);
    if (cipher.MaxKey != 0)
        return title + " needs a password of " + std::to_string(cipher.MinKey) + " to " +
               std::to_string(cipher.MaxKey) + " characters";
    if (cipher.MinKey == 1) return title + " needs a password of at least one character";
    return title + " needs a password of at least " + std::to_string(cipher.MinKey) + " characters";
}

}  // namespace morvane
