#pragma once
// Starts a program directly (no shell), so every argument reaches it as
// given, and waits for it to end.

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

struct ProgramRun
{
    // The program (looked up in PATH when it holds no "/") and its
    // arguments, argv[0] excluded.
    std::string program;
    std::vector<std::string> arguments;
    // Bytes written to the program's standard input (closed after them).
    const void* input = nullptr;
    size_t inputSize = 0;
    // Standard output goes nowhere unless kept; standard error is shared.
    bool quietErrors = false;
};

// B_OK when the program ran and exited 0; B_ENTRY_NOT_FOUND (or another
// status) when it could not be started; B_ERROR when it failed or died.
// exitCode, when given, receives the exit code (-1 after a signal).
status_t RunProgram(const ProgramRun& run, int* exitCode = nullptr);
