// The report line evaluator: tokens of a line, function expressions split
// into parts and reduced from right to left, all inside the store's buffers.

#include "report/ReportLanguage.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "report/CopyShort.h"
#include "report/ResultStream.h"

namespace {

// The function test tries these in this order.
const char* const kKeywords[] = {"LEFT$",   "RIGHT$", "MID$",  "WORDS$", "UPPER$",   "LOWER$",
                                 "STRING$", "TRIM$",  "INSTR", "LEN",    "ASC",      "CHR",
                                 "SET$",    "LET",    "IF(",   "CALC$(", "F_DATE$(", "F_TIME$("};

const char* const kDigitWords[] = {"NULL ",  "EINS ",  "ZWEI ",   "DREI ", "VIER ",
                                   "FUENF ", "SECHS ", "SIEBEN ", "ACHT ", "NEUN "};

// The NUL counts as a separator so that the last token of a line is handed on by the same branch
// as the others.
bool IsSeparator(char c)
{
    return c == '\0' || c == '\n' || c == '\r' || c == ' ' || c == ';';
}

// White space of TRIM$, the same in every locale.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only ASCII letters change; the bytes of an umlaut or of a UTF-8 sequence pass through as they
// are.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Decimal number of an argument, read as strtol does; no digits give 0.
long long Number(const char* text)
{
    errno = 0;
    // A number out of range comes back as LLONG_MAX or LLONG_MIN, so callers compare it with a
    // length before they narrow it.
    return strtoll(text, nullptr, 10);
}

// Copies length bytes of src into a result buffer of 256 bytes.
void Take(char* result, const char* src, size_t length)
{
    if (length > kPartMax)
        length = kPartMax;
    memmove(result, src, length);
    result[length] = '\0';
}

// Splits a report line into its tokens, handing each to sink(token, length)
// as soon as it is complete ('#' at the start of a token ends the line).
template <typename Sink> void SplitTokens(const char* line, Sink&& sink)
{
    // Bytes beyond kTokenMax are dropped while the scan goes on to the token's end, so a long
    // token is cut, not split in two.
    char token[kTokenMax + 1];
    int length = 0;
    bool quoted = false;
    for (const char* p = line;; ++p) {
        char c = *p;
        // Inside quotes separators and '#' are plain bytes. Only the NUL gets past this test, so a
        // quote left open still yields its token at the end of the line.
        if (quoted && c != '\0') {
            if (length < kTokenMax)
                token[length++] = c;
            if (c == '"')
                quoted = false;
            continue;
        }
        if (IsSeparator(c)) {
            if (length > 0) {
                token[length] = '\0';
                sink(token, length);
            }
            length = 0;
            quoted = false;
            if (c == '\0')
                return;
            continue;
        }
        // Within a token the '#' is left out and the token goes on: AB#C becomes ABC.
        if (c == '#') {
            if (length == 0)
                return;
            continue;
        }
        // The quote is stored too, because KindOf and func_arr recognise a text by it. It may also
        // open in the middle of a token, which keeps LEFT$("a b",1) in one piece despite the
        // blank.
        if (c == '"')
            quoted = true;
        if (length < kTokenMax)
            token[length++] = c;
    }
}

} // namespace

// The buffers must be valid strings from the start, since the public methods can read parts before
// func_arr has filled it. fMatchSeen needs no start value, as DoMatchS clears what it uses.
LineEvaluator::LineEvaluator(VarStore& store, ResultStream& result) : fStore(store), fResult(result)
{
    for (auto& part : parts)
        part[0] = '\0';
    numBuf[0] = '\0';
    fWordsBuf[0] = '\0';
    fStringBuf[0] = '\0';
    fTimeBuf[0] = '\0';
}

void LineEvaluator::OUT(const char* text)
{
    if (text != nullptr)
        Emit(text, strlen(text));
}

void LineEvaluator::Emit(const char* bytes, size_t length)
{
    // What was gathered goes out first, so the order holds in both cases. With 65000 bytes
    // gathered, 536 are free: a text of 1000 bytes forces a flush and is then gathered, while one
    // larger than the whole buffer is written directly.
    if (length > sizeof(fOutBuf) - fOutLength) {
        FlushOut();
        if (length > sizeof(fOutBuf)) {
            fResult.Write(bytes, length);
            return;
        }
    }
    CopyShort(fOutBuf + fOutLength, bytes, length);
    fOutLength += length;
}

