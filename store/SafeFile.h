#pragma once
// The safe writer is the layer's (platform/storage/SafeFile.h); this name
// stays for the code that includes it from here.

#include "platform/storage/SafeFile.h"
