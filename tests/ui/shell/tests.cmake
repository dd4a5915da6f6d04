# The real dravo binary, started in temporary folders.
add_test(NAME ui_dravo_smoke
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/dravo_smoke.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_dravo_smoke)
# The real dravo under Xvfb, driven with xdotool; screenshots for a person
# to look at go to <build>/screenshots.
add_test(NAME ui_dravo_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/dravo_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_dravo_x11 ${CMAKE_BINARY_DIR}/screenshots)
# Real input with fixed pauses: alone, so a loaded machine does not outrun it.
set_tests_properties(ui_dravo_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# Saving in the real dravo under Xvfb: the question before a file another
# program changed is replaced, the notice of a folder that could not be
# synced (strace fails that fsync), the long card's notice.
add_test(NAME ui_dravo_save_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/dravo_save_x11.sh $<TARGET_FILE:dravo> $<TARGET_FILE:dravo-cli>
            ${CMAKE_BINARY_DIR}/testroot/ui_dravo_save_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_dravo_save_x11 PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
# A first hour in the real dravo: loads, choosing, New, Close and a CSV
# import without a single alert.
add_test(NAME ui_first_hour_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/first_hour_x11.sh $<TARGET_FILE:dravo>
            $<TARGET_FILE:ui_drag_source> ${CMAKE_BINARY_DIR}/testroot/ui_first_hour_x11
            ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_first_hour_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# The desktop's keys, pressed as real X keys, and "Open Recent" across a
# restart.
add_test(NAME ui_desktop_keys_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_keys_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_desktop_keys_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_desktop_keys_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# Files that are not lists, given on the command line or chosen with
# "Open...": offered to the importer with a guessed type.
add_test(NAME ui_not_a_list_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/not_a_list_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_not_a_list_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_not_a_list_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# The windows in an English locale, through the catalogue beside the program.
add_test(NAME ui_english_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/english_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_english_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_english_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# File names that are not UTF-8, and attributes beside a file that belong to
# another version of it, in the real dravo under Xvfb.
add_test(NAME ui_dravo_names_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/dravo_names_x11.sh $<TARGET_FILE:dravo> $<TARGET_FILE:dravo-cli>
            ${CMAKE_BINARY_DIR}/testroot/ui_dravo_names_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_dravo_names_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# The menus from the keyboard: Alt and the underlined letters, real X keys.
add_test(NAME ui_mnemonics_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/mnemonics_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_mnemonics_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_mnemonics_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
# The windows' saves (Ctrl+S, the quit's, the card editor's at its opening and
# its layout, "Use this Report") killed and failed at their system calls by strace attached to the
# running dravo (a sample here; without --quick all). Skipped without
# strace; not under the sanitizers, whose runtime makes calls of its own.
if(NOT DRAVO_SANITIZE)
    add_test(NAME ui_window_killpoints_x11
        COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/window_killpoints_x11.py $<TARGET_FILE:dravo>
                $<TARGET_FILE:dravo-cli> ${CMAKE_BINARY_DIR}/testroot/ui_window_killpoints_x11
                ${CMAKE_BINARY_DIR}/screenshots --quick)
    set_tests_properties(ui_window_killpoints_x11 PROPERTIES
        SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
endif()
