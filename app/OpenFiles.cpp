/*
 * Turns command-line arguments into an intent and a list of files, then spreads the files over the
 * windows. ParseFileArguments only sorts the words; OpenFiles picks a branch for each file, to
 * wipe, decrypt or encrypt, and fills in the boxes. One set of claimed windows runs through all
 * branches, so earlier files win and the order of the arguments matters. The naming helpers check
 * the disk to propose outputs that are not there yet.
 */
#include "app/OpenFiles.h"

#include <sys/stat.h>

#include <set>

#include "cipher/Registry.h"
#include "platform/forms/Text.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "windows/BlowfishWindow.h"
#include "windows/DesWindow.h"
#include "windows/FileWiperWindow.h"
#include "windows/IdeaWindow.h"
#include "windows/Rc4Window.h"
#include "windows/Rc5Window.h"
#include "windows/XorWindow.h"

namespace morvane {

namespace {

// A window with a source and an output box, and the cipher it works with.
struct TFileWindow {
    const char* Cipher;
    TForm* Form;
    TEdit* Source;
    TEdit* Output;
};

// Reads the boxes of all six forms at once, so Form101 to Form106 must exist before the call.
std::vector<TFileWindow> FileWindows(const TWindows& w) {
    // clang-format off
    return {
        {"xor",      w.Form101, w.Form101->Edit2, w.Form101->Edit3},
        {"des",      w.Form102, w.Form102->Edit2, w.Form102->Edit3},
        {"idea",     w.Form103, w.Form103->Edit2, w.Form103->Edit3},
        {"blowfish", w.Form104, w.Form104->Edit2, w.Form104->Edit3},
        {"rc4",      w.Form105, w.Form105->Edit2, w.Form105->Edit3},
        {"rc5",      w.Form106, w.Form106->Edit2, w.Form106->Edit3},
    };
    // clang-format on
}

// FindCipher's result is dereferenced at once, so each name in the table above must be a
// registered cipher.
std::string Extension(const TFileWindow& w) { return std::string(FindCipher(w.Cipher)->Extension); }

// The desktop matches extensions without regard to case (shared-mime-info's
// globs), and so does this.
bool EndsWithExtension(const std::string& path, const std::string& extension) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, the start of a bare name.
    const std::size_t name = path.rfind('/') + 1;
    // Something must remain once the extension is cut: "/a/.xor" has 7 characters and its name
    // starts at 3, so 7 <= 3 + 4 and it does not match.
    if (path.size() <= name + extension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = path[path.size() - extension.size() + i];
        // Only the path's letter is lowered, so the registered extension has to be in lower case.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != extension[i]) return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as an
    // existing name.
    return ::lstat(path.c_str(), &st) == 0;
}

// `path` itself when nothing has that name, else "NAME (2)TAIL" and up,
// where TAIL is the name's last extension ("plan (2).txt").
std::string FreeName(const std::string& path) {
    if (!Exists(path)) return path;
    const std::size_t name = path.rfind('/') + 1;
    std::size_t dot = path.rfind('.');
    // A dot in a directory ("/a.b/plan") or at the start of the name ("/a/.profile") begins no
    // tail; the number then goes at the very end.
    if (dot == std::string::npos || dot <= name) dot = path.size();
    for (int n = 2;; ++n) {
        std::string candidate = path.substr(0, dot);
        candidate += " (" + std::to_string(n) + ")";
        candidate += path.substr(dot);
        if (!Exists(candidate)) return candidate;
    }
}

// FreeName for an encrypted output: the number goes before the cipher's
// extension, which stays last.
std::string FreeEncryptedName(const std::string& source, const std::string& extension) {
    // For "plan.txt" and ".bf" this tries "plan.txt.bf", then "plan.txt (2).bf", which is still
    // recognised as Blowfish when opened later.
    if (!Exists(source + extension)) return source + extension;
    for (int n = 2;; ++n) {
        std::string candidate = source;
        candidate += " (" + std::to_string(n) + ")";
        candidate += extension;
        if (!Exists(candidate)) return candidate;
    }
}

}  // namespace

TFileArguments ParseFileArguments(const std::vector<std::string>& arguments) {
    TFileArguments parsed;
    bool options = true;
    for (const auto& a : arguments) {
        // After the first "--" every word is a file, even "--wipe" or a second "--". A lone "-" is
        // a file too, and of several intents the last one given holds.
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--encrypt") {
            parsed.Intent = TFileIntent::Encrypt;
        } else if (options && a == "--wipe") {
            parsed.Intent = TFileIntent::Wipe;
        } else if (options && a.size() > 1 && a[0] == '-') {
            throw Exception("unknown option " + a);
        } else {
            parsed.Files.push_back(a);
        }
    }
    return parsed;
}

std::vector<std::string> OpenFiles(const TWindows& windows, const TFileArguments& arguments) {
    const std::vector<TFileWindow> fileWindows = FileWindows(windows);
    // Windows that already hold a file from this call. insert both tests and claims: its second is
    // false when the window was there before.
    std::set<const TForm*> taken;
    std::vector<std::string> left;
    for (const auto& given : arguments.Files) {
        const std::string path = ExpandFileName(given);
        if (arguments.Intent == TFileIntent::Wipe) {
            if (!taken.insert(windows.Form107).second) {
                // The name is returned as it was given, not expanded, so the caller can report it
                // as the user wrote it.
                left.push_back(given);
                continue;
            }
            windows.Form107->Edit1->setText(PathText(path));
            windows.Form107->Show();
            continue;
        }
        const TFileWindow* encrypted = nullptr;
        // With --encrypt the search is skipped, so "a.bf" is treated as plain input and Blowfish
        // proposes "a.bf.bf".
        if (arguments.Intent == TFileIntent::Open)
            for (const auto& w : fileWindows)
                if (EndsWithExtension(path, Extension(w))) encrypted = &w;
        if (encrypted != nullptr) {
            if (!taken.insert(encrypted->Form).second) {
                left.push_back(given);
                continue;
            }
            encrypted->Source->setText(PathText(path));
            // "plan.txt.bf" loses its last 3 characters and becomes "plan.txt", or "plan (2).txt"
            // if that exists.
            encrypted->Output->setText(PathText(FreeName(path.substr(0, path.size() - Extension(*encrypted).size()))));
            encrypted->Form->Show();
            continue;
        }
        // A file to encrypt claims every cipher window still free and shows none. Given "a.idea
        // b.txt c.txt", the first takes Form103, the second the other five, and the third is
        // returned.
        bool placed = false;
        for (const auto& w : fileWindows) {
            if (!taken.insert(w.Form).second) continue;
            w.Source->setText(PathText(path));
            w.Output->setText(PathText(FreeEncryptedName(path, Extension(w))));
            placed = true;
        }
        if (!placed) left.push_back(given);
    }
    return left;
}

}  // namespace morvane
