#pragma once
// Files without a type and the type the desktop must give them: the same
// cases for the installed MIME package and for the one the program writes
// at its first start, which knows files by their content only.

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "tests/support/TestEnv.h"

namespace typecases {

struct Case
{
    const char* name;
    std::string content;
    const char* type; // null: none of ours
    bool byName;      // known by its name, not by its content
};

inline const Case kCases[] = {
    // A data file has no name of its kind: its cards show it.
    {"Adressen",
     "\x01"
     "Ada\x02Lovelace\x02\x01"
     "Alan\x02Turing\x02",
     "text/x-dv_data", false},
    {"one card", "\x01x\x02", "text/x-dv_data", false},
    // The field end may come late in a long first field.
    {"long field", "\x01" + std::string(3000, 'a') + "\x02", "text/x-dv_data", false},
    // A report by its name, whatever it holds, and by its head line.
    {"Adressen-report", "any text\n", "text/x-dv_report", true},
    {"-report", "\"Name: \" $1\n", "text/x-dv_report", true},
    {"old form-reports", "any text\n", "text/x-dv_report", true},
    {"renamed", "# Adressen-report ! \n\"Name: \" $1\n", "text/x-dv_report", false},
    // Neither: a card mark without a field end, a field end too late, plain text.
    {"mark only",
     "\x01"
     "abc",
     nullptr, false},
    {"late field end", "\x01" + std::string(5000, 'a') + "\x02", nullptr, false},
    {"notes", "plain words\n", nullptr, false},
};

// Writes each case into dir, untyped, and checks the type it gets; cases
// known by their name only are left out unless withNames.
inline void CheckCases(const std::string& dir, bool withNames)
{
    for (const Case& c : kCases) {
        if (c.byName && !withNames)
            continue;
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(testenv::WriteFile(path, c.content));
        BNode node(path.c_str());
        char type[B_MIME_TYPE_LENGTH] = "";
        const status_t status = BNodeInfo(&node).GetType(type);
        if (c.type == nullptr)
            EXPECT_TRUE(status != B_OK || (strcmp(type, "text/x-dv_data") != 0 &&
                                           strcmp(type, "text/x-dv_report") != 0))
                << type;
        else
            EXPECT_STREQ(status == B_OK ? type : "(none)", c.type);
    }
}

} // namespace typecases