void LineEvaluator::FlushOut()
{
    if (fOutLength > 0)
        fResult.Write(fOutBuf, fOutLength);
    fOutLength = 0;
}

// The text test comes first, so a quoted text is never taken for a function, whatever it contains.
// A lone quote passes as well, because its first and last byte are the same one; callers must
// check the length before they strip two quotes.
uint8 LineEvaluator::KindOf(const char* token)
{
    size_t length = strlen(token);
    if (length > 0 && token[0] == '"' && token[length - 1] == '"')
        return CompiledLines::kText;
    // IsLToken depends on the token alone.
    return LineEvaluator::IsLTokenText(token) ? CompiledLines::kFunction : CompiledLines::kOther;
}

void LineEvaluator::RunOther(const char* token, size_t length)
{
    const char* value;
    size_t valueLength;
    if (fStore.FindValue(token, length, &value, &valueLength)) {
        Emit(value, valueLength);
        return;
    }
    OUT("[??");
    OUT(token);
    OUT("??]");
    FlushOut();
    fStore.SaveVar();
}

void LineEvaluator::ZerlegeLine(const char* line)
{
    if (line == nullptr)
        return;
    SplitTokens(line, [&](char* token, int length) {
        switch (KindOf(token)) {
        case CompiledLines::kText:
            // A lone quote counts as a text and writes nothing.
            if (length > 1)
                Emit(token + 1, static_cast<size_t>(length - 2));
            break;
        case CompiledLines::kFunction:
            // DoToken and the functions it calls write diagnostics, so the gathered texts must be
            // out before it starts.
            FlushOut();
            func_arr(token);
            break;
        default:
            RunOther(token, static_cast<size_t>(length));
            break;
        }
    });
    // This flush ignores HoldOutput, which only affects the end of RunLine; output still held from
    // earlier lines goes out here too, ahead of this line's.
    FlushOut();
}

void LineEvaluator::CompileLine(const char* line, CompiledLines& program)
{
    if (line != nullptr) {
        SplitTokens(line, [&](char* token, int length) {
            CompiledLines::Token t;
            t.kind = KindOf(token);
            const char* from = token;
            if (t.kind == CompiledLines::kText) {
                from = token + 1;
                length = length > 1 ? length - 2 : 0;
            }
            // An offset is kept instead of a pointer, because fText may move when later tokens are
            // appended.
            t.start = static_cast<uint32>(program.fText.size());
            t.length = static_cast<uint32>(length);
            program.fText.append(from, static_cast<size_t>(length));
            // The NUL lets RunLine pass the token to func_arr and RunOther as a C string without
            // copying it.
            program.fText.push_back('\0');
            program.fTokens.push_back(t);
        });
    }
    // A null, empty or comment line gets its entry too, so line numbers match the order of the
    // CompileLine calls. Lines of 3, 0 and 2 tokens give the ends 3, 3, 5.
    program.fLineEnds.push_back(static_cast<uint32>(program.fTokens.size()));
}

void LineEvaluator::RunLine(const CompiledLines& program, int32 line)
{
    if (line < 0 || line >= program.CountLines())
        return;
    uint32 first = line == 0 ? 0 : program.fLineEnds[line - 1];
    const char* text = program.fText.data();
    for (uint32 i = first; i < program.fLineEnds[line]; i++) {
        const CompiledLines::Token& t = program.fTokens[i];
        switch (t.kind) {
        case CompiledLines::kText:
            Emit(text + t.start, t.length);
            break;
        case CompiledLines::kFunction:
            FlushOut();
            func_arr(text + t.start);
            break;
        default:
            RunOther(text + t.start, t.length);
            break;
        }
    }
    if (!fHoldOutput)
        FlushOut();
}

void LineEvaluator::HoldOutput(bool hold)
{
    fHoldOutput = hold;
    if (!hold)
        FlushOut();
}

bool LineEvaluator::IsText(const char* token)
{
    size_t length = token ? strlen(token) : 0;
    return length > 0 && token[0] == '"' && token[length - 1] == '"';
}

bool LineEvaluator::IsLToken(const char* token)
{
    return IsLTokenText(token);
}

