#pragma once
// Label scanning of report files held in a file buffer. A report file is
// lines; a label line ("#LABEL:", "#SCREEN:", "#PRINTER:", "#FILE:",
// "# EndOfReport") heads a target section or a card template, which runs
// from the line after its label line to the next label line. The functions
// move the buffer's read position (pos) and leave the current line in
// line; none reads past the buffer's size.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class FileToRam;

// True when a line is a label line (a section or template head, or the end).
bool IsReportLabelLine(const char* line);
// The name of a card template: its label line from the eighth character on.
void ReportLabelName(const char* labelLine, char* name, size_t size);

// A card template: its name (its label line's name as ReportLabelName
// gives it) and where it starts, the position a job is given for it.
struct ReportTemplate
{
    std::string name;
    int32 pos;
};

// The card templates of a report in their order, for a choice by name or
// from a menu. Moves the buffer's read position.
std::vector<ReportTemplate> ReportTemplates(FileToRam& report);

// Finds a card template by name: *pos becomes where the first template named
// name starts (names compared byte for byte), or where the first template
// starts when name is null; 0 for a report without templates. False (and
// *pos 0) when name names no template. Moves the buffer's read position.
bool FindReportTemplate(FileToRam& report, const char* name, int32* pos);

// Moves to the line after the first line from start on that contains
// label; at the end of the buffer when there is none.
void FindLabel(FileToRam& file, const char* label, unsigned long start);
// Reads the next line into line; false at the end or on a label line.
bool GetLinesToNextLabel(FileToRam& file);
// Finds the next "#LABEL:" line from pos on (from the start when pos is 0):
// true with the line in line and pos at its end, false at the end.
bool IsLabelInTL(FileToRam& file);
