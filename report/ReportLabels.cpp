// Label scanning of report files in a file buffer: target sections and card
// templates run from the line after their label line to the next label line.

#include <cstring>

#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "report/ReportJob.h"
#include "store/FileToRam.h"

namespace {

const char* const kLabels[] = {"#LABEL:", "#SCREEN:", "#PRINTER:", "#FILE:", "# EndOfReport"};

} // namespace

bool IsReportLabelLine(const char* line)
{
    // Every label begins with '#': only those places are compared.
    for (const char* at = strchr(line, '#'); at != nullptr; at = strchr(at + 1, '#')) {
        for (const char* label : kLabels) {
            if (strncmp(at, label, strlen(label)) == 0)
                return true;
        }
    }
    return false;
}

void ReportLabelName(const char* labelLine, char* name, size_t size)
{
    size_t length = strlen(labelLine);
    const char* from = length > 7 ? labelLine + 7 : labelLine + length;
    size_t count = strlen(from);
    // A carriage return before the line feed belongs to no name.
    if (count > 0 && from[count - 1] == '\r')
        count--;
    BoundedCopyN(name, from, count, size);
}

void FileToRam::FindLabel(char* label, unsigned long start)
{
    pos = start > static_cast<unsigned long>(size) ? size : static_cast<int32>(start);
    while (flag == 1 && data != nullptr && pos < size) {
        int32 before = pos;
        getblock();
        if (strstr(line, label) != nullptr)
            return;
        if (pos <= before)
            break;
    }
    pos = size;
}

void FileToRam::FindLabel()
{
    pos = 0;
    while (IsLabelInTL())
        DiagPrintf("--->'%s' [%d]\n", line, static_cast<int>(pos));
    DiagPrintf("[FTR:Ende erreicht]\n");
    DiagPrintf("F2R:FindLabel end\n");
}

bool FileToRam::GetLinesToNextLabel()
{
    if (flag != 1 || data == nullptr || pos < 0 || pos >= size)
        return false;
    int32 before = pos;
    getblock();
    if (pos <= before) {
        pos = size;
        return false;
    }
    return !IsReportLabelLine(line);
}

bool FileToRam::IsLabelInTL()
{
    int32 start = pos <= 0 ? 0 : pos + 1;
    if (flag != 1 || data == nullptr || start >= size) {
        line[0] = '\0';
        DiagPrintf("FTR:S GetLabel end\n");
        return false;
    }
    size_t length = 0;
    for (int32 i = start; i < size; i++) {
        char c = data[i];
        if (c == '\n') {
            line[length] = '\0';
            if (strstr(line, "#LABEL:") != nullptr) {
                pos = i;
                return true;
            }
            length = 0;
        } else if (length < sizeof(line) - 1) {
            line[length++] = c;
        }
    }
    line[length] = '\0';
    lastLen = size - start;
    pos = size;
    return false;
}
