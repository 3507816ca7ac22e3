// The key schedules do not outlive their components: each component is
// built in a buffer of its own, keyed, and destroyed, and no 16-byte window
// of its schedule (worked out here or by OpenSSL) may remain in the
// buffer. Before the destruction the schedule must be found there, or the
// test would be looking for the wrong bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#define OPENSSL_SUPPRESS_DEPRECATED  // BF_set_key and RC4_set_key expose the schedules
#include <openssl/blowfish.h>
#include <openssl/rc4.h>

#include "ByteArray.h"
#include "cipher/blowfish/Blowfish.h"
#include "cipher/idea/Idea.h"
#include "cipher/rc4/Rc4.h"
#include "cipher/rc5/Rc5.h"

namespace morvane::test {
namespace {

const Bytes Key = {'w', 'i', 'p', 'e', ' ', 't', 'h', 'e', ' ', 's', 'c', 'h', 'e', 'd', 'u', 'l'};
const Bytes Block(8, 0x42);

template <class W>
Bytes AsBytes(const W* words, std::size_t count) {
    Bytes b(count * sizeof(W));
    std::memcpy(b.data(), words, b.size());
    return b;
}

// The component's bytes once keyed and once destroyed.
struct Buffer {
    Bytes keyed, destroyed;
};

template <class T>
Buffer KeyAndDestroy(std::uint8_t rounds = 0) {
    alignas(T) unsigned char storage[sizeof(T)];
    T* c = new (storage) T;
    if constexpr (std::is_same_v<T, TRC5>) c->SetRounds(rounds);
    c->SetKey(AsKey(Key));
    RunByteArray(*c, Block, true);
    Buffer b;
    b.keyed.assign(storage, storage + sizeof storage);
    c->~T();
    b.destroyed.assign(storage, storage + sizeof storage);
    return b;
}

// How many 16-byte windows of `schedule`, at each 4-byte step, occur in `in`.
std::size_t WindowsFound(const Bytes& in, const Bytes& schedule) {
    std::size_t found = 0;
    for (std::size_t off = 0; off + 16 <= schedule.size(); off += 4) {
        const auto w = schedule.begin() + static_cast<std::ptrdiff_t>(off);
        if (std::search(in.begin(), in.end(), w, w + 16) != in.end()) ++found;
    }
    return found;
}

void ExpectWiped(const Buffer& b, const Bytes& schedule) {
    ASSERT_GT(WindowsFound(b.keyed, schedule), 0u) << "the schedule is not where the test looks";
    EXPECT_EQ(WindowsFound(b.destroyed, schedule), 0u) << "windows of the schedule outlive the component";
}

TEST(ScheduleWipe, Idea) {
    // The encryption subkeys: the key, then its rotations left by 25 bits.
    std::uint16_t ek[52];
    for (int i = 0; i < 8; ++i) ek[i] = static_cast<std::uint16_t>(Key[2 * i] << 8 | Key[2 * i + 1]);
    for (int i = 8; i < 52; ++i) {
        const int r = i % 8;
        const std::uint16_t high = r < 7 ? ek[i - 7] : ek[i - 15], low = r < 6 ? ek[i - 6] : ek[i - 14];
        ek[i] = static_cast<std::uint16_t>((high & 0x7f) << 9 | low >> 7);
    }
    ExpectWiped(KeyAndDestroy<TIDEA>(), AsBytes(ek, 52));
}

TEST(ScheduleWipe, Blowfish) {
    BF_KEY k;
    BF_set_key(&k, static_cast<int>(Key.size()), Key.data());
    std::uint32_t words[18 + 1024];
    std::copy(std::begin(k.P), std::end(k.P), words);
    std::copy(std::begin(k.S), std::end(k.S), words + 18);
    // The S-boxes are also kept a byte plane at a time: byte j (0: the most
    // significant) of every entry of a box.
    Bytes planes;
    for (int box = 0; box < 4; ++box)
        for (int j = 0; j < 4; ++j)
            for (int x = 0; x < 256; ++x)
                planes.push_back(static_cast<std::uint8_t>(k.S[256 * box + x] >> (24 - 8 * j)));
    const Buffer b = KeyAndDestroy<TBlowFish>();
    ExpectWiped(b, AsBytes(words, std::size(words)));
    ExpectWiped(b, planes);
}

TEST(ScheduleWipe, Rc4) {
    // The state after the same eight bytes of key stream.
    RC4_KEY k;
    RC4_set_key(&k, static_cast<int>(Key.size()), Key.data());
    std::uint8_t stream[8];
    RC4(&k, sizeof stream, Block.data(), stream);
    std::uint32_t state[256];
    std::copy(std::begin(k.data), std::end(k.data), state);
    ExpectWiped(KeyAndDestroy<TRC4>(), AsBytes(state, 256));
}

TEST(ScheduleWipe, Rc5) {
    for (const unsigned rounds : {8u, 255u}) {
        SCOPED_TRACE("rounds " + std::to_string(rounds));
        const std::size_t t = 2 * rounds + 2, c = Key.size() / 4;
        std::vector<std::uint32_t> s(t), l(c);
        for (std::size_t i = 0; i < Key.size(); ++i) l[i / 4] |= std::uint32_t{Key[i]} << (8 * (i % 4));
        s[0] = 0xB7E15163u;
        for (std::size_t i = 1; i < t; ++i) s[i] = s[i - 1] + 0x9E3779B9u;
        std::uint32_t a = 0, b = 0;
        for (std::size_t step = 0, i = 0, j = 0; step < 3 * std::max(t, c); ++step, i = (i + 1) % t, j = (j + 1) % c) {
            a = s[i] = std::rotl(s[i] + a + b, 3);
            b = l[j] = std::rotl(l[j] + a + b, static_cast<int>((a + b) & 31));
        }
        ExpectWiped(KeyAndDestroy<TRC5>(static_cast<std::uint8_t>(rounds)), AsBytes(s.data(), t));
    }
}

// The base's own buffers: the last chunk of text (here a distinct 4 KiB of
// plain text) does not outlive the component either.
TEST(ScheduleWipe, TheLastChunkOfText) {
    alignas(TIDEA) unsigned char storage[sizeof(TIDEA)];
    auto* c = new (storage) TIDEA;
    c->SetKey(AsKey(Key));
    const Bytes text = RandomBytes(TCrypto::ChunkSize, 77);
    c->SetInputType(SourceByteArray);
    c->InputPointer = text.data();
    Bytes out(text.size());
    c->OutputPointer = out.data();
    c->SetInputLength(static_cast<std::uint16_t>(text.size()));
    c->Encrypt(false);  // the chunk passes through DataBuffer
    const Bytes keyed(storage, storage + sizeof storage);
    c->~TIDEA();
    const Bytes destroyed(storage, storage + sizeof storage);
    ExpectWiped({keyed, destroyed}, text);
}

}  // namespace
}  // namespace morvane::test
