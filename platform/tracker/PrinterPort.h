#pragma once
// The printer port. By default the bytes go to the system's print queue:
// `lp` is started without a shell and reads them on its standard input.
// The setting DRAVO_PRINTER names a device file (or any file) that receives
// the raw bytes instead, appended. Nothing is converted on our side.

#include <cstddef>

#include "platform/support/SupportDefs.h"

// The old system's printer device; SendToPrinterPort takes its bytes.
#define B_PARALLEL_PRINTER_DEVICE "/dev/parallel/parallel1"

// B_OK once every byte was handed over; otherwise why not. No bytes send
// nothing.
status_t SendToPrinterPort(const void* data, size_t size);

// A hook that receives the bytes instead (tests); null restores the normal
// behaviour.
typedef status_t (*PrinterHook)(const void* data, size_t size);
void SetPrinterHook(PrinterHook hook);
