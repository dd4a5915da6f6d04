// The wildcard matcher on any text and pattern: the input is the text, a NUL,
// then the pattern. Where the recursive matcher of old finishes quickly it
// must agree; the lowered form must agree with matching a folded copy
// against the folded pattern.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store/Search.h"
#include "tests/support/ReferenceMatcher.h"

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
    bool expected = reference::WildMatch(text.c_str(), pattern.c_str(), budget, spent);
    if (!spent && expected != match)
        abort();

    if (WildSrchLowered(text.c_str(), pattern.c_str()) !=
        WildSrch(reference::Folded(text).c_str(), reference::Folded(pattern, false).c_str(), false))
        abort();
    return 0;
}
