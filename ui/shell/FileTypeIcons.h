#pragma once
// The pictures of the two file types, as 8-bit indexes into the system
// colour map: 32 x 32 (1024 bytes) and 16 x 16 (256 bytes).

#include "platform/support/SupportDefs.h"

enum file_type_icon {
    kDataFileIcon,
    kReportFileIcon,
};

// The bits of one icon, rows of 32 or 16 bytes; large is 32 x 32.
const uint8* FileTypeIconBits(file_type_icon which, bool large);
int32 FileTypeIconLength(bool large);
