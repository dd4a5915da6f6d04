# The content rules of the installed MIME package are the ones the program
# puts into its own package at a first start (ui/shell/ProgramSetup.cpp): the
# <magic> element of each type, taken from dravo-mime.xml into a header.
# Included by ui/.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/dravo-mime.xml)
file(READ ${CMAKE_CURRENT_LIST_DIR}/dravo-mime.xml mime_package)
function(dravo_sniffer_rule type var)
    string(FIND "${mime_package}" "<mime-type type=\"${type}\">" start)
    if(start LESS 0)
        message(FATAL_ERROR "dravo-mime.xml defines no ${type}")
    endif()
    string(SUBSTRING "${mime_package}" ${start} -1 definition)
    string(FIND "${definition}" "</mime-type>" end)
    string(SUBSTRING "${definition}" 0 ${end} definition)
    string(FIND "${definition}" "<magic" first)
    string(FIND "${definition}" "</magic>" last REVERSE)
    if(first LESS 0 OR last LESS first)
        message(FATAL_ERROR "dravo-mime.xml gives ${type} no <magic> rule")
    endif()
    math(EXPR length "${last} + 8 - ${first}")
    string(SUBSTRING "${definition}" ${first} ${length} rule)
    # One line, for a macro: the indentation between elements means nothing.
    string(REGEX REPLACE "\n[ \t]*" "" rule "${rule}")
    set(${var} "${rule}" PARENT_SCOPE)
endfunction()
dravo_sniffer_rule(text/x-dv_data DRAVO_DATA_FILE_RULE)
dravo_sniffer_rule(text/x-dv_report DRAVO_REPORT_FILE_RULE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/SnifferRules.h.in ${CMAKE_BINARY_DIR}/generated/packaging/SnifferRules.h @ONLY)
target_include_directories(dravo_ui PRIVATE ${CMAKE_BINARY_DIR}/generated)
