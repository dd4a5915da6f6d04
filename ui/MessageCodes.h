#pragma once
// Every message code the program's windows send one another: who sends it,
// who handles it. The codes are the system's own four characters; files and
// other programs never see them. The layer's own codes (B_...) are in
// platform/app/AppDefs.h.

#include "platform/support/SupportDefs.h"

// Any window -> its own info line (main window, report selector, card
// editor): the text in the string field "t2view" (MsgToWin).
constexpr uint32 kMsgInfoText = 'vy2V';

// The main window's menus -> the main window.
constexpr uint32 kMsgOpen = 'vy_o';         // "Open...": shows the open panel
constexpr uint32 kMsgSave = 'vy_s';         // "Save...": shows the save panel
constexpr uint32 kMsgClose = 'vy_c';        // "Close"
constexpr uint32 kMsgNew = 'vy_n';          // "New"
constexpr uint32 kMsgAbout = 'vy_a';        // "About"
constexpr uint32 kMsgQuit = 'vy_Q';         // "Quit": asks the application to quit
constexpr uint32 kMsgSingleEdit = 'vyED';   // "SingleEdit": the card editor on card 0
constexpr uint32 kMsgOutWin = 'vy_O';       // "Out-Win" (and the table's "Out"): the selector
constexpr uint32 kMsgDeleteEquals = 'vyCD'; // "Delete Equals"
// The main window's "Edit" menu -> the main window.
constexpr uint32 kMsgUndo = 'vyZu'; // "Undo ...": the last change of the current list, or a Close
constexpr uint32 kMsgRedo = 'vyZr'; // "Redo ...": what was undone last
constexpr uint32 kMsgVersions = 'vyZv'; // "Earlier versions…" of the current list's file
// "Sort by" in the Pool menu: sort the current list by the field "field" (int32).
constexpr uint32 kMsgSortBy = 'vySB';

// The desktop's keys and "Open Recent" -> the main window, beside the
// system's menus (Ctrl+O, Ctrl+N post kMsgOpen and kMsgNew).
constexpr uint32 kMsgSaveOwn = 'dvSo';    // Ctrl+S: the current list to its own file
constexpr uint32 kMsgFindField = 'dvFf';  // Ctrl+F: the table page's "Find:" field
constexpr uint32 kMsgHelp = 'dvF1';       // F1: the help window
constexpr uint32 kMsgOpenRecent = 'dvOr'; // an "Open Recent" item: the file "path"

// The open panel, a drop, the importer page and the application -> the main
// window: load the file of "refs" as a list; one that is not a list is
// offered to the importer, unless the importer sent it ("import" true).
constexpr uint32 kMsgOpenFile = 'vy_p';
// The save panel -> the main window: save the list under "directory"/"name".
constexpr uint32 kMsgSaveAs = 'vy_t';
// The list of loaded lists ("DbList") -> the main window: the selection.
constexpr uint32 kMsgListSelected = 'vyLS';
// No sender in the program -> the application and the main window: a list
// dump.
constexpr uint32 kMsgListDump = 'vy_P';
// The application -> itself: a handed-over file, once it has settled.
constexpr uint32 kMsgTakeFile = 'vyRf';

// The table page's controls -> the main window (its table part).
constexpr uint32 kMsgCaseSwitch = 'vyCS'; // "a=a": case handling of the search
constexpr uint32 kMsgSearch = 'vyST';     // "Find:" on Enter
constexpr uint32 kMsgTagMenu = 'vyTT';    // "Tag..": the tag command in "CellNr"
constexpr uint32 kMsgEditLine = 'vyTU';   // "Edit": the card editor on the selected line
constexpr uint32 kMsgCheckCards = 'vyTV'; // "ChX"

// The list info page's controls -> the main window (its info part).
constexpr uint32 kMsgRename = 'vyBT';        // "Name:" on Enter or when left
constexpr uint32 kMsgSampleButton = 'vyBB';  // the sample button
constexpr uint32 kMsgSampleByteBox = 'vybb'; // the sample byte box

// The importer page's controls -> the main window (its importer part).
constexpr uint32 kMsgImportType = 'vyIP';     // the type pop-up
constexpr uint32 kMsgImportFilter = 'vyV>';   // "Filtern:"
constexpr uint32 kMsgImportFieldEnd = 'vyV?'; // "FieldEnd:"
constexpr uint32 kMsgImportCardEnd = 'vyV@';  // "CardEnd:"
constexpr uint32 kMsgImportDoIt = 'vyVA';     // "Do it"
constexpr uint32 kMsgImportEncoding = 'vyIE'; // the encoding pop-up of text imports
// The importer page -> the main window: import the dBase table of "refs".
constexpr uint32 kMsgImportDBase = 'vy_q';
// No sender in the program -> the main window: the same, after printing the
// "import_defs" it carries.
constexpr uint32 kMsgImportDBaseDefs = 'vy_r';
// The importer page -> the main window: import the CSV file of "refs"
// ("delimiter" int8, "header" bool).
constexpr uint32 kMsgImportCsv = 'vyIC';

// The report editor page's controls -> the main window (its page part).
constexpr uint32 kMsgReportHelp = 'vyPA';   // a help menu item: the text "GWrite"
constexpr uint32 kMsgReportReload = 'vyRR'; // "Oops-Reload!"
constexpr uint32 kMsgReportSave = 'vyRS';   // "Use this Report"

// The report selector's controls -> the selector.
constexpr uint32 kMsgSelSingle = 'SEWJ';   // "Single"
constexpr uint32 kMsgSelTag = 'SEWK';      // "Tag"
constexpr uint32 kMsgSelAll = 'SEWL';      // "All"
constexpr uint32 kMsgSelEditor = 'SEWS';   // "Editor"
constexpr uint32 kMsgSelBrowser = 'SEWT';  // "Browser"
constexpr uint32 kMsgSelPrinter = 'SEWU';  // "Printer"
constexpr uint32 kMsgSelOk = 'SEW]';       // " O K ": run the job
constexpr uint32 kMsgSelCancel = 'SEW\\';  // "Abbruch"
constexpr uint32 kMsgSelUpdate = 'SEWg';   // no sender in the program: the defaults again
constexpr uint32 kMsgSelTemplate = 'vyRe'; // a template of the report menu ("JumpTo")

// The card editor's controls -> the card editor.
constexpr uint32 kMsgCardFirst = 'vyMo';   // "FIRST"
constexpr uint32 kMsgCardPrev = 'vyMr';    // "PREV"
constexpr uint32 kMsgCardNext = 'vyMq';    // "NEXT"
constexpr uint32 kMsgCardLast = 'vyMp';    // "LAST"
constexpr uint32 kMsgCardOptions = 'vyMe'; // "Optionen"
// A cell's caption editor -> its card editor ("ETB_NR", "sourceS").
constexpr uint32 kMsgCellCaptionEdited = 'ETBn';
// A cell -> its card editor: a drag moved or sized it ("sourceS").
constexpr uint32 kMsgCellDragged = 'ETBd';

// A styled button -> itself: a momentary press ends.
constexpr uint32 kMsgMomentaryEnd = 'VBme';
