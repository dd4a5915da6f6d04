// Label scanning of report files in a file buffer: target sections and card
// templates run from the line after their label line to the next label line.

#include <cstring>

#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "report/ReportLabels.h"
#include "store/FileToRam.h"

namespace {

const char* const kLabels[] = {"#LABEL:", "#SCREEN:", "#PRINTER:", "#FILE:", "# EndOfReport"};

} // namespace

// The label may stand anywhere in the line, and a '#' that starts none doesn't end the search: "##
// EndOfReport" matches at its second '#'.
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
    // 7 is the length of "#LABEL:", so the label has to open the line. "#LABEL:Card" gives "Card";
    // a line of 7 characters or fewer gives an empty name.
    const char* from = length > 7 ? labelLine + 7 : labelLine + length;
    size_t count = strlen(from);
    // A carriage return before the line feed belongs to no name.
    if (count > 0 && from[count - 1] == '\r')
        count--;
    BoundedCopyN(name, from, count, size);
}

void FindLabel(FileToRam& file, const char* label, unsigned long start)
{
    file.pos =
        start > static_cast<unsigned long>(file.size) ? file.size : static_cast<int32>(start);
    // On success pos stays where getblock left it after the label's line, ready for
    // GetLinesToNextLabel. Without a match pos ends at size, so that call returns false at once
    // and the section runs no lines.
    while (file.flag == 1 && file.data != nullptr && file.pos < file.size) {
        int32 before = file.pos;
        file.getblock();
        if (strstr(file.line, label) != nullptr)
            return;
        // A getblock that doesn't move pos forward would otherwise keep this loop running for
        // ever.
        if (file.pos <= before)
            break;
    }
    file.pos = file.size;
}

bool GetLinesToNextLabel(FileToRam& file)
{
    if (file.flag != 1 || file.data == nullptr || file.pos < 0 || file.pos >= file.size)
        return false;
    int32 before = file.pos;
    file.getblock();
    if (file.pos <= before) {
        file.pos = file.size;
        return false;
    }
    // The label line has been consumed by now: pos is behind it and file.line holds it, so callers
    // use the line only after true.
    return !IsReportLabelLine(file.line);
}

bool IsLabelInTL(FileToRam& file)
{
    // A hit leaves pos on the line feed that ends the label line, so the next scan starts one byte
    // later. At 0 the scan takes the first byte too.
    int32 start = file.pos <= 0 ? 0 : file.pos + 1;
    if (file.flag != 1 || file.data == nullptr || start >= file.size) {
        file.line[0] = '\0';
        DiagPrintf("FTR:S GetLabel end\n");
        return false;
    }
    size_t length = 0;
    for (int32 i = start; i < file.size; i++) {
        char c = file.data[i];
        if (c == '\n') {
            file.line[length] = '\0';
            if (strstr(file.line, "#LABEL:") != nullptr) {
                file.pos = i;
                return true;
            }
            // Characters beyond the buffer are dropped, but an overlong line still ends at its own
            // line feed.
            length = 0;
        } else if (length < sizeof(file.line) - 1) {
            file.line[length++] = c;
        }
    }
    // A last line without a line feed lands here and is not tested for a label.
    file.line[length] = '\0';
    file.lastLen = file.size - start;
    file.pos = file.size;
    return false;
}

std::vector<ReportTemplate> ReportTemplates(FileToRam& report)
{
    std::vector<ReportTemplate> templates;
    report.pos = 0;
    while (IsLabelInTL(report)) {
        char name[sizeof(report.line)];
        ReportLabelName(report.line, name, sizeof(name));
        // The position is that of the line feed, not of the next line: "#LABEL:Card" at the start
        // of the report gives 11.
        templates.push_back({name, report.pos});
    }
    return templates;
}

bool FindReportTemplate(FileToRam& report, const char* name, int32* pos)
{
    *pos = 0;
    // The whole report is scanned before the first comparison, which moves report.pos. Of
    // templates with the same name the first wins.
    for (const ReportTemplate& found : ReportTemplates(report)) {
        if (name == nullptr || found.name == name) {
            *pos = found.pos;
            return true;
        }
    }
    // Without a name the first template is taken, and a report with no templates still succeeds
    // with position 0; a name not found fails.
    return name == nullptr;
}
