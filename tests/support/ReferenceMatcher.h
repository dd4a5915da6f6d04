#pragma once
// The wildcard matcher as first written, for the fast one to agree with:
// '?' takes one byte, '*' any run, and the byte after a '*' is tried at
// every place it occurs in turn, recursively. Slow on purpose; a budget
// bounds its work on patterns a fuzzer makes.

#include <climits>
#include <cstdint>
#include <string>

#include "store/CaseFold.h"

namespace reference {

// True when text t matches pattern p. Each step spends one of budget; when
// it is spent the answer is false and spent is set.
inline bool WildMatch(const char* t, const char* p, long& budget, bool& spent)
{
    for (;; p++, t++) {
        if (--budget < 0) {
            spent = true;
            return false;
        }
        char c = *p;
        if (c == '\0')
            return *t == '\0';
        if (c == '?') {
            if (*t == '\0')
                return false;
            continue;
        }
        if (c == '*') {
            char d = p[1];
            if (d == '\0')
                return true;
            for (const char* s = t; *s != '\0'; s++) {
                // the scan for the next literal spends the budget as well
                if (--budget < 0) {
                    spent = true;
                    return false;
                }
                if (*s == d && WildMatch(s + 1, p + 2, budget, spent))
                    return true;
                if (spent)
                    return false;
            }
            return false;
        }
        if (c != *t)
            return false;
    }
}

inline bool WildMatch(const char* text, const char* pattern)
{
    long budget = LONG_MAX;
    bool spent = false;
    return WildMatch(text, pattern, budget, spent);
}

// The text folded as the matcher folds it when case handling is off: each
// well-formed UTF-8 character (shortest form, no surrogate, at most
// U+10FFFF) replaced by its simple case folding, A to Z lowered unless
// ascii is false (a pattern keeps its capitals), every other byte as it is.
// Decoded one character at a time, by the definition of UTF-8.
inline std::string Folded(const std::string& text, bool ascii = true)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        uint32_t cp = length == 1 ? c : c & (0x7F >> length);
        bool good = c < 0x80 || (c >= 0xC0 && i + length <= text.size());
        for (size_t k = 1; good && k < length; k++) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            good = (next & 0xC0) == 0x80;
            cp = cp << 6 | (next & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        good = good && cp >= least[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!good) {
            out += text[i];
            i++;
            continue;
        }
        if (length == 1) {
            out += ascii && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c);
            i++;
            continue;
        }
        uint32_t f = SimpleFold(cp);
        if (f < 0x80) {
            out += static_cast<char>(f);
        } else if (f < 0x800) {
            out += static_cast<char>(0xC0 | (f >> 6));
            out += static_cast<char>(0x80 | (f & 0x3F));
        } else if (f < 0x10000) {
            out += static_cast<char>(0xE0 | (f >> 12));
            out += static_cast<char>(0x80 | ((f >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (f & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (f >> 18));
            out += static_cast<char>(0x80 | ((f >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((f >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (f & 0x3F));
        }
        i += length;
    }
    return out;
}

// What the lowered matcher must agree with: the folded text against the
// folded pattern.
inline bool LoweredMatch(const std::string& text, const std::string& pattern)
{
    return WildMatch(Folded(text).c_str(), Folded(pattern, false).c_str());
}

} // namespace reference
