# The selector's results are compared with the real dravo-cli's.
target_compile_definitions(ui_SelectorWin PRIVATE DRAVO_CLI_PATH="$<TARGET_FILE:dravo-cli>")
add_dependencies(ui_SelectorWin dravo-cli)
