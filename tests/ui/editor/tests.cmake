# The card editor in the real dravo under Xvfb, driven with xdotool; its
# screenshots go beside the main window's in <build>/screenshots.
add_test(NAME ui_editor_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/editor_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_editor_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_editor_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
add_test(NAME ui_cells_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/cells_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_cells_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_cells_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
add_test(NAME ui_cells_scroll_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/cells_scroll_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_cells_scroll_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_cells_scroll_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
