#pragma once
// Test helpers: a store whose result stream and diagnostics are read back.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/support/Diagnostics.h"
#include "report/VyVarRam.h"
#include "tests/support/TestEnv.h"

// A stream into memory.
class MemoryStream
{
  public:
    MemoryStream() : fFile(open_memstream(&fBuffer, &fSize)) {}
    ~MemoryStream()
    {
        fclose(fFile);
        free(fBuffer);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FILE* File() { return fFile; }
    std::string Take()
    {
        fflush(fFile);
        std::string text(fBuffer + fSeen, fSize - fSeen);
        fSeen = fSize;
        return text;
    }

  private:
    char* fBuffer = nullptr;
    size_t fSize = 0;
    size_t fSeen = 0;
    FILE* fFile;
};

// Diagnostics go to memory while this lives.
class DiagCapture
{
  public:
    DiagCapture() : fOld(DiagnosticsStream()) { SetDiagnosticsStream(fStream.File()); }
    ~DiagCapture() { SetDiagnosticsStream(fOld); }
    std::string Take() { return fStream.Take(); }

  private:
    MemoryStream fStream;
    FILE* fOld;
};

// A selector-like store (predefined variables set) writing into memory; its
// dump goes into a folder of its own.
class StoreWithOutput
{
  public:
    explicit StoreWithOutput(unsigned long size = 10240)
    {
        store.Init("SELECTOR.vvr", size);
        store.AddDefVars();
        dumpFolder = testenv::MakeTempDir("dump") + "/";
        store.SetDumpFolder(dumpFolder.c_str());
        store.SetStreamToHandle(0, output.File());
    }
    std::string Run(const char* line)
    {
        store.ZerlegeLine(line);
        return output.Take();
    }

    VyVarRam store;
    MemoryStream output;
    std::string dumpFolder;
};
