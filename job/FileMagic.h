// What a file's first bytes look like, in the words of libmagic (the library
// behind file(1)).
//
// libmagic is loaded at run time, once per process, so that morvane-cli
// runs without it: a system without the library or its database simply
// cannot tell, which never counts as evidence that a decryption is right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace morvane {

class IFileMagic {
public:
    virtual ~IFileMagic() = default;
    // The first clause of the description ("POSIX tar archive", "data" for
    // bytes it does not recognise); nothing when it cannot tell at all.
    virtual std::optional<std::string> Describe(const std::uint8_t* data, std::size_t size) = 0;
    // Why it cannot tell ("libmagic.so.1 is not installed"); empty when it can.
    virtual std::string Problem() = 0;
};

class TLibMagic final : public IFileMagic {
public:
    // The library's file name for dlopen; the environment variable
    // MORVANE_LIBMAGIC, when set, names another (the tests point it at a
    // library that does not exist).
    static constexpr const char* Library = "libmagic.so.1";

    // The process's one instance, loaded on first use.
    static TLibMagic& Process();

    explicit TLibMagic(std::string library);
    ~TLibMagic() override;
    TLibMagic(const TLibMagic&) = delete;
    TLibMagic& operator=(const TLibMagic&) = delete;

    // Thread-safe; libmagic itself is not, so calls take turns.
    std::optional<std::string> Describe(const std::uint8_t* data, std::size_t size) override;
    std::string Problem() override;

private:
    struct TLoaded;
    void Load();

    std::string library_;
    std::mutex mutex_;
    bool tried_ = false;
    std::string problem_;
    std::unique_ptr<TLoaded> loaded_;
};

// The description's first clause, printable ASCII only, at most 60 characters.
std::string FirstClause(const std::string& description);

}  // namespace morvane
