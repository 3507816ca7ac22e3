/*
 * Describes bytes by asking libmagic, which is opened with dlopen on the first question rather
 * than linked. Both queries take the mutex and go through a load step whose outcome, success or
 * failure, is kept for the object's life. After a failure no library is held, so descriptions come
 * back empty and the stored reason says why.
 */
#include "job/FileMagic.h"

#include <dlfcn.h>
#include <magic.h>

#include <cstdlib>

namespace morvane {

// The four entry points of libmagic that are used, with the prototypes of
// its header.
struct TLibMagic::TLoaded {
    void* handle = nullptr;
    decltype(&magic_open) open = nullptr;
    decltype(&magic_load) load = nullptr;
    decltype(&magic_buffer) buffer = nullptr;
    decltype(&magic_close) close = nullptr;
    magic_t cookie = nullptr;

    // A cookie exists only once all four symbols were found, so close is set here. It must run
    // before dlclose can unmap its code.
    ~TLoaded() {
        if (cookie != nullptr) close(cookie);
        if (handle != nullptr) ::dlclose(handle);
    }
};

TLibMagic& TLibMagic::Process() {
    // The environment is read once, on the first call; an empty variable counts as unset.
    static TLibMagic magic([] {
        const char* name = std::getenv("MORVANE_LIBMAGIC");
        return std::string(name != nullptr && *name != '\0' ? name : Library);
    }());
    return magic;
}

TLibMagic::TLibMagic(std::string library) : library_(std::move(library)) {}

TLibMagic::~TLibMagic() = default;

namespace {

template <class F>
F Symbol(void* handle, const char* name) {
    return reinterpret_cast<F>(::dlsym(handle, name));
}

}  // namespace

void TLibMagic::Load() {
    if (tried_) return;
    tried_ = true;
    auto loaded = std::make_unique<TLoaded>();
    loaded->handle = ::dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded->handle == nullptr) {
        problem_ = library_ + " is not installed";
        return;
    }
    loaded->open = Symbol<decltype(&magic_open)>(loaded->handle, "magic_open");
    loaded->load = Symbol<decltype(&magic_load)>(loaded->handle, "magic_load");
    loaded->buffer = Symbol<decltype(&magic_buffer)>(loaded->handle, "magic_buffer");
    loaded->close = Symbol<decltype(&magic_close)>(loaded->handle, "magic_close");
    if (!loaded->open || !loaded->load || !loaded->buffer || !loaded->close) {
        problem_ = library_ + " is not libmagic";
        return;
    }
    // Compressed data is named, never unpacked.
    loaded->cookie = loaded->open(MAGIC_NONE);
    if (loaded->cookie == nullptr) {
        problem_ = "libmagic cannot start";
        return;
    }
    if (loaded->load(loaded->cookie, nullptr) != 0) {
        problem_ = "the file type database of libmagic cannot be loaded";
        return;
    }
    // Reached only when the whole load worked; each earlier return destroys the local object,
    // which closes what was opened so far.
    loaded_ = std::move(loaded);
}

std::optional<std::string> TLibMagic::Describe(const std::uint8_t* data, std::size_t size) {
    const std::lock_guard lock(mutex_);
    Load();
    if (!loaded_) return std::nullopt;
    // The text belongs to the cookie and lasts until its next use, so it is copied while the lock
    // is held.
    const char* description = loaded_->buffer(loaded_->cookie, data, size);
    if (description == nullptr) return std::nullopt;
    return FirstClause(description);
}

std::string TLibMagic::Problem() {
    const std::lock_guard lock(mutex_);
    Load();
    return problem_;
}

std::string FirstClause(const std::string& description) {
    std::string clause;
    for (std::size_t i = 0; i < description.size() && clause.size() < 60; ++i) {
        const char c = description[i];
        // A comma ends the clause only before a space: "PDF document, version 1.7" gives "PDF
        // document", while "1,2" stays whole.
        if (c == ',' && i + 1 < description.size() && description[i + 1] == ' ') break;
        if (c >= 0x20 && c < 0x7F) clause += c;
    }
    while (!clause.empty() && clause.back() == ' ') clause.pop_back();
    return clause;
}

}  // namespace morvane
