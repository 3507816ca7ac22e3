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

inline std::vector<Vector> LoadVectors(const std::string& file) {
    std::ifstream in(std::string(MORVANE_VECTORS_DIR) + "/" + file);
    if (!in) throw std::runtime_error("missing vector file " + file);
    std::vector<Vector> vectors;
    std::string text;
    std::size_t number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (text.empty()) continue;
        Vector v;
        v.line = number;
        std::size_t i = text.find('{') + 1;
        auto skipSpace = [&] {
            while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
        };
        auto readString = [&] {
            std::string s;
            for (++i; text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
                s += text[i];
            }
            ++i;
            return s;
        };
        for (skipSpace(); i < text.size() && text[i] == '"'; skipSpace()) {
            const std::string key = readString();
            i = text.find(':', i) + 1;
            while (text[i] == ' ') ++i;
            if (text[i] == '"') {
                v.fields[key] = readString();
            } else if (text[i] == '[') {
                i = text.find(']', i) + 1;
                v.fields[key] = "";
            } else {
                const std::size_t end = text.find_first_of(",}", i);
                const std::string raw = text.substr(i, end - i);
                v.fields[key] = raw == "null" ? "" : raw;
                i = end;
            }
        }
        vectors.push_back(v);
    }
    return vectors;
}

}  // namespace morvane::test
