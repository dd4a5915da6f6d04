/*
 * Holds the program's fixed texts as constant arrays. The include matters: its extern declarations
 * give the arrays external linkage, which a const at namespace scope lacks otherwise.
 */
#include "app/ProgramTexts.h"

// The compiler joins the pieces without a separator, so each line must carry its own line feed.
const char kDravoUsage[] =
    "Usage: dravo [FILE...]\n"
    "       dravo --version | --help\n"
    "\n"
    "Dravo is a card-file database. Data files given on the command line are\n"
    "opened as lists; a second start hands its files to the running program.\n"
    "\n"
    "Files:\n"
    "  <program folder>/_DATA      the lists (data files) and their reports\n"
    "  <program folder>/_RESULTS   report results and the tag list\n"
    "The program folder is the folder named by DRAVO_PROGRAM_DIR, else the\n"
    "folder of the dravo program when you may write there, else (an installed\n"
    "program) $XDG_DATA_HOME/dravo. The window frame, background colour and\n"
    "picture are kept as attributes of the program file itself, or of\n"
    "$XDG_CONFIG_HOME/dravo/settings for an installed program.\n";

// No line feeds here; the space ending a piece keeps words apart.
const char kDravoLicence[] = "Proprietary: all rights reserved. No license to copy, change or "
                             "distribute this software is granted beyond what its authors state "
                             "with the release.";
