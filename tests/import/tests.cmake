# The command-line tests run the real dravo-cli beside them.
if(TARGET cli_ImportCommands)
    add_dependencies(cli_ImportCommands dravo-cli)
endif()
if(TARGET cli_CsvCommands)
    add_dependencies(cli_CsvCommands dravo-cli)
endif()
