/*
 * Builds the text of the default report, stores it in the program folder and derives a list's own
 * report from it. EnsureDefaultReport writes the built-in text for no list. EnsureReportOfList
 * reads the default that the lookup finds, replaces it with the list's own built-in text when it
 * is still byte for byte the generated one, and frames the result with head line and end marker.
 * Both leave a report that is already there as it is. The default has to exist first, since a list
 * can't get a report without one.
 */
#include "report/DefaultReport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "import/CellFields.h"
#include "platform/storage/Node.h"
#include "platform/storage/SafeFile.h"
#include "platform/support/Diagnostics.h"
#include "report/ReportLookup.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"

namespace {

const char kReportType[] = "text/x-dv_report";
// The leading line feed is part of the marker, so the marker starts on a line of its own even
// after a text without a final line feed. Its last line is one of the labels that end a template.
const char kEndMarker[] = "\n# -----------\n# EndOfReport";
// A list without fields still shows its first.
const int32 kDefaultFields = 3;

// A caption as the text of a quoted report token: no quote, no number sign
// (it could make a label line), no line end; for HTML its own marks spelled
// out.
std::string CaptionText(const std::string& caption, bool html)
{
    std::string text;
    for (char c : caption) {
        if (!html && c != '"' && c != '#' && c != '\n' && c != '\r') {
            text += c;
            continue;
        }
        switch (c) {
        case '"':
        case '#':
        case '\n':
        case '\r':
            text += ' ';
            break;
        case '<':
            text += "&lt;";
            break;
        case '>':
            text += "&gt;";
            break;
        case '&':
            text += "&amp;";
            break;
        default:
            text += c;
        }
    }
    return text;
}

// The captions of a list's fields: its cell layout on the file it came
// from, else "ID<n>".
std::vector<std::string> Captions(const ListHead* list)
{
    int32 count = list != nullptr && list->AnzCells > 0 ? list->AnzCells : kDefaultFields;
    std::vector<std::string> captions;
    BNode node;
    if (list != nullptr && list->loadedFrom[0] != '\0')
        node.SetTo(list->loadedFrom);
    for (int32 i = 0; i < count; i++) {
        fields cell;
        // Without a file the node stays unset and InitCheck fails, so every field takes its
        // "ID<n>" name. With a file, only fields from kMaxCells on, or without a readable layout
        // or id, do.
        if (node.InitCheck() == B_OK && i < kMaxCells && ReadCellLayout(node, i, &cell) &&
            cell.id[0] != '\0') {
            captions.push_back(CaptionText(cell.id, false));
        } else {
            captions.push_back("ID" + std::to_string(i));
        }
    }
    return captions;
}

// Appends to text, so the caller passes an empty string; after a read error the part already read
// stays in it.
bool ReadWhole(const char* path, std::string* text)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text->append(buffer, n);
    // fread gives 0 at the end and on an error alike; only ferror tells them apart, and it has to
    // be asked before fclose.
    bool good = ferror(file) == 0;
    fclose(file);
    return good;
}

bool WriteReport(const char* path, const std::string& text)
{
    SafeFileWriter writer;
    if (writer.Open(path) && writer.Write(text.data(), text.size()) && writer.Commit(kReportType))
        return true;
    DiagPrintf("report not written: '%s': %s\n", path,
               writer.Error()[0] != '\0' ? writer.Error() : "write failed");
    writer.Abort();
    return false;
}

bool DefaultReportPath(char* path, size_t size)
{
    // No slash is put after ProgramFolder, so its text must bring one. snprintf returns the length
    // the whole path needs, so a result equal to size already means a cut path.
    int n = snprintf(path, size, "%s%s/%s", ProgramFolder(), "_DATA", kReportSuffix);
    return n >= 0 && static_cast<size_t>(n) < size;
}

} // namespace

