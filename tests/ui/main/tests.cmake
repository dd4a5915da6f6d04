# Undo, redo and earlier versions in the real dravo under Xvfb; screenshots
# go to <build>/screenshots.
add_test(NAME ui_undo_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/undo_x11.sh $<TARGET_FILE:dravo> $<TARGET_FILE:dravo-cli>
            ${CMAKE_BINARY_DIR}/testroot/ui_undo_x11
            ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_undo_x11 PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
# Tags kept with the data file, set by dravo-cli and seen in the real dravo
# under Xvfb.
add_test(NAME ui_tags_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/tags_x11.sh $<TARGET_FILE:dravo> $<TARGET_FILE:dravo-cli>
            ${CMAKE_BINARY_DIR}/testroot/ui_tags_x11
            ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_tags_x11 PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
# The info page's boxes at scale factors 1 and 2, with a list and without.
add_test(NAME ui_infopage_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/infopage_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_infopage_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_infopage_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The table page in columns in the real dravo under Xvfb; screenshots go to
# <build>/screenshots.
add_test(NAME ui_table_x11
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/table_x11.sh $<TARGET_FILE:dravo>
            ${CMAKE_BINARY_DIR}/testroot/ui_table_x11 ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(ui_table_x11 PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
