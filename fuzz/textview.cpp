// The text view's editing: the input is a list of steps (typing, backspace,
// delete, a selection, caret keys, undo, redo, a program insert) run on a
// view and on a plain string with its own history. After each step the
// text, the selection and every line start must agree with the string's;
// an undo must go back to a text the history had before, a redo forward
// to the text the undo left.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/TextView.h"
#include "platform/interface/private/TextBuffer.h"

namespace {

struct State
{
    std::string text;
    int32 selStart = 0, selEnd = 0;
};

struct Model
{
    State now;
    bool characters = true;  // every edit so far kept the text UTF-8 on character starts
    std::vector<State> past; // before each user edit since the last reset
    std::vector<std::pair<std::vector<State>, State>> future; // what each undo took back
};

// A disagreement: the line that found it, then abort.
#define Check(ok) ((ok) ? void(0) : Fail(__LINE__))
[[noreturn]] void Fail(int line)
{
    fprintf(stderr, "textview: check at line %d failed\n", line);
    abort();
}

// The text, read line by line while the view shows lines in place (Text()
// would take a copy and end that).
std::string Text(const BTextView& view)
{
    if (!view.ShowsLinesInPlace())
        return std::string(view.Text(), size_t(view.TextLength()));
    std::string text;
    for (int32 line = 0; line < view.CountLines(); line++) {
        int32 length = 0, start = 0;
        const char* bytes = view.LineText(view.OffsetAt(line), &length, &start);
        Check(start == view.OffsetAt(line));
        text.append(bytes, size_t(length));
        if (line + 1 < view.CountLines())
            text += '\n';
    }
    Check(int32(text.size()) == view.TextLength());
    return text;
}

// Lines held outside the view, as the table page holds its cards.
struct HeldLines : BTextLines
{
    std::vector<std::string> lines;
    const char* LineBytes(int32 line, int32* length) const override
    {
        *length = int32(lines[size_t(line)].size());
        return lines[size_t(line)].data();
    }
};

void CheckView(const BTextView& view, const Model& model)
{
    Check(Text(view) == model.now.text);
    int32 a = -1, b = -1;
    view.GetSelection(&a, &b);
    Check(a == model.now.selStart && b == model.now.selEnd);
    // the line index: one line per line feed and one more, each starting
    // after its line feed
    const std::string& t = model.now.text;
    std::vector<int32> starts{0};
    for (size_t i = 0; i < t.size(); i++) {
        if (t[i] == '\n')
            starts.push_back(int32(i + 1));
    }
    Check(view.CountLines() == int32(starts.size()));
    for (size_t line = 0; line < starts.size(); line++) {
        Check(view.OffsetAt(int32(line)) == starts[line]);
        Check(view.LineAt(starts[line]) == int32(line));
        if (line + 1 < starts.size())
            Check(view.LineAt(starts[line + 1] - 1) == int32(line));
    }
    Check(view.LineAt(int32(t.size())) == int32(starts.size()) - 1);
}

// Whether a character starts at the offset (or it is the end): characters
// are valid UTF-8 sequences or single bytes, counted from the start.
bool IsCharStart(const std::string& t, int32 at)
{
    int32 i = 0;
    const int32 n = int32(t.size());
    while (i < at)
        i += Utf8CharLength(reinterpret_cast<const unsigned char*>(t.data()) + i, n - i);
    return i == at;
}

// Whether the text is all UTF-8 (where bytes of no character stand next to
// others, an edit may join them into one, and character starts move).
bool IsUtf8(const std::string& t)
{
    const int32 n = int32(t.size());
    for (int32 i = 0; i < n;) {
        const unsigned char* at = reinterpret_cast<const unsigned char*>(t.data()) + i;
        int32 length = Utf8CharLength(at, n - i);
        if (length == 1 && *at >= 0x80)
            return false;
        i += length;
    }
    return true;
}

void UserEdit(Model& m, int32 from, int32 to, const std::string& bytes)
{
    m.past.push_back(m.now);
    m.future.clear();
    m.now.text.replace(size_t(from), size_t(to - from), bytes);
    m.now.selStart = m.now.selEnd = from + int32(bytes.size());
}

} // namespace

