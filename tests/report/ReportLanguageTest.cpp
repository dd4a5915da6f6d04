// Report lines and what they write, with ID0$ = Sunspot.

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/report/ReportCapture.h"

namespace {

// One report line and the exact text it must write, without diagnostics.
struct LineCase
{
    const char* line;
    const char* output;
};

class ReportLanguage : public testing::Test
{
  protected:
    void SetUp() override
    {
        SetDiagnosticsStream(nullptr);
        // The names are chosen to overlap: A$ and AB$ show that A#B$ is read as AB$, and LENGTH$
        // has a value although the table expects an empty output for it.
        s.store.AddVar("ID0$", "Sunspot");
        s.store.AddVar("A$", "set-a");
        s.store.AddVar("AB$", "ab-value");
        s.store.AddVar("LENGTH$", "long");
    }
    void TearDown() override { SetDiagnosticsStream(stdout); }

    StoreWithOutput s;
};

const LineCase kLines[] = {
    // tokens, quotes, separators, comments
    {"\"Name: \" ID0$ CR$", "Name: Sunspot\n\r"},
    {"\"a\";\"b\"", "ab"},
    {"\"a b\"", "a b"},
    {"\"\"", ""},
    {"\"", ""},
    {"# \"x\"", ""},
    {"\"x\" # \"y\"", "x"},
    {"A#B$", "ab-value"},
    {"ID0$\tID0$", "[??ID0$\tID0$??]"},
    {"  \"a\"   \"b\"  ", "ab"},
    {"\"two\nlines\"", "two\nlines"},
    {"", ""},
    // string functions
    {"LEFT$(ID0$,3)", "Sun"},
    {"RIGHT$(ID0$,3)", "pot"},
    {"MID$(ID0$,2,3)", "uns"},
    {"LEFT$(MID$(ID0$,2,3),2)", "un"},
    {"LEFT$(ID0$,20)", "Sunspot"},
    {"RIGHT$(ID0$,20)", "Sunspot"},
    {"MID$(ID0$,5,20)", "pot"},
    {"UPPER$(ID0$)", "SUNSPOT"},
    {"LOWER$(ID0$)", "sunspot"},
    {"TRIM$(\"  x y \t\")", "x y"},
    {"LEN(ID0$)", "7"},
    {"ASC(ID0$)", "83"},
    {"CHR(ID0$)", "83"},
    {"ASC(\"\")", "0"},
    {"INSTR(ID0$,sp)", "4"},
    {"INSTR(ID0$,x)", "0"},
    {"STRING$(3,42) STRING$(1,45)", "***-"},
    {"STRING$(0,42)", ""},
    {"STRING$(2,298)", "**"},
    {"WORDS$(12-3)", "EINS ZWEI - DREI "},
    {"WORDS$(+0a9)", "+ NULL NEUN "},
    {"F_TIME$(plain)", "plain"},
    // wildcard test
    {"IF(ID0$,s*)", "TRUE"},
    {"IF(ID0$,*T)", "FALSE"},
    {"IF(ID0$,*t)", "TRUE"},
    {"IF(ID0$,Sun??ot)", "TRUE"},
    {"IF(ID0$=s*)", "TRUE"},
    {"IF(ID0$,Sun)", "FALSE"},
    {"IF(ID0$,*)", "TRUE"},
    // the quirks reports rely on
    {"CALC$(A$)", "A$"},
    {"LEFT$(\"A\",1)", ""},
    {"LENGTH$", ""},
    {"LEFT$(TRIM$(\" \"),2)", ""},
    {"LEFT$(ZZ$,2)", "ZZ"},
    {"LET(A$,1+2)", ""},
    {"F_DATE$(x)", "x"},
    {"foo", "[??foo??]"},
    {"left$(ID0$,2)", "[??left$(ID0$,2)??]"},
    {"IDLAENGE9$", "[??IDLAENGE9$??]"},
    // limits chosen here: negative counts and starts stay inside the text
    {"LEFT$(ID0$,-1)", ""},
    {"RIGHT$(ID0$,-2)", ""},
    {"MID$(ID0$,0,3)", "Sun"},
    {"MID$(ID0$,-5,2)", "Su"},
    {"MID$(ID0$,8,2)", ""},
    {"MID$(ID0$,2,-1)", ""},
    {"STRING$(-3,42)", ""},
};

TEST_F(ReportLanguage, LinesWriteTheirOutput)
{
    // The cases share one store and one check, so the message names the line that failed.
    for (const LineCase& c : kLines)
        EXPECT_EQ(s.Run(c.line), c.output) << "line: " << c.line;
}

TEST_F(ReportLanguage, SetAssignsAndWritesNothing)
{
    // The comma inside the quotes belongs to the value and does not start another argument.
    EXPECT_EQ(s.Run("SET$(A$,\"x, y\") A$"), "x, y");
    // An unquoted variable name is replaced by its value before it is stored.
    EXPECT_EQ(s.Run("SET$(B$,ID0$) B$"), "Sunspot");
    // an empty value is the placeholder text
    EXPECT_EQ(s.Run("SET$(C$,\"\") C$"), "[*] ");
    // a quoted piece without its closing quote ends with the token
    EXPECT_EQ(s.Run("SET$(D$,\"ab,c"), "");
    EXPECT_EQ(s.Run("D$"), "ab,c");
    // SET$ with an empty name sets nothing
    int32 used = s.store.Used();
    EXPECT_EQ(s.Run("SET$() SET$"), "");
    EXPECT_EQ(s.store.Used(), used);
    // names without $ are stored but never written by the language
    EXPECT_EQ(s.Run("SET$(JOB_INIT,<p>) JOB_INIT"), "[??JOB_INIT??]");
    ASSERT_TRUE(s.store.FindeID("JOB_INIT"));
    EXPECT_STREQ(s.store.CurValue(), "<p>");
}

TEST_F(ReportLanguage, DiagnosticsOfUnknownFunctionsAndTokens)
{
    DiagCapture diag;
    EXPECT_EQ(s.Run("CALC$(A$)"), "A$");
    // The notice goes to the diagnostics, while the output gets the argument as written: A$, not
    // its value set-a.
    EXPECT_NE(diag.Take().find("#[CALC$] not implemented#"), std::string::npos);
    // an unknown token writes the store's dump
    EXPECT_EQ(s.Run("foo"), "[??foo??]");
    std::string dump = testenv::ReadFile(s.dumpFolder + "SELECTOR.vvr");
    // The dump is the store's whole buffer, not just its used part. It must be compared before
    // another line changes the store.
    ASSERT_EQ(dump.size(), 10240u);
    EXPECT_EQ(memcmp(dump.data(), s.store.Data(), 10240), 0);
}

TEST_F(ReportLanguage, OutputAndDiagnosticsKeepTheirOrderInOneStream)
{
    // Diagnostics into the result itself: each stands where it was written.
    const char line[] = "\"a\" ID0$ CALC$(A$) \"b\" foo \"c\"";
    // The notice for CALC$ stands between the value of ID0$ and the A$ that CALC$ writes. Output
    // held back in a separate buffer would change this order.
    const char expected[] = "aSunspot#[CALC$] not implemented#A$b[??foo??]c";
    SetDiagnosticsStream(s.output.File());
    EXPECT_EQ(s.Run(line), expected);
    // The same line goes through the compiled path, which has to keep the same order. The first
    // compiled line has index 0.
    CompiledLines program;
    s.store.Evaluator().CompileLine(line, program);
    s.store.Evaluator().RunLine(program, 0);
    EXPECT_EQ(s.output.Take(), expected);
    // The stream belongs to s, which ends with the test, so the diagnostics are taken off it
    // first.
    SetDiagnosticsStream(nullptr);
}

TEST_F(ReportLanguage, BuffersAreCutAtTheirLimits)
{
    // a token of 300 characters is cut to 255
    std::string longText = "\"" + std::string(300, 'x') + "\"";
    // The quote and 254 characters fill the 255. The closing quote is lost in the cut, so the rest
    // is written as an unknown token.
    EXPECT_EQ(s.Run(longText.c_str()), "[??\"" + std::string(254, 'x') + "??]");
    // a part is cut to 255, a value to 240
    std::string set = "SET$(E$," + std::string(230, 'y') + ")";
    EXPECT_EQ(s.Run(set.c_str()), "");
    EXPECT_EQ(s.Run("LEN(E$)"), "230");
    std::string setLong = "SET$(F$,\"" + std::string(300, 'y');
    s.Run(setLong.c_str());
    EXPECT_EQ(s.Run("LEN(F$)"), "240");
    // results are cut to 255
    EXPECT_EQ(s.Run("STRING$(300,42)"), std::string(255, '*'));
    std::string words = "WORDS$(" + std::string(60, '7') + ")";
    std::string expected;
    // Each digit gives 7 characters, 420 in all. The cut at 255 keeps 36 whole words, 252
    // characters, and "SIE".
    for (int i = 0; i < 60; i++)
        expected += "SIEBEN ";
    EXPECT_EQ(s.Run(words.c_str()), expected.substr(0, 255));
    // parts behind the twentieth are dropped
    std::string many = "INSTR(ID0$,p";
    for (int i = 0; i < 40; i++)
        many += ",q";
    // The search text is the second part, so dropping the later ones does not change the answer:
    // "p" is the fifth letter of Sunspot.
    EXPECT_EQ(s.Run((many + ")").c_str()), "5");
}

TEST_F(ReportLanguage, WildcardWithManyStarsStaysFast)
{
    s.store.AddVar("T$", std::string(200, 'a').c_str());
    std::string pattern;
    // This gives 115 pairs of "*a". With "*b" and the call around it the token has 239 characters
    // and is not cut, so the pattern really ends in a letter that T$ lacks. A matcher that tries
    // every split of the stars would run practically without end.
    while (pattern.size() < 230)
        pattern += "*a";
    pattern += "*b";
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.Run(("IF(T$," + pattern + ")").c_str()), "FALSE");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(s.Run("IF(T$,*a*a*a)"), "TRUE");
}

