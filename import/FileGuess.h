#pragma once
// What a file given to the program to open is: a list (a data file), or a
// file for the importer, with the import that fits its first bytes. A file
// that is not a list is never loaded as one: its lines would become bogus
// cards that a save writes back over it.

enum FileGuess {
    // Typed as a data file, starting with the card mark, empty, or not
    // readable (the loader tells why).
    kGuessList,
    // A dBase table: its header and field descriptors hold together.
    kGuessDBase,
    // Lines with commas or double quotes: quoted CSV with a header line.
    kGuessCsv,
    // Lines with tabs (more of them than commas): tab-separated fields.
    kGuessTabs,
    // Lines of text without field separators: one card a line.
    kGuessText,
};

FileGuess GuessFileKind(const char* path);