// EnsureReportOfList recognizes an unedited default by comparing it with this text for null.
// Changing a single byte here makes default files already on disk count as edited by the user.
std::string BuiltInReportText(const ListHead* list)
{
    const std::vector<std::string> captions = Captions(list);
    std::string text = std::string("# ") + kReportSuffix + " ! \n";
    text += "#SCREEN:\nSET$(TARGET$,\".txt\")\n";
    text += "#PRINTER:\nSET$(TARGET$,\".txt\")\n";
    // This section runs once before the cards: it opens the table and writes the header row.
    // "Table row" then adds a row for each card, and JOB_EXIT, put out after the last card, closes
    // the table.
    text += "#FILE:\nSET$(TARGET$,\".html\")\n"
            "SET$(JOB_EXIT,\"</table></body></html>\")\n"
            "\"<!DOCTYPE html><html><head><meta charset=utf-8><title>Dravo</title></head>\"\n"
            "\"<body><table border=1 cellpadding=3><tr>\"\n";
    for (const std::string& caption : captions)
        text += "\"<th>" + CaptionText(caption, true) + "</th>\"\n";
    text += "\"</tr>\"\n";
    text += "#LABEL:Card\n";
    // The caption's index is also the number of the ID variable. Caption "Name" at 0 gives the
    // line "Name: " ID0$ and a quoted line feed, whose closing quote stands on the next line.
    for (size_t i = 0; i < captions.size(); i++)
        text += "\"" + captions[i] + ": \" ID" + std::to_string(i) + "$ \"\n\"\n";
    text += "\"\n\"\n";
    text += "#LABEL:Table row\n\"<tr>\"\n";
    for (size_t i = 0; i < captions.size(); i++)
        text += "\"<td>\" ID" + std::to_string(i) + "$ \"</td>\"\n";
    text += "\"</tr>\n\"\n";
    text += kEndMarker;
    return text;
}

std::string ReportTextOfList(const ListHead* list, const char* text, size_t length)
{
    char head[kDFNameSize + 32];
    snprintf(head, sizeof(head), "# %s%s ! %c", list->DFName, kReportSuffix, '\n');
    const size_t headLength = strlen(head);
    const size_t endLength = strlen(kEndMarker);
    std::string report;
    // The length is compared first, so memcmp stays inside a text shorter than the head line. A
    // default's own head line differs for a named list and then stays as the second line.
    if (length < headLength || memcmp(text, head, headLength) != 0)
        report += head;
    report.append(text, length);
    if (length < endLength || memcmp(text + length - endLength, kEndMarker, endLength) != 0)
        report += kEndMarker;
    return report;
}

bool EnsureDefaultReport()
{
    char path[B_PATH_NAME_LENGTH];
    if (!DefaultReportPath(path, sizeof(path)))
        return false;
    struct stat st;
    // Whatever exists under this path counts, so a default the user edited is not overwritten.
    if (stat(path, &st) == 0)
        return true;
    return WriteReport(path, BuiltInReportText(nullptr));
}

ReportMade EnsureReportOfList(const ListHead* list)
{
    if (list == nullptr)
        return kReportNoDefault;
    char path[B_PATH_NAME_LENGTH];
    switch (FindReportOfList(list, true, path, sizeof(path))) {
    case kReportOfList:
    case kReportOlderName:
        return kReportWasThere;
    case kReportMissing:
        return kReportNoDefault;
    case kReportDefault:
        break;
    }
    std::string text;
    if (!ReadWhole(path, &text))
        return kReportNoDefault;
    // The default as written here gives way to the list's own fields.
    if (text == BuiltInReportText(nullptr))
        text = BuiltInReportText(list);
    // path held the default's place until here and is reused for the list's report, so the default
    // must have been read before.
    if (!ReportPathOfList(list, path, sizeof(path)))
        return kReportNotWritten;
    return WriteReport(path, ReportTextOfList(list, text.data(), text.size())) ? kReportMade
                                                                               : kReportNotWritten;
}