// Compares only as far as the shorter of the two goes. The whole token LEN(A) therefore matches
// LEN, and the part IF, whose parenthesis func_arr has removed, still matches "IF(". A name that
// begins with a keyword counts as a function as well.
bool LineEvaluator::IsLTokenText(const char* token)
{
    if (token == nullptr || token[0] == '\0')
        return false;
    // Most tokens are variables and texts: a keyword can only be the one
    // whose first byte the token shares.
    for (const char* keyword : kKeywords) {
        if (keyword[0] != token[0])
            continue;
        size_t i = 0;
        while (token[i] != '\0' && keyword[i] != '\0' && token[i] == keyword[i])
            i++;
        if (token[i] == '\0' || keyword[i] == '\0')
            return true;
    }
    return false;
}

// Closes the gaps among parts[0..last] and keeps the order: "A", "", "B" becomes "A", "B", "".
// DoToken relies on this, as it expects the arguments directly behind the function. Each moved
// part is emptied at its old place, so none appears twice.
void LineEvaluator::CleanTokVar(int last)
{
    if (last >= kPartCount)
        last = kPartCount - 1;
    int to = 0;
    for (int from = 0; from <= last; from++) {
        if (parts[from][0] == '\0')
            continue;
        if (from != to) {
            memcpy(parts[to], parts[from], sizeof(parts[to]));
            parts[from][0] = '\0';
        }
        to++;
    }
}

// Example with NAME holding anna: LEFT$(UPPER$(NAME),2) splits into LEFT$, UPPER$, NAME, 2. From
// the right, NAME becomes anna, UPPER$ turns into ANNA and its argument is removed, which leaves
// LEFT$, ANNA, 2; LEFT$ then gives AN, which is written. Going from right to left means the
// arguments of a function are reduced before the function itself.
void LineEvaluator::func_arr(const char* token)
{
    for (auto& part : parts)
        part[0] = '\0';
    int k = 0;
    int length = 0;
    auto add = [&](char c) {
        // Bytes past a part's end and parts past the last one are dropped, while k keeps counting.
        if (k < kPartCount && length < kPartMax) {
            parts[k][length++] = c;
            parts[k][length] = '\0';
        }
    };
    for (const char* p = token; *p != '\0'; ++p) {
        char c = *p;
        // Separators inside quotes belong to the argument, and the quotes themselves are not
        // stored.
        if (c == '"') {
            // A piece without its closing quote ends with the token.
            while (p[1] != '\0' && p[1] != '"')
                add(*++p);
            if (p[1] == '\0')
                break;
            ++p;
        } else if (c == '(' || c == ')' || c == ',' || c == '=') {
            k++;
            length = 0;
        } else {
            add(c);
        }
    }
    // The ")," behind an inner call leaves an empty part, which must go before the arguments are
    // counted.
    CleanTokVar(kPartCount - 1);
    for (k = kPartCount - 1; k >= 0; k--) {
        if (parts[k][0] == '\0')
            continue;
        if (IsLToken(parts[k])) {
            char* result = DoToken(parts[k], k);
            // Only the leftmost result is output; the inner ones stay in parts as arguments. The
            // output has to come before CleanTokVar, which would move a following part into the
            // place of an empty result.
            if (k == 0)
                OUT(result);
            CleanTokVar(kPartCount - 1);
        } else if (fStore.IsVaria(parts[k])) {
            // SET$ needs the name of its variable, not the value, so the part directly behind it
            // is left as it is.
            bool keepName = k > 0 && (strcasecmp(parts[k - 1], "SET$") == 0 ||
                                      strcasecmp(parts[k - 1], "CALC$") == 0);
            if (!keepName)
                BoundedCopy(parts[k], fStore.CurValue(), sizeof(parts[k]));
        }
    }
}

