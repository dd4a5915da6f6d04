# The text of a man page as the help window shows it: rendered by man(1),
# left-aligned and without hyphenation (the window does not justify), then
# written as a C++ string literal.
#   cmake -DMAN=<man> -DPAGE=<page.1> -DOUT=<file.inc> -P ManualText.cmake
file(READ "${PAGE}" roff)
string(REGEX REPLACE "(\\.TH [^\n]*\n)" "\\1.ad l\n.nh\n" roff "${roff}")
file(WRITE "${OUT}.roff" "${roff}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=76 MAN_KEEP_FORMATTING=
            ${MAN} -l "${OUT}.roff"
    OUTPUT_VARIABLE text ERROR_VARIABLE problems RESULT_VARIABLE status)
file(REMOVE "${OUT}.roff")
string(LENGTH "${text}" length)
if(NOT status EQUAL 0 OR length LESS 200)
    message(FATAL_ERROR "man -l ${PAGE} failed (${status}): ${problems}")
endif()
string(REPLACE "\\" "\\\\" text "${text}")
string(REPLACE "\"" "\\\"" text "${text}")
string(REPLACE "\n" "\\n\"\n\"" text "${text}")
file(WRITE "${OUT}.new" "// Made from ${PAGE} by packaging/ManualText.cmake.\n\"${text}\"\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
