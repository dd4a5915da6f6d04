/*
 * Turns three platform services into plain true or false answers; the functions share no state of
 * their own.
 */
#include "report/ReportPlatform.h"

#include <cstring>

#include "platform/storage/Node.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/Locker.h"
#include "platform/tracker/Opener.h"
#include "platform/tracker/PrinterPort.h"
#include "store/FileToRam.h"

bool TypeResultFile(const char* path, const char* mimeType)
{
    BNode node(path);
    if (node.InitCheck() != B_OK)
        return false;
    DiagPrintf("Node ok!\n");
    node.RewindAttrs();
    // The NUL is counted, so "text/html" is written as 10 bytes; a shorter write answers false.
    size_t length = strlen(mimeType) + 1;
    return node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, mimeType, length) ==
           static_cast<ssize_t>(length);
}

bool OpenResultFile(const char* path)
{
    return OpenWithDesktop(path) == B_OK;
}

bool PrintBuffer(FileToRam& buffer)
{
    BAutolock hold(buffer.lock);
    // An empty buffer has nothing to send and counts as success.
    if (buffer.data == nullptr || buffer.size <= 0)
        return true;
    return SendToPrinterPort(buffer.data, static_cast<size_t>(buffer.size)) == B_OK;
}
