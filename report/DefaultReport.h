#pragma once
// The report a list starts with, so that no list is without one: the default
// report "_DATA/-report", written at the first start, and a list's own
// report, made from the default the first time the list enters the program
// as the report editor's "Use this Report" makes it (the list's head line,
// the default's text, the end marker). A missing or unreadable default is
// left missing: the report editor tells it.

#include <string>

struct ListHead;

// The default report as the program writes it: a "#SCREEN:" and "#PRINTER:"
// section, a "#FILE:" section that writes an HTML table with a header row,
// the template "Card" listing every field with its caption and the template
// "Table row" giving the row of one card. For a list, its fields and the
// captions of its cell layout (else "ID0", "ID1", ...); null, the fields of
// a list of three. The text starts with the default's own head line.
std::string BuiltInReportText(const ListHead* list);

// The report text of a list made from the default report's text: the head
// line of the list when the text does not start with it, the text, and the
// end marker when it does not end with it.
std::string ReportTextOfList(const ListHead* list, const char* text, size_t length);

// Writes the default report when the program folder has none; true when one
// is there afterwards.
bool EnsureDefaultReport();

enum ReportMade {
    // The list has a report of its own (also under the older name).
    kReportWasThere,
    kReportMade,
    // No default report to make it from (deleted, unreadable).
    kReportNoDefault,
    // The list's report could not be written (the diagnostic says why).
    kReportNotWritten,
};

// Gives a list without a report of its own one, made from the default. The
// default as the program wrote it gives the list the built-in text for its
// own fields and captions; a default the user edited gives its text.
ReportMade EnsureReportOfList(const ListHead* list);
