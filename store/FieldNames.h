#pragma once
// Fields named by caption: the captions of a list's cell layout, a name
// looked up among them, and one field of a card as bytes.
//
// A field without a caption in the layout is named "ID<n>", as the report
// language names it. A name is found as its caption is written (also
// without the caption's trailing ":" and blanks, as the editor's cells end),
// then as the only caption equal to it in any case of A-Z, then as "ID<n>"
// or a plain field number. Several captions equal in case only, and names
// found nowhere, are refused with the list of captions.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

// The caption of each of count fields, read from the cell layout of the
// data file at path ("dv_cell/ID<n>" attributes); "ID<n>" for a field
// without one. A path that cannot be read gives only "ID<n>" names.
std::vector<std::string> ReadFieldCaptions(const char* path, int32 count);
// Fills captions up to count names with "ID<n>"; blank captions are named
// so too.
void CompleteFieldCaptions(std::vector<std::string>* captions, int32 count);

// The field name stands for, or -1 (problem then says why, naming the
// captions).
int32 FindFieldByName(const std::vector<std::string>& captions, const char* name,
                      std::string* problem);
// The fields of a comma-separated list of names, in its order; false at the
// first name that is not found (or an empty list).
bool FindFieldsByNames(const std::vector<std::string>& captions, const char* names,
                       std::vector<int32>* fields, std::string* problem);

// Field id of text: its bytes before its 0x02, whole (not cut, an empty
// field empty). False, with an empty field, when the card has fewer fields;
// text after the last 0x02 is no field.
bool CardField(const char* text, int32 id, const char** start, size_t* length);
