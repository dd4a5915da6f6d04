<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Dravo</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Pool</source>
        <translation>Pool</translation>
    </message>
    <message>
        <source>main menu</source>
        <translation>main menu</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Open Recent</translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation>No recent files</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>New</source>
        <translation>New</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>SingleEdit</source>
        <translation>Single Edit</translation>
    </message>
    <message>
        <source>Out-Win</source>
        <translation>Output Window</translation>
    </message>
    <message>
        <source>Delete Equals</source>
        <translation>Delete Equals</translation>
    </message>
    <message>
        <source>About Dravo</source>
        <translation>About Dravo</translation>
    </message>
    <message>
        <source>Dravo Help</source>
        <translation>Dravo Help</translation>
    </message>
    <message>
        <source>DravoPreview0.47</source>
        <translation>DravoPreview0.47</translation>
    </message>
    <message>
        <source>#E1401 Alert</source>
        <translation>#E1401 Alert</translation>
    </message>
    <message>
        <source>File changed</source>
        <translation>File changed</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Tabelle</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Infos/Button-Style</source>
        <translation>Infos/Button-Style</translation>
    </message>
    <message>
        <source>Formular</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Importer</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Quatsch</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source> Outch </source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbruch</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source> O K </source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Find:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Out</source>
        <translation>Out</translation>
    </message>
    <message>
        <source>Tag..</source>
        <translation>Tag..</translation>
    </message>
    <message>
        <source>ChX</source>
        <translation>ChX</translation>
    </message>
    <message>
        <source>a=a</source>
        <translation>a=a</translation>
    </message>
    <message>
        <source>a=A</source>
        <translation>a=A</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Oops-Reload!</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Use this Report</source>
        <translation>Use this Report</translation>
    </message>
    <message>
        <source>Possible Help  </source>
        <translation>Help  </translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>Variables</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Functions</translation>
    </message>
    <message>
        <source>Nummerics</source>
        <translation>Numerics</translation>
    </message>
    <message>
        <source>Target Typ</source>
        <translation>Target Type</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Drag File here...</source>
        <translation>Drag a file here...</translation>
    </message>
    <message>
        <source>InportTyp..</source>
        <translation>Import type..</translation>
    </message>
    <message>
        <source>CardEnd:</source>
        <translation>Card end:</translation>
    </message>
    <message>
        <source>FieldEnd:</source>
        <translation>Field end:</translation>
    </message>
    <message>
        <source>Filtern:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>Do it</source>
        <translation>Do it</translation>
    </message>
    <message>
        <source>Dravo +F</source>
        <translation>Dravo +F</translation>
    </message>
    <message>
        <source>Delimited</source>
        <translation>Delimited</translation>
    </message>
    <message>
        <source>d-Base</source>
        <translation>dBase</translation>
    </message>
    <message>
        <source>Text (0a)</source>
        <translation>Text (LF)</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>CSV (quoted)</source>
        <translation>CSV (quoted)</translation>
    </message>
    <message>
        <source>CSV (no header)</source>
        <translation>CSV (no header)</translation>
    </message>
    <message>
        <source>Right-M / D-Color</source>
        <translation>R-click / drop colour</translation>
    </message>
    <message>
        <source>unused Byte-Setting</source>
        <translation>unused byte setting</translation>
    </message>
    <message>
        <source>unused Bit-Mode</source>
        <translation>unused bit mode</translation>
    </message>
    <message>
        <source> ready </source>
        <translation> ready </translation>
    </message>
    <message>
        <source> ...2beCont..</source>
        <translation> ...loaded</translation>
    </message>
    <message>
        <source>soon in list..</source>
        <translation>already in the list</translation>
    </message>
    <message>
        <source>.. Coloring..</source>
        <translation>.. colouring..</translation>
    </message>
    <message>
        <source> CHCK_DUPL:</source>
        <translation> checking duplicates:</translation>
    </message>
    <message>
        <source>MIL</source>
        <translation>MIL</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>Report:</source>
        <translation>Report:</translation>
    </message>
    <message>
        <source>Reports:</source>
        <translation>Reports:</translation>
    </message>
    <message>
        <source>FIRST</source>
        <translation>First</translation>
    </message>
    <message>
        <source>PREV</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>LAST</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <source> SINGLE-Edit</source>
        <translation> Single edit</translation>
    </message>
    <message>
        <source>Add as New</source>
        <translation>Add as New</translation>
    </message>
    <message>
        <source>Delete this</source>
        <translation>Delete this</translation>
    </message>
    <message>
        <source>Tag this</source>
        <translation>Tag this</translation>
    </message>
    <message>
        <source>Save and Open..</source>
        <translation>Save and Open..</translation>
    </message>
    <message>
        <source>Drucken</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Add new Field</source>
        <translation>Add new Field</translation>
    </message>
    <message>
        <source>Please wait with changing entrys</source>
        <translation>Please wait before changing entries</translation>
    </message>
    <message>
        <source>Tag All</source>
        <translation>Tag All</translation>
    </message>
    <message>
        <source>Untag All</source>
        <translation>Untag All</translation>
    </message>
    <message>
        <source>Tag Wildcard</source>
        <translation>Tag Wildcard</translation>
    </message>
    <message>
        <source>Delete Tag</source>
        <translation>Delete Tag</translation>
    </message>
    <message>
        <source>Save Tag</source>
        <translation>Save Tag</translation>
    </message>
    <message>
        <source>Tag all</source>
        <translation>Tag all</translation>
    </message>
    <message>
        <source>Tag none</source>
        <translation>Tag none</translation>
    </message>
    <message>
        <source>Tag found</source>
        <translation>Tag found</translation>
    </message>
    <message>
        <source>StatBar=OFF</source>
        <translation>Status bar off</translation>
    </message>
    <message>
        <source>StatBar=ON </source>
        <translation>Status bar on </translation>
    </message>
    <message>
        <source>Losing Changing's - NoSaving List!</source>
        <translation>Your changes are lost: the list is not saved!</translation>
    </message>
    <message>
        <source>No List Loaded !</source>
        <translation>No list loaded!</translation>
    </message>
    <message>
        <source>Looking for old Report !</source>
        <translation>Looking for an old report!</translation>
    </message>
    <message>
        <source>Refort-File - Missing
	Loading Default!</source>
        <translation>Report file missing
	loading the default one!</translation>
    </message>
    <message>
        <source>Default-Refort-Missing! :( 
</source>
        <translation>The default report is missing!
</translation>
    </message>
    <message>
        <source>Not Saved!</source>
        <translation>Not saved!</translation>
    </message>
    <message>
        <source> not saved: the file is kept</source>
        <translation> not saved: the file is kept</translation>
    </message>
    <message>
        <source>Infoline</source>
        <translation>Infoline</translation>
    </message>
    <message>
        <source>IL_S</source>
        <translation>IL_S</translation>
    </message>
    <message>
        <source>SELWIN</source>
        <translation>SELWIN</translation>
    </message>
    <message>
        <source>--</source>
        <translation>--</translation>
    </message>
    <message>
        <source>se</source>
        <translation>se</translation>
    </message>
    <message>
        <source>Card</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>Table row</source>
        <translation>Table row</translation>
    </message>
    <message>
        <source>);</source>
        <translation>);</translation>
    </message>
    <message>
        <source>,0</source>
        <translation>,0</translation>
    </message>
    <message>
        <source>,1</source>
        <translation>,1</translation>
    </message>
    <message>
        <source>,2</source>
        <translation>,2</translation>
    </message>
    <message>
        <source>,3</source>
        <translation>,3</translation>
    </message>
    <message>
        <source>,4</source>
        <translation>,4</translation>
    </message>
    <message>
        <source>,5</source>
        <translation>,5</translation>
    </message>
    <message>
        <source>,6</source>
        <translation>,6</translation>
    </message>
    <message>
        <source>,7</source>
        <translation>,7</translation>
    </message>
    <message>
        <source>,8</source>
        <translation>,8</translation>
    </message>
    <message>
        <source>,9</source>
        <translation>,9</translation>
    </message>
    <message>
        <source>ASC(</source>
        <translation>ASC(</translation>
    </message>
    <message>
        <source>CALC$(</source>
        <translation>CALC$(</translation>
    </message>
    <message>
        <source>F_TIME$(</source>
        <translation>F_TIME$(</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>ID0$</source>
        <translation>ID0$</translation>
    </message>
    <message>
        <source>ID1$</source>
        <translation>ID1$</translation>
    </message>
    <message>
        <source>ID2$</source>
        <translation>ID2$</translation>
    </message>
    <message>
        <source>ID3$</source>
        <translation>ID3$</translation>
    </message>
    <message>
        <source>ID4$</source>
        <translation>ID4$</translation>
    </message>
    <message>
        <source>ID5$</source>
        <translation>ID5$</translation>
    </message>
    <message>
        <source>ID6$</source>
        <translation>ID6$</translation>
    </message>
    <message>
        <source>ID7$</source>
        <translation>ID7$</translation>
    </message>
    <message>
        <source>ID8$</source>
        <translation>ID8$</translation>
    </message>
    <message>
        <source>IF(</source>
        <translation>IF(</translation>
    </message>
    <message>
        <source>INSTR(</source>
        <translation>INSTR(</translation>
    </message>
    <message>
        <source>LEFT$(</source>
        <translation>LEFT$(</translation>
    </message>
    <message>
        <source>LEN(</source>
        <translation>LEN(</translation>
    </message>
    <message>
        <source>LET(</source>
        <translation>LET(</translation>
    </message>
    <message>
        <source>LOWER$(</source>
        <translation>LOWER$(</translation>
    </message>
    <message>
        <source>MID$(</source>
        <translation>MID$(</translation>
    </message>
    <message>
        <source>RIGHT$(</source>
        <translation>RIGHT$(</translation>
    </message>
    <message>
        <source>SET$(</source>
        <translation>SET$(</translation>
    </message>
    <message>
        <source>STRING$(</source>
        <translation>STRING$(</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>TEXT</translation>
    </message>
    <message>
        <source>TRIM$(</source>
        <translation>TRIM$(</translation>
    </message>
    <message>
        <source>UPPER$(</source>
        <translation>UPPER$(</translation>
    </message>
    <message>
        <source>WORDS$(</source>
        <translation>WORDS$(</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Earlier versions…</source>
        <translation>Earlier versions…</translation>
    </message>
    <message>
        <source>..runing..</source>
        <translation>..running..</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Encoding..</source>
        <translation>Encoding..</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sort by</translation>
    </message>
    <message>
        <source>Found: %d </source>
        <translation>Found: %d </translation>
    </message>
    <message>
        <source>.Found: %d </source>
        <translation>.Found: %d </translation>
    </message>
    <message>
        <source>  Pieces : %d</source>
        <translation>   Cards : %d</translation>
    </message>
    <message>
        <source>  Fields : %d</source>
        <translation>  Fields : %d</translation>
    </message>
    <message>
        <source>Modified : </source>
        <translation>Modified : </translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Casesensitiv-Search : </source>
        <translation>Case-sensitive search : </translation>
    </message>
    <message>
        <source>True</source>
        <translation>True</translation>
    </message>
    <message>
        <source>False</source>
        <translation>False</translation>
    </message>
    <message>
        <source>  no list loaded !</source>
        <translation>  no list loaded!</translation>
    </message>
    <message>
        <source> BigButton is: '%d'</source>
        <translation> Big button is: '%d'</translation>
    </message>
    <message>
        <source> ValueOfByteBox: [l2r: %d] </source>
        <translation> Byte box value: [l2r: %d] </translation>
    </message>
    <message>
        <source> ValueOfByteBox: [l2r: %d]  [r2l: %d]</source>
        <translation> Byte box value: [l2r: %d]  [r2l: %d]</translation>
    </message>
    <message>
        <source>%d of %ld</source>
        <translation>%d of %ld</translation>
    </message>
    <message>
        <source>%d of %ld  List is in Progress... not saved!</source>
        <translation>%d of %ld  The list is busy... not saved!</translation>
    </message>
    <message>
        <source>Nr:'%lu'</source>
        <translation>No.:'%lu'</translation>
    </message>
    <message>
        <source>'%u' Stk.</source>
        <translation>'%u' pcs.</translation>
    </message>
    <message>
        <source>'%u' (All)</source>
        <translation>'%u' (all)</translation>
    </message>
    <message>
        <source>Cards:'%u' cut:'%u' from line %u</source>
        <translation>Cards:'%u' cut:'%u' from line %u</translation>
    </message>
    <message>
        <source>Cards:'%u' Fields:'%u'</source>
        <translation>Cards:'%u' Fields:'%u'</translation>
    </message>
    <message>
        <source>%u records cut to %d bytes</source>
        <translation>%u records cut to %d bytes</translation>
    </message>
    <message>
        <source> Restored version %d: %lu cards</source>
        <translation> Restored version %d: %lu cards</translation>
    </message>
    <message>
        <source>CP850</source>
        <translation>CP850</translation>
    </message>
    <message>
        <source>ISO-8859-1</source>
        <translation>ISO-8859-1</translation>
    </message>
    <message>
        <source>ISO-8859-15</source>
        <translation>ISO-8859-15</translation>
    </message>
    <message>
        <source>UTF-16 (BOM)</source>
        <translation>UTF-16 (BOM)</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>Windows-1252</source>
        <translation>Windows-1252</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Copy as Tab-Separated Text</source>
        <translation>Copy as Tab-Separated Text</translation>
    </message>
</context>
</TS>
