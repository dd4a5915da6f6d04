// dravo-cli commands of the card store: info, cards, search, field, dedupe.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/DataFile.h"
#include "store/Duplicates.h"
#include "store/Fields.h"
#include "store/FileToRam.h"
#include "store/ListOps.h"
#include "store/Search.h"

namespace {

int Usage(const char* form)
{
    fprintf(stderr, "usage: dravo-cli %s\n", form);
    return 2;
}

int Fail(const char* format, const char* what)
{
    fprintf(stderr, "dravo-cli: ");
    fprintf(stderr, format, what);
    fprintf(stderr, "\n");
    return 1;
}

// A list loaded from a file; it goes with the process (EndWithProcess).
class LoadedList
{
  public:
    explicit LoadedList(const char* path) : fList(ListCreate())
    {
        fLoaded = fList != nullptr && OpenFileInList(fList, path, 0, &fProblem) == 1;
        if (fList == nullptr)
            BoundedCopy(fProblem.text, "no memory");
    }
    ~LoadedList() { EndWithProcess(fList); }
    LoadedList(const LoadedList&) = delete;
    LoadedList& operator=(const LoadedList&) = delete;

    bool Loaded() const { return fLoaded; }
    ListHead* operator->() const { return fList; }
    ListHead* Get() const { return fList; }
    const char* Problem() const { return fProblem.text; }

  private:
    ListHead* fList;
    bool fLoaded;
    ListFileProblem fProblem;
};

int CannotLoad(const LoadedList& list, const char* path)
{
    fprintf(stderr, "dravo-cli: cannot read '%s' as a list: %s\n", path, list.Problem());
    return 1;
}

// Results go out in large blocks; a failed write is a failed command.
int FinishOutput()
{
    if (fflush(stdout) != 0 || ferror(stdout))
        return Fail("cannot write the result: %s", strerror(errno));
    return 0;
}

bool WriteCard(const char* text)
{
    size_t length = strlen(text);
    return fwrite_unlocked(text, 1, length, stdout) == length && putchar_unlocked('\n') != EOF;
}

// Card lists can be long: write them in large blocks.
void BufferOutput()
{
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
}

bool ParseNumber(const char* text, uint32* value)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long number = strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || number > 0xffffffffull)
        return false;
    *value = static_cast<uint32>(number);
    return true;
}

// Words that are not options, in order; false on an unknown option.
struct Words
{
    const char* word[4] = {};
    int count = 0;
    bool lower = false;
    bool onlyCount = false;
    bool splitLong = false;
    const char* out = nullptr;
};

bool Split(int argc, char** argv, Words& words, bool searchOptions, bool outOption)
{
    std::vector<CliOption> options;
    if (searchOptions) {
        options.push_back({"--lower", kCliFlag});
        options.push_back({"--count", kCliFlag});
    }
    if (outOption) {
        options.push_back({"--out", kCliValueOnce});
        options.push_back({"--split-long", kCliFlag});
    }
    CliArguments args(options, CliRules{4, true});
    if (!args.Parse(argc, argv))
        return false;
    for (const char* word : args.Words())
        words.word[words.count++] = word;
    words.lower = args.Has("--lower");
    words.onlyCount = args.Has("--count");
    words.out = args.Value("--out");
    words.splitLong = args.Has("--split-long");
    return true;
}

int InfoCommand(int argc, char** argv)
{
    Words words;
    if (!Split(argc, argv, words, false, false) || words.count != 1)
        return Usage("info FILE");
    LoadedList list(words.word[0]);
    if (!list.Loaded())
        return CannotLoad(list, words.word[0]);
    printf("cards: %lu\nfields: %ld\n", static_cast<unsigned long>(list->anzahl),
           static_cast<long>(list->AnzCells));
    if (DataFileAttributesLost(words.word[0]))
        fprintf(stderr,
                "dravo-cli: warning: the type and layout beside '%s' belong to another version "
                "of it: not used\n",
                words.word[0]);
    if (list->firstLongCard != 0)
        fprintf(stderr, "dravo-cli: card %lu of '%s' is longer than %d bytes: read as pieces\n",
                static_cast<unsigned long>(list->firstLongCard), words.word[0],
                static_cast<int>(kMaxCardScan));
    return FinishOutput();
}

