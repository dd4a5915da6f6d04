#pragma once
// The report line evaluator: a line of a report template is split into
// tokens ("text", variables, function expressions, '#' starts a comment);
// text goes to the result as it is, a variable as its value, an unknown
// token as "[??token??]" (and the store is dumped). A function expression
// is split into at most kPartCount parts of kPartMax bytes, reduced from
// right to left; every result stays inside the evaluator's own buffers.
// A line may also be split once (CompileLine) and run as often as needed
// (RunLine) with what ZerlegeLine would write; running allocates nothing.
// A line's output reaches the result stream by the end of the line (unless
// held for a run of lines), and before anything that may write a diagnostic.

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "report/VarStore.h"

class ResultStream;

// Report lines split into their tokens once, to be run again and again with
// the result ZerlegeLine gives each line: the card template of a job, which
// every card runs unchanged.
class CompiledLines
{
  public:
    int32 CountLines() const { return static_cast<int32>(fLineEnds.size()); }

  private:
    friend class LineEvaluator;
    enum : uint8 { kText, kFunction, kOther };
    struct Token
    {
        uint8 kind;
        // In fText, NUL-terminated; a text holds what it writes (no quotes).
        uint32 start;
        uint32 length;
    };
    std::vector<Token> fTokens;
    // The first token behind each line.
    std::vector<uint32> fLineEnds;
    std::string fText;
};

class LineEvaluator
{
  public:
    // Variables come from store, output goes to result.
    LineEvaluator(VarStore& store, ResultStream& result);
    LineEvaluator(const LineEvaluator&) = delete;
    LineEvaluator& operator=(const LineEvaluator&) = delete;

    void ZerlegeLine(const char* line);
    // Adds the tokens of line to program as its last line; RunLine then
    // does what ZerlegeLine(line) does, as often as it is called.
    void CompileLine(const char* line, CompiledLines& program);
    void RunLine(const CompiledLines& program, int32 line);
    // While held, RunLine keeps a line's output gathered with the next
    // lines' (up to its buffer) instead of writing it at the line's end;
    // release writes it. For a run of lines whose stream takes no
    // diagnostics.
    void HoldOutput(bool hold);
    bool IsText(const char* token);
    bool IsLToken(const char* token);
    void func_arr(const char* token);
    void CleanTokVar(int last);
    char* DoToken(char* part, int k);
    int DoMatchS(const char* text, const char* pattern);
    const char* DoWordsS(const char* text, int unused);
    char* DoFTimeS(const char* format, int unused);
    char* DoSTRS(const char* count, const char* code, int unused);
    int WoIsEinesDavon(const char* text, const char* set, int from);
    void ListTokVar(int last);

  private:
    bool MatchFrom(const char* text, int textLen, const char* pattern, int patternLen, int p,
                   int s);
    void OUT(const char* text);
    // Texts and values of a line are gathered and written at once; whatever
    // may write a diagnostic (a function, an unknown token) writes what was
    // gathered first, so both keep their order in a shared stream.
    void Emit(const char* bytes, size_t length);
    void FlushOut();
    // A token that is neither text nor function: a variable's value, or the
    // unknown-token mark and the dump.
    void RunOther(const char* token, size_t length);
    static uint8 KindOf(const char* token);
    static bool IsLTokenText(const char* token);

    VarStore& fStore;
    ResultStream& fResult;
    char parts[kPartCount][kPartMax + 1];
    char numBuf[256];
    // Result buffers of WORDS$, STRING$ and F_TIME$.
    char fWordsBuf[256];
    char fStringBuf[256];
    char fTimeBuf[256];
    // Large enough that a held run of lines reaches the file in few writes.
    char fOutBuf[65536];
    size_t fOutLength = 0;
    bool fHoldOutput = false;
    // Failed (pattern, text) positions of the current IF match, one bit each.
    unsigned char fMatchSeen[(kPartMax + 1) * (kPartMax + 1) / 8 + 1];
};
