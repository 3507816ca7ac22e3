/*
 * Makes cipher components from their command-line names by searching one table of names and
 * factories in order. Both functions walk that table, but xor has no entry in it, so a name that
 * IsCipherName accepts can still make MakeCipher throw. A caller has to branch off xor first.
 */
#include "cli/Ciphers.h"

#include "cipher/Blowfish.h"
#include "cipher/Des.h"
#include "cipher/Idea.h"
#include "cipher/Rc4.h"
#include "cipher/Rc5.h"

namespace morvane::cli {

namespace {

struct Entry {
    const char* name;
    std::unique_ptr<TCrypto> (*make)(int rounds);
};

const Entry Table[] = {
    {"des", [](int) -> std::unique_ptr<TCrypto> { return std::make_unique<TDES>(); }},
    {"idea", [](int) -> std::unique_ptr<TCrypto> { return std::make_unique<TIDEA>(); }},
    {"blowfish", [](int) -> std::unique_ptr<TCrypto> { return std::make_unique<TBlowFish>(); }},
    {"rc4", [](int) -> std::unique_ptr<TCrypto> { return std::make_unique<TRC4>(); }},
    {"rc5",
     [](int rounds) -> std::unique_ptr<TCrypto> {
         auto rc5 = std::make_unique<TRC5>();
         // A byte holds the 0 to 255 that --rounds admits; the cast would wrap a larger number.
         rc5->SetRounds(static_cast<std::uint8_t>(rounds));
         return rc5;
     }},
};

}  // namespace

bool IsCipherName(const std::string& name) {
    if (name == "xor") return true;  // not a TCrypto: see RunXor
    for (const auto& e : Table)
        if (name == e.name) return true;
    return false;
}

std::unique_ptr<TCrypto> MakeCipher(const std::string& name, int rounds) {
    for (const auto& e : Table)
        if (name == e.name) return e.make(rounds);
    throw EUsageError("unknown cipher '" + name + "'");
}

}  // namespace morvane::cli
