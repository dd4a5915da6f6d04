// dravo-cli add, set, delete, tag and untag: cards changed from the command
// line, each change saved safely, never over a file another program changed
// meanwhile.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/Arguments.h"
#include "cli/CardMatch.h"
#include "cli/Commands.h"
#include "cli/ListFiles.h"
#include "store/CardEdit.h"
#include "store/FieldNames.h"
#include "store/FieldSearch.h"
#include "store/FileToRam.h"
#include "store/ListSave.h"
#include "store/Search.h"
#include "store/Tagging.h"

namespace {

// Each usage text is used twice: the command passes it to ArgumentProblem when the arguments are
// wrong, and its DRAVO_CLI_COMMAND line at the end of the file registers the same text. A changed
// option needs a change here and in the command's CliArguments.
const char kAddUsage[] = "add FILE [VALUE...] [--set NAME=VALUE]...";
const char kSetUsage[] = "set FILE CARD NAME=VALUE...";
const char kDeleteUsage[] = "delete FILE [CARD...] [--where NAME=PATTERN]... [--lower]";
const char kTagUsage[] =
    "tag FILE PATTERN [--lower] [--field NAME] [--where NAME=PATTERN]... [--invert]";
const char kUntagUsage[] =
    "untag FILE [PATTERN] [--lower] [--field NAME] [--where NAME=PATTERN]... [--invert]";

// No one to ask: a file another program changed is kept as it is.
class KeepChangedFile : public ReplaceQuestion
{
  public:
    bool Replace(const char*) override { return false; }
};

// NAME=VALUE as a field and its value; false with a message (exit 2).
bool ParseAssignment(const char* command, LoadedList& list, const char* text, FieldValue* value)
{
    // The first '=' splits the text, so a value may itself hold one: "Title=a=b" gives the name
    // "Title" and the value "a=b". "Title=" gives an empty value, while "=a" has no name and is
    // refused.
    const char* equals = strchr(text, '=');
    if (equals == nullptr || equals == text) {
        CommandFails(command, 2, "'%s' is no NAME=VALUE", text);
        return false;
    }
    std::string name(text, size_t(equals - text));
    std::string problem;
    // A negative field means the name was not resolved; the reason is then in problem. It is
    // printed through "%s" so that a percent sign in it is not read as a format.
    value->field = FindFieldByName(list.Captions(), name.c_str(), &problem);
    value->value = equals + 1;
    if (value->field < 0) {
        CommandFails(command, 2, "%s", problem.c_str());
        return false;
    }
    return true;
}

// A list that holds pieces of a longer card would save them as cards.
bool Editable(const char* command, LoadedList& list)
{
    // Zero means that no card was split. The commands ask this right after loading, before they
    // touch any card, so a refusal leaves nothing to undo.
    if (list->firstLongCard == 0)
        return true;
    CommandFails(command, 1,
                 "card %lu of '%s' is longer than %d bytes and was read as pieces; nothing saved",
                 static_cast<unsigned long>(list->firstLongCard), list.Input().Name(),
                 int(kMaxCardScan));
    return false;
}

// Saves the edited list where it came from (standard output for a stream).
bool SaveEdited(const char* command, LoadedList& list)
{
    // A list read from a stream has no file to go back to and is written whole to standard output.
    // Did tests the same condition, so that its message stays out of that list.
    if (IsStreamPath(list.Input().Name()))
        return SaveListTo(list.Get(), "-", command);
    KeepChangedFile question;
    std::string reason;
    // Anything but kListSaved counts as failure. The callers then return 1 without printing their
    // success message.
    if (SaveList(list.Get(), list.Path(), question, &reason) == kListSaved)
        return true;
    CommandFails(command, 1, "'%s' was not saved: %s", list.Input().Name(), reason.c_str());
    return false;
}

// What a command did goes with the results, or to standard error when the
// list itself is the result.
void Did(LoadedList& list, const char* format, unsigned long number)
{
    // The format goes straight to fprintf with one unsigned long, so it must hold exactly one %lu.
    // The line end is added here, not by the callers.
    FILE* out = IsStreamPath(list.Input().Name()) ? stderr : stdout;
    fprintf(out, format, number);
    fputc('\n', out);
}

// Builds the card, puts it into the list in memory, and only then saves. Each failure on the way
// returns before SaveEdited, so the file keeps its contents. A bad NAME=VALUE gives status 2; a
// card that cannot be composed, stored or saved gives 1.
int AddCommand(int argc, char** argv)
{
    CliArguments args({{"--set", kCliValueList}}, CliRules{SIZE_MAX, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("add", args, kAddUsage);
    const std::vector<const char*> sets = args.Values("--set");
    // FILE alone is not enough: there must be at least one further word or one --set to make a
    // card from.
    if (args.CountWords() < 1 || (args.CountWords() < 2 && sets.empty()))
        return ArgumentProblem("add", args, kAddUsage);
    LoadedList list(args.Word(0));
    if (!list.Loaded())
        return list.CannotLoad();
    if (!Editable("add", list))
        return 1;
    std::vector<FieldValue> values;
    // Words after FILE fill the fields in order, starting at field 0: "add FILE A B" gives A to
    // field 0 and B to field 1. The --set values are appended after these.
    for (size_t i = 1; i < args.CountWords(); i++)
        values.push_back(FieldValue{int32(i - 1), args.Word(i)});
    // The names can be resolved only now, because ParseAssignment looks them up in the captions of
    // the loaded list.
    for (const char* set : sets) {
        FieldValue value;
        if (!ParseAssignment("add", list, set, &value))
            return 2;
        values.push_back(value);
    }
    std::string card, problem;
    // The null pointer stands where SetCommand passes the text of the card it changes: here there
    // is no earlier card to start from.
    if (!ComposeCard(nullptr, list->AnzCells, values, &card, &problem))
        return CommandFails("add", 1, "%s; nothing saved", problem.c_str());
    if (!ListInputC(list.Get(), card.c_str()))
        return CommandFails("add", 1, "not enough memory; nothing saved");
    list->ismodify = 1;
    if (!SaveEdited("add", list))
        return 1;
    // Card numbers start at 0 and anzahl is read after the insertion, so a list that now holds 6
    // cards reports card 5.
    Did(list, "added card %lu", static_cast<unsigned long>(list->anzahl - 1));
    return FinishOutput(0);
}

// Changes fields of one card: the new text is composed beside the old one, put in its place, and
// the list saved. All assignments are parsed before the card is touched, so one bad name leaves
// the list as it was.
int SetCommand(int argc, char** argv)
{
    CliArguments args({}, CliRules{SIZE_MAX, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("set", args, kSetUsage);
    uint32 card = 0;
    // The number is checked before the file is loaded, so a malformed one is answered with the
    // usage.
    if (args.CountWords() < 3 || !ParseCardNumber(args.Word(1), &card))
        return ArgumentProblem("set", args, kSetUsage);
    LoadedList list(args.Word(0));
    if (!list.Loaded())
        return list.CannotLoad();
    if (!Editable("set", list))
        return 1;
    // Guards the index[card] accesses below. With 10 cards the valid numbers are 0 to 9, so 10 is
    // refused.
    if (card >= list->anzahl)
        return CommandFails("set", 1, "card %lu is not in '%s' (%lu cards)",
                            static_cast<unsigned long>(card), args.Word(0),
                            static_cast<unsigned long>(list->anzahl));
    std::vector<FieldValue> values;
    for (size_t i = 2; i < args.CountWords(); i++) {
        FieldValue value;
        if (!ParseAssignment("set", list, args.Word(i), &value))
            return 2;
        values.push_back(value);
    }
    std::string text, problem;
    if (!ComposeCard(list->index[card]->card->text, list->AnzCells, values, &text, &problem))
        return CommandFails("set", 1, "%s; nothing saved", problem.c_str());
    // Equal text skips ModifyIndexNr but not the save: unlike tag and untag, set writes the list
    // even when nothing differs. ModifyIndexNr runs only if the texts differ, and only its failure
    // ends the command.
    if (strcmp(text.c_str(), list->index[card]->card->text) != 0 &&
        !ModifyIndexNr(list.Get(), card, text.c_str()))
        return CommandFails("set", 1, "not enough memory; nothing saved");
    list->ismodify = 1;
    if (!SaveEdited("set", list))
        return 1;
    Did(list, "card %lu set", static_cast<unsigned long>(card));
    return FinishOutput(0);
}

// Marks cards first and removes them in one step at the end. The numbers given therefore all refer
// to the list as loaded; removing one by one would shift the cards behind each removal.
int DeleteCommand(int argc, char** argv)
{
    CliArguments args({{"--where", kCliValueList}, {"--lower", kCliFlag}},
                      CliRules{SIZE_MAX, true});
    if (!args.Parse(argc, argv))
        return ArgumentProblem("delete", args, kDeleteUsage);
    // The test below compares two truths and refuses when they are equal. "delete FILE" has no
    // number and no --where, and "delete FILE 3 --where A=b" has both, so each gets the usage;
    // "delete FILE 3" passes.
    const std::vector<const char*> wheres = args.Values("--where");
    // cards by number, or by --where: not both
    if (args.CountWords() < 1 || (args.CountWords() == 1) == wheres.empty())
        return ArgumentProblem("delete", args, kDeleteUsage);
    std::vector<uint32> numbers;
    for (size_t i = 1; i < args.CountWords(); i++) {
        uint32 number = 0;
        if (!ParseCardNumber(args.Word(i), &number))
            return ArgumentProblem("delete", args, kDeleteUsage);
        numbers.push_back(number);
    }
    LoadedList list(args.Word(0));
    if (!list.Loaded())
        return list.CannotLoad();
    if (!Editable("delete", list))
        return 1;
    // One flag per card, in list order. A number given twice sets the same flag twice and so
    // counts once. One number out of range ends the command before anything is removed.
    std::vector<bool> doomed(list->anzahl, false);
    for (uint32 number : numbers) {
        if (number >= list->anzahl)
            return CommandFails("delete", 1, "card %lu is not in '%s' (%lu cards); nothing saved",
                                static_cast<unsigned long>(number), args.Word(0),
                                static_cast<unsigned long>(list->anzahl));
        doomed[number] = true;
    }
    if (!wheres.empty()) {
        const bool lower = args.Has("--lower");
        std::vector<FieldCondition> conditions;
        for (const char* where : wheres) {
            FieldValue value;
            // NAME=PATTERN has the same shape as NAME=VALUE, so the same parser splits it; the
            // value is then the pattern.
            if (!ParseAssignment("delete", list, where, &value))
                return 2;
            if (lower) {
                // The pattern is folded once here, before the cards are compared. Only the letters
                // A to Z change, 'Q' (81) to 'q' (113); bytes of other characters stay as they
                // are.
                for (char& c : value.value)
                    c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
            }
            conditions.push_back({value.field, value.value});
        }
        size_t i = 0;
        // The index runs along with the chain of nodes, so the chain must hold as many nodes as
        // anzahl says, the size doomed was given.
        for (Knot* node = list->first; node != nullptr; node = node->next, i++)
            doomed[i] = FieldsMatch(node->card->text, conditions, lower);
    }
    size_t count = 0;
    // A bool adds as 0 or 1, so the sum is the number of marked cards.
    for (bool d : doomed)
        count += d;
    // Refuses to empty the list, whether by numbers or by --where. An empty list ends here too,
    // since 0 equals 0.
    if (count == list->anzahl)
        return CommandFails("delete", 1, "that would delete every card of '%s'; nothing saved",
                            args.Word(0));
    if (count > 0) {
        RemoveCards(list.Get(), doomed);
        if (!SaveEdited("delete", list))
            return 1;
    }
    Did(list, "%lu deleted", static_cast<unsigned long>(count));
    return FinishOutput(0);
}

// tag and untag: the cards a pattern picks (as search picks them) get the
// tag or lose it; untag without a pattern or --where untags every card.
int TagCards(const char* command, bool tag, int argc, char** argv)
{
    std::vector<CliOption> options = CardMatchOptions();
    // This relies on --tagged being the last entry CardMatchOptions returns. An option appended
    // after it would be dropped in its place.
    options.pop_back(); // --tagged: untag picks tagged cards anyway
    CliArguments args(options, CliRules{2, true});
    const char* usage = tag ? kTagUsage : kUntagUsage;
    if (!args.Parse(argc, argv))
        return ArgumentProblem(command, args, usage);
    const bool hasPattern = args.CountWords() == 2;
    // Only untag can mean all cards, and only when neither a pattern nor --where narrows it. The
    // check below refuses "tag FILE" alone, --field without a pattern, and --invert with nothing
    // to invert.
    const bool all = !tag && !hasPattern && !args.Has("--where");
    if (args.CountWords() < 1 || (!hasPattern && !args.Has("--where") && !all) ||
        (!hasPattern && args.Has("--field")) || (all && args.Has("--invert")))
        return ArgumentProblem(command, args, usage);
    // The tags live in the file's attributes, which a stream does not carry.
    if (IsStreamPath(args.Word(0)))
        return CommandFails(command, 1,
                            "'%s' is no file: tags are kept with a data file, not in a stream",
                            args.Word(0));
    LoadedList list(args.Word(0));
    if (!list.Loaded())
        return list.CannotLoad();
    if (!Editable(command, list))
        return 1;
    CardMatch match;
    // With only --where given there is no pattern, and a null pointer says so. A nonzero status
    // ends the command with that status.
    if (int status = SetCardMatch(command, args, list, hasPattern ? args.Word(1) : nullptr, &match))
        return status;
    // One entry per card in list order, filled by either branch; the loop below reads hits[i] for
    // the i-th node, so neither branch may skip a card.
    std::vector<uint8> hits;
    uint32 picked = 0;
    // Counted before the tags are cleared, so picked is the number of cards that lose their tag.
    if (all) {
        for (Knot* node = list->first; node != nullptr; node = node->next) {
            hits.push_back(node->tag != 0);
            picked += node->tag != 0;
        }
    } else {
        picked = MatchList(list.Get(), match, &hits);
    }
    bool changed = false;
    size_t i = 0;
    for (Knot* node = list->first; node != nullptr; node = node->next, i++) {
        // Only a card whose tag differs is touched and sets changed. picked still counts every
        // match: if 3 cards match and 2 are tagged already, one changes but the message says 3.
        if (hits[i] && node->tag != (tag ? 1 : 0)) {
            node->tag = tag ? 1 : 0;
            changed = true;
        }
    }
    // A file whose tags stay as they were is not written again.
    if (changed) {
        list->ismodify = 1;
        if (!SaveEdited(command, list))
            return 1;
    }
    // Read after the change, so the total includes it. An empty list is answered with 0 without
    // calling TaggerAnzahl.
    const unsigned long inAll = list->anzahl > 0 ? TaggerAnzahl(list.Get()) : 0;
    printf("%s %lu card%s (%lu tagged in all)\n", tag ? "tagged" : "untagged",
           static_cast<unsigned long>(picked), picked == 1 ? "" : "s", inAll);
    // As search: no card picked is status 1 (untagging all never is).
    return FinishOutput(picked > 0 || all ? 0 : 1);
}

int TagCommand(int argc, char** argv)
{
    return TagCards("tag", true, argc, argv);
}

int UntagCommand(int argc, char** argv)
{
    return TagCards("untag", false, argc, argv);
}

} // namespace

DRAVO_CLI_COMMAND("tag", kTagUsage, TagCommand);
DRAVO_CLI_COMMAND("untag", kUntagUsage, UntagCommand);
DRAVO_CLI_COMMAND("add", kAddUsage, AddCommand);
DRAVO_CLI_COMMAND("set", kSetUsage, SetCommand);
DRAVO_CLI_COMMAND("delete", kDeleteUsage, DeleteCommand);