int CardsCommand(int argc, char** argv)
{
    Words words;
    if (!Split(argc, argv, words, false, false) || words.count != 1)
        return Usage("cards FILE");
    LoadedList list(words.word[0]);
    if (!list.Loaded())
        return CannotLoad(list, words.word[0]);
    BufferOutput();
    for (Knot* node = list->first; node != nullptr; node = node->next) {
        if (!WriteCard(node->card->text))
            break;
    }
    return FinishOutput();
}

int SearchCommand(int argc, char** argv)
{
    Words words;
    if (!Split(argc, argv, words, true, false) || words.count != 2)
        return Usage("search FILE PATTERN [--lower] [--count]");
    LoadedList list(words.word[0]);
    if (!list.Loaded())
        return CannotLoad(list, words.word[0]);
    // As the table page does: with the case button set, the pattern is
    // lowered here and the cards by the search.
    Telefon pattern(words.word[1]);
    if (!pattern.IsValid())
        return Fail("%s", "no memory");
    list->casesense = words.lower ? 1 : 0;
    if (list->casesense)
        pattern.ToLow();
    list->treffer = 0;
    BufferOutput();
    auto write = [](void* onlyCount, uint32, char* text) {
        return *static_cast<bool*>(onlyCount) || WriteCard(text);
    };
    ZeigeWildSrchAll(list.Get(), pattern.text, list->casesense != 0, write, &words.onlyCount);
    if (words.onlyCount)
        printf("%lu\n", static_cast<unsigned long>(list->treffer));
    return FinishOutput();
}

int FieldCommand(int argc, char** argv)
{
    Words words;
    uint32 card = 0;
    uint32 id = 0;
    if (!Split(argc, argv, words, false, false) || words.count != 3 ||
        !ParseNumber(words.word[1], &card) || !ParseNumber(words.word[2], &id))
        return Usage("field FILE CARD ID   (CARD and ID are numbers from 0)");
    LoadedList list(words.word[0]);
    if (!list.Loaded())
        return CannotLoad(list, words.word[0]);
    if (card >= list->anzahl) {
        fprintf(stderr, "dravo-cli: card %lu is not in '%s' (%lu cards)\n",
                static_cast<unsigned long>(card), words.word[0],
                static_cast<unsigned long>(list->anzahl));
        return 1;
    }
    WriteCard(GetFieldFromIndex(list.Get(), card, id));
    return FinishOutput();
}

int DedupeCommand(int argc, char** argv)
{
    Words words;
    if (!Split(argc, argv, words, false, true) || words.count != 1)
        return Usage("dedupe FILE [--out OUT] [--split-long]");
    const char* out = words.out != nullptr ? words.out : words.word[0];
    LoadedList list(words.word[0]);
    if (!list.Loaded())
        return CannotLoad(list, words.word[0]);
    if (list->anzahl == 0)
        return Fail("'%s' holds no cards; nothing saved", words.word[0]);
    // Its pieces would be saved as cards, and equal pieces deleted as
    // duplicates: the long card would not come back.
    if (list->firstLongCard != 0 && !words.splitLong) {
        fprintf(stderr,
                "dravo-cli: card %lu of '%s' is longer than %d bytes and was read as pieces; "
                "nothing saved (--split-long saves the pieces as cards)\n",
                static_cast<unsigned long>(list->firstLongCard), words.word[0],
                static_cast<int>(kMaxCardScan));
        return 1;
    }
    const unsigned long before = list->anzahl;
    const bool searched = ListChkDupl(list.Get());
    if (!searched)
        return Fail("not enough memory to find the duplicates in '%s'; nothing saved",
                    words.word[0]);
    const unsigned long deleted = before - list->anzahl;
    ListFileProblem problem;
    if (!ListSave(list.Get(), out, &problem)) {
        fprintf(stderr, "dravo-cli: cannot save '%s': %s (%s)\n", out, problem.text,
                problem.saved                ? "the new file is in place, but may not last a crash"
                : FileIdentityOf(out).exists ? "the old file is unchanged"
                                             : "no file was made");
        return 1;
    }
    printf("%lu deleted\n", deleted);
    return FinishOutput();
}

} // namespace

DRAVO_CLI_COMMAND("info", "info FILE", InfoCommand);
DRAVO_CLI_COMMAND("cards", "cards FILE", CardsCommand);
DRAVO_CLI_COMMAND("search", "search FILE PATTERN [--lower] [--count]", SearchCommand);
DRAVO_CLI_COMMAND("field", "field FILE CARD ID", FieldCommand);
DRAVO_CLI_COMMAND("dedupe", "dedupe FILE [--out OUT] [--split-long]", DedupeCommand);
