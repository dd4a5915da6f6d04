#pragma once
// Every test runs in temporary folders: XDG data and config homes, HOME and
// the program folder all live below one root made for the test program, so
// nothing is written into the real home.

#include <string>
#include <vector>

namespace testenv {

// The root of this test program's temporary folders (made fresh at start).
const std::string& Root();
// A new empty folder below the root.
std::string MakeTempDir(const char* hint = "t");
// The program folder the program sees (DRAVO_PROGRAM_DIR), with trailing "/".
std::string ProgramDir();

// The environment variable's value, empty when it is not set.
std::string Env(const char* name);
bool IsFolder(const std::string& path);

std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& content);
// Absolute path of a file below tests/ in the source tree.
std::string SourcePath(const std::string& relative);
// This test program's own executable, and a program built beside it (the
// build puts every program into one bin folder).
std::string SelfPath();
std::string BuiltProgram(const std::string& name);

// What a program run by RunProgram left behind.
struct ProgramResult
{
    int status; // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs program with the arguments and extra environment settings
// ("NAME=value"), no shell in between, and collects its output.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});

} // namespace testenv
