#pragma once
// The wildcard matcher as first written, for the fast one to agree with:
// '?' takes one byte, '*' any run, and the byte after a '*' is tried at
// every place it occurs in turn, recursively. Slow on purpose; a budget
// bounds its work on patterns a fuzzer makes.

#include <climits>
#include <string>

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

// The text with A to Z lowered, every other byte as it is: what the
// lowered matcher must agree with.
inline std::string Lowered(std::string text)
{
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

} // namespace reference
