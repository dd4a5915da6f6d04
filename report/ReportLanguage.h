#pragma once
// The report line evaluator: a line of a report template is split into
// tokens ("text", variables, function expressions, '#' starts a comment);
// text goes to the result as it is, a variable as its value, an unknown
// token as "[??token??]" (and the store is dumped). A function expression
// is split into at most kPartCount parts of kPartMax bytes, reduced from
// right to left; every result stays inside the evaluator's own buffers.

#include "platform/support/SupportDefs.h"
#include "report/VarStore.h"

class ResultStream;

class LineEvaluator
{
  public:
    // Variables come from store, output goes to result.
    LineEvaluator(VarStore& store, ResultStream& result);
    LineEvaluator(const LineEvaluator&) = delete;
    LineEvaluator& operator=(const LineEvaluator&) = delete;

    void ZerlegeLine(const char* line);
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

    VarStore& fStore;
    ResultStream& fResult;
    char parts[kPartCount][kPartMax + 1];
    char numBuf[256];
    // Result buffers of WORDS$, STRING$ and F_TIME$.
    char fWordsBuf[256];
    char fStringBuf[256];
    char fTimeBuf[256];
    // Failed (pattern, text) positions of the current IF match, one bit each.
    unsigned char fMatchSeen[(kPartMax + 1) * (kPartMax + 1) / 8 + 1];
};
