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
# File names that are not UTF-8, and attributes beside a file that belong to
# another version of it, in the real dravo under Xvfb.
add_test(NAME ui_dravo_names_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/dravo_names_x11.sh $<TARGET_FILE:dravo> $<TARGET_FILE:dravo-cli>
            ${CMAKE_BINARY_DIR}/testroot/ui_dravo_names_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_dravo_names_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
