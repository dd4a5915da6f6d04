// The wildcard matcher on any text and pattern: the input is the text, a NUL,
// then the pattern. Where the recursive matcher of old finishes quickly it
// must agree; the lowered form must agree with matching a lowered copy.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store/Search.h"

namespace {

// Recursive matcher, trying every occurrence in turn; budget bounds its
// time, false when spent.
bool Reference(const char* t, const char* p, long& budget, bool& spent)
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
                if (*s == d && Reference(s + 1, p + 2, budget, spent))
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(memchr(bytes, '\0', size));
    std::string text(bytes, nul != nullptr ? static_cast<size_t>(nul - bytes) : size);
    std::string pattern;
    if (nul != nullptr)
        pattern.assign(nul + 1, size - static_cast<size_t>(nul + 1 - bytes));
    pattern.resize(strlen(pattern.c_str()));

    const bool match = WildSrch(text.c_str(), pattern.c_str(), false);
    if (WildSrch(text.c_str(), pattern.c_str(), true) != match)
        abort();
    long budget = 200000;
    bool spent = false;
    bool expected = Reference(text.c_str(), pattern.c_str(), budget, spent);
    if (!spent && expected != match)
        abort();

    std::string lowered = text;
    for (char& c : lowered)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (WildSrchLowered(text.c_str(), pattern.c_str()) !=
        WildSrch(lowered.c_str(), pattern.c_str(), false))
        abort();
    return 0;
}
