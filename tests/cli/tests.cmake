# dravo-cli links the layer's core only.
add_test(NAME cli_no_gui_libraries
    COMMAND ${CMAKE_SOURCE_DIR}/tests/support/no_gui_libraries.sh $<TARGET_FILE:dravo-cli>)
# The parser lives in the program; its test compiles it in.
target_sources(cli_Arguments PRIVATE ${CMAKE_SOURCE_DIR}/cli/Arguments.cpp)
# The written-file tests run the real dravo-cli beside them.
add_dependencies(cli_WrittenFiles dravo-cli)
# Every replacement dravo-cli makes, killed and failed at each of its calls
# (a sample of them here; without --quick all). Skipped without strace.
# Not under the sanitizers: their runtime probes memory with write calls of
# its own, which the injected faults hit first.
if(NOT DRAVO_SANITIZE)
    add_test(NAME cli_save_killpoints
        COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/save_killpoints.py $<TARGET_FILE:dravo-cli> --quick)
    set_tests_properties(cli_save_killpoints PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
# dravo-cli as the shell runs it: commands, usage and exit codes.
add_test(NAME cli_dispatch
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/cli_dispatch.sh $<TARGET_FILE:dravo-cli>)
# The report and store commands are tested on the real dravo-cli program.
foreach(name cli_ReportCommands cli_StoreCommands cli_VersionCommands)
    target_compile_definitions(${name} PRIVATE DRAVO_CLI_PATH="$<TARGET_FILE:dravo-cli>")
    add_dependencies(${name} dravo-cli)
endforeach()
# Every command against Python's csv and json modules and a small
# reference, on generated lists, and dravo-cli in pipes.
add_test(NAME cli_unix_tool
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/unix_tool.py $<TARGET_FILE:dravo-cli>)
# Tags kept with the data file, in extended attributes and in a sidecar,
# through tag, untag and the commands that save, and a file changed behind
# their back.
add_test(NAME cli_tags
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/tags.py $<TARGET_FILE:dravo-cli>)
set_tests_properties(cli_tags PROPERTIES SKIP_RETURN_CODE 77)