// A job splits its template lines once and runs them for every card: on
// random lines, run again and again as variables change, that writes what
// ZerlegeLine writes, with the same diagnostics and the same variables.
TEST(CompiledLines, RunAsZerlegeLineDoes)
{
    SetDiagnosticsStream(nullptr);
    // The mix holds pieces that change variables, start comments, contain line breaks or leave a
    // quote open, so one piece can alter how the following ones are read.
    const char* const pieces[] = {
        "\"txt\"",
        "\"a b\"",
        "\"\"",
        "\"",
        "\"two\nlines\"",
        "ID0$",
        "A$",
        "X$",
        "CR$",
        "foo",
        "LEFT$(ID0$,3)",
        "SET$(A$,ID0$)",
        "SET$(X$,\"v;w\")",
        "SET$(A$,LEN(A$))",
        "UPPER$(A$)",
        "LEN(X$)",
        "A#B$",
        "SET$(JOB_INIT,x)",
        "IF(A$,S*)",
        "MID$(A$,2,2)",
        "# rest",
        "#",
        "\"x\"#\"y\"",
        "ID0$\t",
        "L",
        "\r",
    };
    // The empty separator joins two pieces into one token, which yields combinations that the list
    // does not hold.
    const char* const separators[] = {" ", ";", "", "  ", "\n"};
    // The fixed seed gives the same lines in every run, so a failing round can be repeated.
    std::mt19937 random(77);
    for (int round = 0; round < 120; round++) {
        StoreWithOutput direct, compiled;
        for (StoreWithOutput* s : {&direct, &compiled}) {
            s->store.AddVar("ID0$", "Sunspot");
            s->store.AddVar("A$", "set-a");
        }
        std::vector<std::string> lines;
        for (int l = 0; l < 4; l++) {
            std::string line;
            // A line gets 0 to 6 pieces; an empty line is a valid case.
            for (int t = random() % 7; t > 0; t--) {
                line += pieces[random() % std::size(pieces)];
                line += separators[random() % std::size(separators)];
            }
            lines.push_back(line);
        }
        CompiledLines program;
        // All lines are compiled before the first one runs, so a value built in at compile time
        // would show up as a difference.
        for (const std::string& line : lines)
            compiled.store.Evaluator().CompileLine(line.c_str(), program);
        // Empty lines count too; otherwise the index given to RunLine would no longer match lines.
        ASSERT_EQ(program.CountLines(), 4);
        // Variables carry over between passes. SET$(A$,LEN(A$)) turns "set-a" into 5 and, run
        // again, into 1.
        for (int card = 0; card < 3; card++) {
            for (int l = 0; l < 4; l++) {
                SCOPED_TRACE(testing::Message()
                             << "round " << round << " line '" << lines[l] << "'");
                std::string wantDiag, gotDiag, want, got;
                {
                    // Each capture has its own block, so it ends before the other path starts and
                    // the two diagnostics stay apart.
                    DiagCapture diag;
                    want = direct.Run(lines[l].c_str());
                    wantDiag = diag.Take();
                }
                {
                    DiagCapture diag;
                    compiled.store.Evaluator().RunLine(program, l);
                    got = compiled.output.Take();
                    gotDiag = diag.Take();
                }
                ASSERT_EQ(got, want);
                ASSERT_EQ(gotDiag, wantDiag);
                ASSERT_EQ(compiled.store.Used(), direct.store.Used());
                // The whole buffer is compared, including bytes behind the used part. The checks
                // stop at the first difference, since later cards would merely repeat it.
                ASSERT_EQ(memcmp(compiled.store.Data(), direct.store.Data(), 10240), 0);
            }
        }
    }
    SetDiagnosticsStream(stdout);
}

} // namespace
