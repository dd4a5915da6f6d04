# The store commands are tested on the real dravo-cli program.
target_compile_definitions(cli_StoreCommands PRIVATE DRAVO_CLI_PATH="$<TARGET_FILE:dravo-cli>")
add_dependencies(cli_StoreCommands dravo-cli)
