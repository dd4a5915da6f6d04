/*
 * Judges a file by its type, first byte, dBase check and separator counts, in that order, and
 * answers a list for what it cannot read, so that the loader reports the reason.
 */
#include "import/FileGuess.h"

#include <sys/stat.h>
#include <unistd.h>

#include "import/xBase.h"
#include "platform/support/FileIO.h"
#include "store/ProgramFolder.h"

FileGuess GuessFileKind(const char* path)
{
    if (path == nullptr || IsNodeTypeOk(path, "text/x-dv_data"))
        return kGuessList;
    // Not a FIFO or a device: the loader refuses those.
    struct stat st;
    int fd = OpenRegularFile(path, &st);
    if (fd < 0)
        return kGuessList;
    unsigned char head[4096];
    ssize_t got = read(fd, head, sizeof(head));
    close(fd);
    size_t n = got > 0 ? size_t(got) : 0;
    if (n == 0 || head[0] == 0x01)
        return kGuessList;
    {
        xBase table(path);
        if (table.CheckDBF())
            return kGuessDBase;
    }
    size_t commas = 0, quotes = 0, tabs = 0;
    for (size_t i = 0; i < n; i++) {
        commas += head[i] == ',';
        quotes += head[i] == '"';
        tabs += head[i] == '\t';
    }
    // A tie goes to tabs: 3 tabs and 3 commas give kGuessTabs, 3 tabs and 4 commas give kGuessCsv.
    if (tabs > 0 && tabs >= commas)
        return kGuessTabs;
    if (commas > 0 || quotes > 0)
        return kGuessCsv;
    return kGuessText;
}
