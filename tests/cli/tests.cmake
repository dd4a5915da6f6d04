# dravo-cli links the layer's core only.
add_test(NAME cli_no_gui_libraries
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/no_gui_libraries.sh $<TARGET_FILE:dravo-cli>)
# The parser lives in the program; its test compiles it in.
target_sources(cli_Arguments PRIVATE ${CMAKE_SOURCE_DIR}/cli/Arguments.cpp)
# The written-file tests run the real dravo-cli beside them.
add_dependencies(cli_WrittenFiles dravo-cli)