// What the desktop's font library keeps until the exit is its own cache,
// not ours (the window tests leave it out the same way).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool noScreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
    (void)noScreen;
    HeldLines held; // outlives the view
    BTextView view(BRect(0, 0, 299, 199), "fuzz", BRect(0, 0, 299, 199), B_FOLLOW_ALL);
    view.SetWordWrap(false);
    Model m;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    int steps = 0;
    // fewer steps than the view keeps undo steps, so none is forgotten
    while (at < size && steps++ < 900) {
        const uint8_t op = next();
        const int32 length = int32(m.now.text.size());
        switch (op % 9) {
        case 0:
        case 1: { // typing a character (a byte of UTF-8, a line feed, a tab...)
            // one character as a keyboard gives it: ASCII, a line feed, a
            // tab, or UTF-8 of two or three bytes
            char typed[3];
            int32 n = 1 + (op >> 4) % 3;
            const uint8_t c = next();
            if (n == 1) {
                typed[0] = c % 3 == 0 ? '\n' : c % 3 == 1 ? '\t' : char(0x20 + c % 0x5f);
            } else if (n == 2) {
                typed[0] = char(0xc2 + c % 30);
                typed[1] = char(0x80 + next() % 64);
            } else {
                typed[0] = char(0xe1 + c % 12);
                typed[1] = char(0x80 + next() % 64);
                typed[2] = char(0x80 + next() % 64);
            }
            view.KeyDown(typed, n);
            UserEdit(m, m.now.selStart, m.now.selEnd, std::string(typed, size_t(n)));
            break;
        }
        case 2:
        case 3: { // backspace or delete
            const bool back = op % 9 == 2;
            char key = back ? char(B_BACKSPACE) : char(B_DELETE);
            view.KeyDown(&key, 1);
            int32 from = m.now.selStart, to = m.now.selEnd;
            if (from == to) {
                // the view's own idea of a character, checked by the moves below
                int32 a = 0, b = 0;
                view.GetSelection(&a, &b);
                if (back)
                    from = a;
                else
                    to = from + (length - int32(view.TextLength()));
            }
            // without a selection: one whole character
            if (m.now.selStart == m.now.selEnd && m.characters)
                Check(to - from <= 4 && IsCharStart(m.now.text, from) &&
                      IsCharStart(m.now.text, to));
            if (from != to)
                UserEdit(m, from, to, "");
            else
                m.now.selStart = m.now.selEnd = from;
            break;
        }
        case 4: { // a selection
            int32 a = length ? int32(next() | next() << 8) % (length + 1) : 0;
            int32 b = length ? int32(next() | next() << 8) % (length + 1) : 0;
            // on character starts, as the user's selections are
            while (!IsCharStart(m.now.text, a))
                a--;
            while (!IsCharStart(m.now.text, b))
                b--;
            view.Select(a, b);
            b = std::max(a, b); // an end before the start selects nothing
            m.now.selStart = a;
            m.now.selEnd = b;
            break;
        }
        case 5: { // caret keys: left, right, home, end (Ctrl: text start and end)
            const char keys[] = {char(B_LEFT_ARROW), char(B_RIGHT_ARROW), char(B_HOME),
                                 char(B_END)};
            char key = keys[(op >> 4) & 3];
            view.KeyDown(&key, 1);
            int32 a = -1, b = -1;
            view.GetSelection(&a, &b);
            Check(a == b && a >= 0 && a <= length);
            Check(!m.characters || IsCharStart(m.now.text, a));
            m.now.selStart = m.now.selEnd = a;
            break;
        }
        case 6: { // undo
            view.Undo();
            const std::string t = Text(view);
            if (m.past.empty()) {
                Check(t == m.now.text);
                break;
            }
            // back to where the step began: the latest earlier state with
            // this text and selection (the steps a step merged differ in one)
            int32 a = -1, b = -1;
            view.GetSelection(&a, &b);
            size_t j = m.past.size();
            while (j > 0 && (m.past[j - 1].text != t || m.past[j - 1].selStart != a ||
                             m.past[j - 1].selEnd != b))
                j--;
            Check(j > 0);
            std::vector<State> undone(m.past.begin() + long(j), m.past.end());
            m.future.emplace_back(undone, m.now);
            m.now = m.past[j - 1];
            m.past.resize(j - 1);
            m.future.back().first.insert(m.future.back().first.begin(), m.now);
            break;
        }
        case 7: { // redo
            view.Redo();
            if (m.future.empty()) {
                Check(Text(view) == m.now.text);
                break;
            }
            auto [undone, after] = m.future.back();
            m.future.pop_back();
            m.past.insert(m.past.end(), undone.begin(), undone.end());
            int32 a = -1, b = -1;
            view.GetSelection(&a, &b);
            Check(a == b && a >= 0 && a <= int32(after.text.size()));
            m.now = after;
            m.now.selStart = m.now.selEnd = a;
            break;
        }
        case 8: { // a program insert: forgets the user's edits
            if (op & 0x80) {
                // The text's lines shown in place, in columns of 0x02 ends
                // (a line feed inside a line makes it a copy at once).
                held.lines.clear();
                std::string line;
                for (char c : m.now.text) {
                    if (c == '\n') {
                        held.lines.push_back(line);
                        line.clear();
                    } else {
                        line += c;
                    }
                }
                held.lines.push_back(line);
                if (next() & 1)
                    held.lines.back() += "\n\x02";
                view.SetColumns('\x02', {"One", "Two"});
                Check(view.SetLines(&held, int32(held.lines.size())));
                m.now.text.clear();
                for (const std::string& kept : held.lines)
                    m.now.text += kept + '\n';
                m.now.selStart = m.now.selEnd = 0;
                m.past.clear();
                m.future.clear();
                m.characters = IsUtf8(m.now.text);
                break;
            }
            std::string bytes;
            for (int32 n = 1 + (op >> 4) % 8; n > 0; n--)
                bytes += char(next());
            int32 offset = length ? int32(next()) % (length + 1) : 0;
            while (!IsCharStart(m.now.text, offset))
                offset--;
            if (!IsUtf8(bytes))
                m.characters = false;
            view.Insert(offset, bytes.data(), int32(bytes.size()));
            m.now.text.insert(size_t(offset), bytes);
            // a selection behind it moves with its text
            if (m.now.selStart >= offset)
                m.now.selStart += int32(bytes.size());
            if (m.now.selEnd >= offset)
                m.now.selEnd += int32(bytes.size());
            m.past.clear();
            m.future.clear();
            Check(!view.CanUndo() && !view.CanRedo());
            break;
        }
        }
        CheckView(view, m);
    }
    return 0;
}
