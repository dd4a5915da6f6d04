# The report command is tested on the real dravo-cli program.
target_compile_definitions(report_ReportCli PRIVATE DRAVO_CLI_PATH="$<TARGET_FILE:dravo-cli>")
add_dependencies(report_ReportCli dravo-cli)
target_compile_definitions(report_SelectorWin PRIVATE DRAVO_CLI_PATH="$<TARGET_FILE:dravo-cli>")
add_dependencies(report_SelectorWin dravo-cli)
