/*
 * Sends raw bytes to one of three receivers, tried in order: the installed hook, the device named
 * in the environment, then the `lp` program. Empty input succeeds before any of them is touched.
 */
#include "platform/tracker/PrinterPort.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/support/FileIO.h"
#include "platform/tracker/ProgramRunner.h"

namespace {

std::atomic<PrinterHook> sPrinterHook{nullptr};

status_t WriteToDevice(const char* device, const char* data, size_t size)
{
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal of this process.
    int fd = open(device, O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return StatusFromErrno(errno);
    status_t status = WriteAll(fd, data, size);
    // Some write errors show up only at close, so its result counts too, but an earlier error is
    // the one reported.
    if (close(fd) != 0 && status == B_OK)
        status = StatusFromErrno(errno);
    return status;
}

} // namespace

void SetPrinterHook(PrinterHook hook)
{
    sPrinterHook = hook;
}

status_t SendToPrinterPort(const void* data, size_t size)
{
    if (data == nullptr && size > 0)
        return B_BAD_VALUE;
    if (size == 0)
        return B_OK;
    if (PrinterHook hook = sPrinterHook)
        return hook(data, size);

    const char* device = getenv("DRAVO_PRINTER");
    if (device != nullptr && *device != '\0')
        return WriteToDevice(device, static_cast<const char*>(data), size);

    ProgramRun run;
    run.program = "lp";
    run.input = data;
    run.inputSize = size;
    return RunProgram(run);
}