char* LineEvaluator::DoToken(char* part, int k)
{
    if (k < 0 || k >= kPartCount)
        return numBuf;
    // part usually points at parts[k], which the result overwrites, so the name is copied first.
    char function[kPartMax + 1];
    BoundedCopy(function, part, sizeof(function));
    // An argument past the last part reads as "", which Number turns into 0.
    auto arg = [&](int i) -> const char* { return k + i < kPartCount ? parts[k + i] : ""; };
    const char* s = arg(1);
    size_t sLength = strlen(s);
    // The result is built apart from parts because s points into them; parts[k] is replaced and
    // the arguments are cleared only at the end.
    char result[kPartMax + 1];
    result[0] = '\0';
    int consumed = 1;

    if (strcmp(function, "LEFT$") == 0) {
        long long n = Number(arg(2));
        if (n > 0)
            Take(result, s, static_cast<unsigned long long>(n) < sLength ? n : sLength);
        consumed = 2;
    } else if (strcmp(function, "RIGHT$") == 0) {
        long long n = Number(arg(2));
        if (n > 0) {
            // RIGHT$ of Berlin with 3 takes 3 of the 6 bytes from offset 3: lin. A count above the
            // length gives the whole text.
            size_t take = static_cast<unsigned long long>(n) < sLength ? n : sLength;
            Take(result, s + sLength - take, take);
        }
        consumed = 2;
    } else if (strcmp(function, "MID$") == 0) {
        long long start = Number(arg(2));
        long long count = Number(arg(3));
        // Positions count from 1, and smaller ones mean 1. MID$ of Berlin with 4 and 9 has 6 - 3 =
        // 3 bytes left, so it gives lin; a start behind the end gives an empty text.
        if (start < 1)
            start = 1;
        if (count > 0 && static_cast<unsigned long long>(start) <= sLength) {
            size_t rest = sLength - static_cast<size_t>(start - 1);
            Take(result, s + start - 1,
                 static_cast<unsigned long long>(count) < rest ? count : rest);
        }
        consumed = 3;
    } else if (strcmp(function, "F_TIME$") == 0) {
        BoundedCopy(result, DoFTimeS(s, 1), sizeof(result));
        consumed = 2;
    } else if (strcmp(function, "WORDS$") == 0) {
        BoundedCopy(result, DoWordsS(s, 1), sizeof(result));
    } else if (strcmp(function, "UPPER$") == 0 || strcmp(function, "LOWER$") == 0) {
        bool upper = function[0] == 'U';
        Take(result, s, sLength);
        for (char* c = result; *c != '\0'; ++c)
            *c = upper ? Upper(*c) : Lower(*c);
    } else if (strcmp(function, "STRING$") == 0) {
        BoundedCopy(result, DoSTRS(s, arg(2), 2), sizeof(result));
        consumed = 2;
    } else if (strcmp(function, "TRIM$") == 0) {
        const char* from = s;
        const char* to = s + sLength;
        while (from < to && IsBlank(*from))
            from++;
        while (to > from && IsBlank(to[-1]))
            to--;
        Take(result, from, static_cast<size_t>(to - from));
    } else if (strcmp(function, "INSTR") == 0) {
        // The position counts from 1, and 0 means not found: lin in Berlin gives 4. An empty
        // search text is found at 1.
        const char* found = strstr(s, arg(2));
        snprintf(numBuf, sizeof(numBuf), "%d", found ? static_cast<int>(found - s) + 1 : 0);
        BoundedCopy(result, numBuf, sizeof(result));
        consumed = 2;
    } else if (strcmp(function, "LEN") == 0) {
        snprintf(numBuf, sizeof(numBuf), "%d", static_cast<int>(sLength));
        BoundedCopy(result, numBuf, sizeof(result));
    } else if (strcmp(function, "ASC") == 0 || strcmp(function, "CHR") == 0) {
        // The cast keeps bytes from 128 up positive; an empty argument gives 0.
        snprintf(numBuf, sizeof(numBuf), "%d", static_cast<unsigned char>(s[0]));
        BoundedCopy(result, numBuf, sizeof(result));
    } else if (strcmp(function, "SET$") == 0) {
        if (s[0] != '\0')
            fStore.AddVar(s, arg(2));
        consumed = 3;
    } else if (strcmp(function, "LET") == 0) {
        const char* b = arg(2);
        static const char kOperators[] = "+-*/()";
        int from = 0;
        for (int at = WoIsEinesDavon(b, kOperators, 1); at > 0;
             at = WoIsEinesDavon(b, kOperators, at)) {
            DiagPrintf("%.*s\n", at - from, b + from);
            from = at;
        }
        DiagPrintf("%s\n", b + from);
        consumed = 3;
    } else if (strcmp(function, "IF") == 0) {
        BoundedCopy(result, DoMatchS(s, arg(2)) ? "TRUE" : "FALSE", sizeof(result));
        consumed = 4;
    } else {
        DiagPrintf("#[%s] not implemented#", function);
        Take(result, s, sLength);
    }

    BoundedCopy(parts[k], result, sizeof(parts[k]));
    for (int i = 1; i <= consumed && k + i < kPartCount; i++)
        parts[k + i][0] = '\0';
    return parts[k];
}

