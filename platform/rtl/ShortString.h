// The short string of the run time: a length and up to 255 single-byte
// characters, held inside the object (no heap copy of a key can linger).
// A longer text assigned to one is cut at 255 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/WipeMemory.h"

namespace morvane {

class TShortString {
public:
    static constexpr std::size_t Capacity = 255;

    TShortString() = default;
    explicit TShortString(std::string_view text) { Assign(text); }
    ~TShortString() { WipeMemory(data_, sizeof data_); }

    // The characters beyond the new length become zero, so nothing of an
    // earlier, longer value survives in the storage.
    void Assign(std::string_view text) {
        const std::size_t n = text.size() < Capacity ? text.size() : Capacity;
        for (std::size_t i = 0; i < Capacity; ++i) data_[i] = i < n ? text[i] : '\0';
        length_ = static_cast<std::uint8_t>(n);
    }

    std::string_view View() const { return {data_, length_}; }
    std::size_t Length() const { return length_; }
    bool Empty() const { return length_ == 0; }
    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(data_); }
    std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(data_[i]); }

    // Shortens the value; the characters stay in the storage.
    void SetLength(std::size_t n) {
        if (n < length_) length_ = static_cast<std::uint8_t>(n);
    }

    // Overwrites the characters with zeros; the length stays.
    void Wipe() { WipeMemory(data_, length_); }

private:
    std::uint8_t length_ = 0;
    char data_[Capacity] = {};
};

}  // namespace morvane
