#pragma once
// The subcommands of dravo-cli. Every file of cli/ registers its own at
// namespace scope with DRAVO_CLI_COMMAND; main.cpp only dispatches on the
// first word, so adding a command never touches it.

#include <vector>

struct ListHead;

// Runs a command with the words after its name (argv[0] is the first of
// them, --verbose already taken out); answers the exit status: 0 done,
// 1 failed (message on standard error), 2 usage error.
typedef int (*CliCommandFunction)(int argc, char** argv);

struct CliCommand
{
    const char* name;
    // The words after "dravo-cli", e.g. "info FILE".
    const char* usage;
    CliCommandFunction run;
};

// False (and the command is not added) when the name is taken already.
bool RegisterCliCommand(const char* name, const char* usage, CliCommandFunction run);
// The command of that name, or null.
const CliCommand* FindCliCommand(const char* name);
// Every registered command, sorted by name.
std::vector<CliCommand> CliCommands();

// Instead of deleting a command's list: dravo-cli ends right after its
// command, and the system takes the memory of a large list back at once,
// faster than the list can free it piece by piece. The list stays
// reachable until then, so leak checkers take it for no leak.
void EndWithProcess(ListHead* list);

// --no-version (anywhere, like --verbose): a file is replaced without
// keeping its earlier version.
void SetNoVersion(bool noVersion);
// Before a command replaces the data file at path: keeps the old file as an
// earlier version. False (said on standard error) when it cannot be kept,
// and the command must not write; always true with --no-version.
bool KeepVersionBeforeReplace(const char* path);

#define DRAVO_CLI_CONCAT2(a, b) a##b
#define DRAVO_CLI_CONCAT(a, b) DRAVO_CLI_CONCAT2(a, b)
// DRAVO_CLI_COMMAND("info", "info FILE", InfoCommand);
#define DRAVO_CLI_COMMAND(name, usage, function)                                                   \
    static const bool DRAVO_CLI_CONCAT(sCliCommand, __LINE__) [[maybe_unused]] =                   \
        RegisterCliCommand(name, usage, function)
