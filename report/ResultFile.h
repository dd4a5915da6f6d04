#pragma once
// Files of a report run made without following what is planted at their
// names: a fresh file is made beside the name and renamed over it.

#include <cstddef>

// Makes a new temporary file beside path, its name into temp, and answers a
// descriptor open for writing, or -1 with errno set. Renamed over path once
// it is whole, an old file there stays until then.
int CreateResultTemp(const char* path, char* temp, size_t size);

// Writes size bytes as the whole new content of path: a temporary file in
// the same folder, every write, fsync and close checked, then renamed.
// durable waits for the bytes to reach the disk; a diagnostic snapshot that is
// rewritten often (the store dump) skips that and is only replaced atomically.
bool WriteFileSafely(const char* path, const void* data, size_t size, bool durable = true);
