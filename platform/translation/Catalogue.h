#pragma once
// The windows' texts in the user's language. The system's own texts are the
// source texts; the catalogue of the user's locale ("dravo_<language>.qm",
// made from a .ts file by lrelease) gives each its translation. Without a
// catalogue for the locale (C, German) every text is shown byte for byte.

// Loads the catalogue the locale (LC_ALL, LC_MESSAGES, LANG; or the locale
// named, "en_US") asks for from folder, or else from the program's own
// places: "translations" beside the program, then
// "../share/dravo/translations". True when one was loaded.
bool LoadCatalogue(const char* folder = nullptr, const char* locale = nullptr);
// Drops the catalogue: the source texts again.
void UnloadCatalogue();

// What to show for a source text: its translation (valid for the life of
// the program), or source itself. A text made with numbers ("Found: 12 ")
// is shown as its pattern's translation ("Found: %d ") with the same
// numbers; that answer stays valid until the same thread has asked for 64
// more of them: enough for drawing it.
const char* Translated(const char* source);
// True when the catalogue loaded has an entry for source.
bool HasTranslation(const char* source);

// Tests: every text asked for is handed to record (null: none).
void SetTranslationRecorder(void (*record)(const char* source));