// Matches the whole text, not a part of it: '?' stands for one byte and '*' for any run, even an
// empty one. For a '*' each place of the byte behind it is tried in turn. With B*in on Berlin, the
// 'i' is found at 4, the match goes on with pattern position 3 and text position 5, and both end
// together.
bool LineEvaluator::MatchFrom(const char* text, int textLen, const char* pattern, int patternLen,
                              int p, int s)
{
    for (;;) {
        if (p == patternLen)
            return s == textLen;
        char c = pattern[p];
        if (c == '?') {
            if (s == textLen)
                return false;
            p++;
            s++;
        } else if (c == '*') {
            if (p + 1 == patternLen)
                return true;
            char after = pattern[p + 1];
            for (int q = s; q < textLen; q++) {
                if (text[q] != after)
                    continue;
                // The result depends only on the two positions: a pair that
                // failed once fails again, which keeps long patterns fast.
                int bit = (p + 2) * (textLen + 1) + (q + 1);
                if (fMatchSeen[bit >> 3] & (1 << (bit & 7)))
                    continue;
                if (MatchFrom(text, textLen, pattern, patternLen, p + 2, q + 1))
                    return true;
                // Only failures need a mark, since a success returns through all levels at once.
                fMatchSeen[bit >> 3] |= static_cast<unsigned char>(1 << (bit & 7));
            }
            return false;
        } else {
            if (s == textLen || Upper(c) != Upper(text[s]))
                return false;
            p++;
            s++;
        }
    }
}

int LineEvaluator::DoMatchS(const char* text, const char* pattern)
{
    // The cap keeps every position pair within fMatchSeen; longer input is compared by its first
    // kPartMax bytes only.
    int textLen = static_cast<int>(strnlen(text ? text : "", kPartMax));
    int patternLen = static_cast<int>(strnlen(pattern ? pattern : "", kPartMax));
    // Clears just the bits this match can reach. A pattern of 4 and a text of 6 bytes need 5 * 7 =
    // 35 bits, so 5 bytes.
    memset(fMatchSeen, 0, ((patternLen + 1) * (textLen + 1) + 7) / 8);
    return MatchFrom(text ? text : "", textLen, pattern ? pattern : "", patternLen, 0, 0) ? 1 : 0;
}

// Goes digit by digit and skips other characters: -42 gives "- VIER ZWEI ".
const char* LineEvaluator::DoWordsS(const char* text, int /*unused*/)
{
    fWordsBuf[0] = '\0';
    for (const char* c = text ? text : ""; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9')
            BoundedAppend(fWordsBuf, kDigitWords[*c - '0']);
        else if (*c == '+')
            BoundedAppend(fWordsBuf, "+ ");
        else if (*c == '-')
            BoundedAppend(fWordsBuf, "- ");
    }
    return fWordsBuf;
}

char* LineEvaluator::DoFTimeS(const char* format, int /*unused*/)
{
    time_t now = time(nullptr);
    struct tm local;
    // strftime answers 0 when the text does not fit and leaves the buffer undefined, so it is
    // emptied.
    if (format == nullptr || localtime_r(&now, &local) == nullptr ||
        strftime(fTimeBuf, sizeof(fTimeBuf), format, &local) == 0)
        fTimeBuf[0] = '\0';
    return fTimeBuf;
}

// The count is held between 0 and kPartMax, and only the low byte of the code is used: 3 and 65
// give AAA, as do 3 and 321.
char* LineEvaluator::DoSTRS(const char* count, const char* code, int /*unused*/)
{
    long long n = Number(count ? count : "");
    char c = static_cast<char>(Number(code ? code : "") & 0xFF);
    if (n < 0)
        n = 0;
    if (n > kPartMax)
        n = kPartMax;
    memset(fStringBuf, c, static_cast<size_t>(n));
    fStringBuf[n] = '\0';
    return fStringBuf;
}

// The search begins behind from, so passing the last hit finds the next one: in a+b-c, from 1
// gives 3. A negative from begins at index 0. The answer 0 means that nothing was found.
int LineEvaluator::WoIsEinesDavon(const char* text, const char* set, int from)
{
    DiagPrintf("\n [WoIs][%s][%s][%d]  =", text, set, from);
    int found = 0;
    int length = static_cast<int>(strlen(text));
    for (int i = from < 0 ? 0 : from + 1; i < length; i++) {
        if (strchr(set, text[i]) != nullptr) {
            found = i;
            break;
        }
    }
    DiagPrintf("=s[%d]", found);
    return found;
}

void LineEvaluator::ListTokVar(int last)
{
    for (int k = 0; k <= last && k < kPartCount; k++)
        DiagPrintf("[%d]'%s'\n", k, parts[k]);
}
