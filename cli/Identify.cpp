/*
 * Runs the search for a file's cipher and either reports the candidates or settles on one.
 * RunIdentify reads the password, hands it to Identify and prints the plausible candidates on
 * standard output, while notes and the failure message go through Complain to standard error.
 * ChooseCandidate makes the same search with the key already in the job settings, accepts a single
 * result and writes it back there. CheckAutoSource has to come before it, since the job reads the
 * source again after the search.
 */
#include "cli/Identify.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>

#include "cli/Complain.h"
#include "cli/Password.h"
#include "job/Identify.h"
#include "platform/rtl/Cp1252.h"

namespace morvane::cli {

namespace {

// The dash marks a setting the cipher does not have; PrintJson tests the same conditions for
// itself and writes null instead.
std::string Mode(const TCandidate& c) { return c.Cipher->Kind == TCipherKind::Block ? ModeName(c.Mode) : "-"; }
std::string Rounds(const TCandidate& c) { return c.Cipher->HasRounds ? std::to_string(c.Rounds) : "-"; }
std::string Level(const TCandidate& c) { return c.Cipher->HasLevel ? LevelName(c.Level) : "-"; }

// Pads but does not cut: a text as long as its column, or longer, runs straight into the next one.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// A JSON string: the names are printable ASCII, but quotes and
// backslashes are escaped all the same.
std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void PrintTable(const std::vector<TCandidate>& candidates) {
    std::cout << "RANK  CIPHER    MODE  ROUNDS  LEVEL   LOOKS LIKE\n";
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const TCandidate& c = candidates[i];
        const std::string looks = c.Verdict.LooksLike.empty() ? "data that is not random" : c.Verdict.LooksLike;
        std::cout << Padded(std::to_string(i + 1), 6) << Padded(std::string(c.Cipher->Name), 10) << Padded(Mode(c), 6)
                  << Padded(Rounds(c), 8) << Padded(Level(c), 8) << looks << '\n';
    }
}

void PrintJson(const std::vector<TCandidate>& candidates) {
    std::cout << "[";
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const TCandidate& c = candidates[i];
        const bool block = c.Cipher->Kind == TCipherKind::Block;
        char bits[32];
        std::snprintf(bits, sizeof bits, "%.1f", c.Verdict.Bits);
        // The separator goes before an entry, so the last one has no trailing comma; an empty list
        // closes as [] on one line.
        std::cout << (i == 0 ? "\n" : ",\n") << "  {\"rank\": " << i + 1
                  << ", \"cipher\": " << Json(std::string(c.Cipher->Name))
                  << ", \"mode\": " << (block ? Json(Mode(c)) : "null")
                  << ", \"rounds\": " << (c.Cipher->HasRounds ? Rounds(c) : "null")
                  << ", \"level\": " << (c.Cipher->HasLevel ? Json(Level(c)) : "null")
                  << ", \"looks_like\": " << (c.Verdict.LooksLike.empty() ? "null" : Json(c.Verdict.LooksLike))
                  << ", \"evidence_bits\": " << bits << "}";
    }
    std::cout << (candidates.empty() ? "]\n" : "\n]\n");
}

// "des ecb, rc5 cbc 12 rounds"
std::string List(const std::vector<TCandidate>& candidates) {
    std::string list;
    for (const auto& c : candidates) list += (list.empty() ? "" : ", ") + Describe(c);
    return list;
}

const char* const NoneFits = "no cipher, mode, rounds or level gives a plausible output with this password";

}  // namespace

bool RunIdentify(const Options& o) {
    const std::string& file = o.files.front();
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw EFileRefused(file, "is a directory");
    std::string key = ReadPassword(o);
    TIdentifyOptions options;
    options.AllRounds = o.allRounds;
    TIdentification found;
    // The key is wiped on the failing path too, before the exception goes on to the caller.
    try {
        found = Identify(file, key, options);
    } catch (...) {
        WipeString(key);
        throw;
    }
    WipeString(key);
    // An empty result still prints the table's heading or [], so standard output keeps its form
    // when nothing fits.
    o.json ? PrintJson(found.Plausible) : PrintTable(found.Plausible);
    bool chained = false;
    for (const auto& c : found.Plausible)
        chained = chained || (c.Cipher->Kind == TCipherKind::Block && c.Mode != ECBMode);
    if (chained) Note("in cbc and cfb the first 8 bytes need the right --iv");
    if (!found.Plausible.empty()) return true;
    Complain(file, NoneFits);
    // A named form is needed besides plausibility, because the note quotes that name.
    if (found.AsItIs.Plausible() && !found.AsItIs.LooksLike.empty())
        Note(file + " itself looks like: " + found.AsItIs.LooksLike + "; is it encrypted at all?");
    return false;
}

void CheckAutoSource(const std::string& source) {
    struct stat st {};
    // A failed stat passes, so a missing file is not reported at this point.
    if (::stat(source.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw EFileRefused(source, "is not a regular file, and -c auto reads SOURCE twice; name the cipher with -c");
}

// The refusals come before the first write to settings, so after one of them the mode, IV, rounds
// and level are as they were. The result refers to what the candidate's Cipher points to, not to
// the local vector, which is gone on return.
const TCipherInfo& ChooseCandidate(const Options& o, const std::string& source, TJobSettings& settings) {
    TIdentifyOptions options;
    options.AllRounds = o.allRounds;
    const auto found = Identify(source, settings.Key, options).Plausible;
    if (found.empty()) throw Exception("-c auto: " + std::string(NoneFits));
    if (found.size() > 1) throw Exception("-c auto: several fit (" + List(found) + "); choose with -c, -m, -r or -l");
    const TCandidate& c = found.front();
    const bool chained = c.Cipher->Kind == TCipherKind::Block && c.Mode != ECBMode;
    if (chained && !o.iv) throw Exception("-c auto: " + source + " looks like " + Describe(c) + "; give its --iv");
    settings.Mode = c.Mode;
    // Replaces the IV that the settings came with; the check above has made sure that a chained
    // mode has one to convert.
    settings.IVector = chained ? Utf8ToCp1252(*o.iv) : std::string();
    settings.Rounds = c.Rounds;
    settings.Level = c.Level;
    if (!o.quiet) Note("-c auto chose " + Describe(c));
    return *c.Cipher;
}

}  // namespace morvane::cli
