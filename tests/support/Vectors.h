// Reads the known-answer vector files (tests/vectors/*.jsonl): one flat JSON
// object per line; only string, number and null fields are needed.
#pragma once

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvane::test {

struct Vector {
    std::map<std::string, std::string> fields;  // strings unquoted, numbers as text, null as ""
    std::size_t line = 0;

    const std::string& operator[](const std::string& key) const {
        static const std::string none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    bool Has(const std::string& key) const { return fields.count(key) != 0; }
};

// One line of a vector file: a flat JSON object. Every read is bounded;
// a malformed line raises with its number instead of reading past its end.
class TVectorLine {
public:
    TVectorLine(const std::string& text, std::size_t number) : text_(text), number_(number) {}

    Vector Parse() {
        Vector v;
        v.line = number_;
        Expect('{');
        for (SkipSpace(); Peek() != '}';) {
            const std::string key = String();
            SkipSpace();
            Expect(':');
            SkipSpace();
            if (Peek() == '"') {
                v.fields[key] = String();
            } else if (Peek() == '[') {
                while (Next() != ']') {
                }
                v.fields[key] = "";
            } else {
                std::string raw;
                while (Peek() != ',' && Peek() != '}') raw += Next();
                v.fields[key] = raw == "null" ? "" : raw;
            }
            SkipSpace();
            if (Peek() == ',') Next();
            SkipSpace();
        }
        return v;
    }

private:
    [[noreturn]] void Fail() const { throw std::runtime_error("malformed vector line " + std::to_string(number_)); }
    char Peek() const { return i_ < text_.size() ? text_[i_] : (Fail(), '\0'); }
    char Next() {
        const char c = Peek();
        ++i_;
        return c;
    }
    void Expect(char c) {
        if (Next() != c) Fail();
    }
    void SkipSpace() {
        while (i_ < text_.size() && text_[i_] == ' ') ++i_;
    }
    std::string String() {
        Expect('"');
        std::string s;
        for (char c = Next(); c != '"'; c = Next()) s += c == '\\' ? Next() : c;
        return s;
    }

    const std::string& text_;
    std::size_t number_;
    std::size_t i_ = 0;
};

inline std::vector<Vector> LoadVectors(const std::string& file) {
    std::ifstream in(std::string(MORVANE_VECTORS_DIR) + "/" + file);
    if (!in) throw std::runtime_error("missing vector file " + file);
    std::vector<Vector> vectors;
    std::string text;
    std::size_t number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty()) vectors.push_back(TVectorLine(text, number).Parse());
    }
    return vectors;
}

}  // namespace morvane::test
