#pragma once
// The one channel for diagnostics: standard output in the desktop program,
// standard error (or nothing) in the command-line engine, so that its
// standard output carries only results.

#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Where diagnostics go; null silences them. Standard output by default.
void SetDiagnosticsStream(FILE* stream);
FILE* DiagnosticsStream();

void DiagPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DiagVPrintf(const char* format, va_list args);
void DiagWrite(const void* data, size_t size);
