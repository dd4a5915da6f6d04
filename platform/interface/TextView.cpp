/*
 * Runs a text view over a byte buffer: laying out rows, drawing, mouse and keyboard input, undo,
 * the clipboard, and an optional table display with columns and a header. Offsets are byte
 * positions; Show() maps them to the UTF-16 units that Qt's layouts count in. TextViewState holds
 * the shared state and works lazily: changes clear validity flags or caches, and EnsureMetrics,
 * EnsureRows and EnsureStops rebuild what is missing when it is next needed. User edits go through
 * UserReplace, which records undo steps, while edits by the program drop the history. Changes end
 * in Changed(), which asks for one redraw and queues one scroll bar update.
 */
#include "platform/interface/TextView.h"

#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sched.h>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/app/MessageRunner.h"
#include "platform/app/Messenger.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Window.h"
#include "platform/interface/private/TextBuffer.h"
#include "platform/interface/private/ViewPrivate.h"
#include "platform/storage/Entry.h"

namespace {

// Our own clipboard type: the exact bytes, for pastes inside the program.
const char kBytesType[] = "application/x-vnd.VY-Dravo-text";
// Past this many undo steps the oldest are forgotten.
const size_t kUndoDepth = 1000;
// 256 MB, counted over the removed and inserted bytes of the undo steps. The newest step is kept
// even if it alone holds more.
const size_t kUndoBytes = size_t(256) << 20;
// Sent to the view while a drag scrolls it.
const uint32 kAutoScroll = '_TAS';

// A piece of text as Qt shows it, and for every UTF-16 unit the offset of the
// byte it comes from (one more entry for the end).
struct Shown
{
    QString text;
    // For "aé", three bytes, this holds 0, 1, 3. A character beyond U+FFFF takes two units with
    // the same offset, so either half leads back to its first byte.
    std::vector<int32> units;
};

// Same marks as the layer's other text fields: control bytes as their
// control pictures, bytes that are not UTF-8 as private-use characters.
void Show(const char* bytes, int32 length, Shown* out)
{
    // Text and units grow together, so on return units has one entry more than text has units,
    // even for a length of 0. Old contents are dropped, which lets a Shown be reused.
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    out->text.clear();
    out->units.clear();
    out->text.reserve(length);
    out->units.reserve(size_t(length) + 1);
    int32 i = 0;
    while (i < length) {
        unsigned char c = s[i];
        int32 n = Utf8CharLength(s + i, length - i);
        if (n == 1) {
            // A lone byte of 0x80 or more is one that is not part of a UTF-8 character: 0xFF shows
            // as U+F7FF. The control byte 0x01 shows as U+2401. A tab stays a tab.
            char16_t unit = c >= 0x80               ? char16_t(0xF700 + c)
                            : c < 0x20 && c != '\t' ? char16_t(0x2400 + c)
                                                    : char16_t(c);
            out->text.append(QChar(unit));
            out->units.push_back(i);
        } else {
            // The lead byte gives its payload bits and each following byte six more: E2 82 AC goes
            // from 0x2 over 0x82 to 0x20AC.
            char32_t code = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
            for (int32 k = 1; k < n; k++)
                code = (code << 6) | (s[i + k] & 0x3F);
            if (code >= 0x10000) {
                out->text.append(QChar::highSurrogate(code));
                out->text.append(QChar::lowSurrogate(code));
                out->units.push_back(i);
                out->units.push_back(i);
            } else {
                out->text.append(QChar(char16_t(code)));
                out->units.push_back(i);
            }
        }
        i += n;
    }
    // The entry for the end lets a caret behind the last character be mapped like any other
    // position.
    out->units.push_back(length);
}

bool IsWordByte(unsigned char c)
{
    // Bytes from 0x80 up count as part of a word, so WordStart and WordEnd pass over multi-byte
    // characters whole instead of stopping inside them.
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z') || c == '_';
}

// One replacement at offset. Undoing puts removed where inserted stands, redoing does the reverse.
// The offset is right only if the steps are replayed in stack order with no other edits in
// between, which is why edits by the program clear both stacks.
struct UndoStep
{
    int32 offset = 0;
    std::string removed;
    std::string inserted;
    int32 selStart = 0, selEnd = 0; // before the step
    int kind = 0;                   // what may merge with the next step
};

// Steps merge only with a step of the same kind; kEditOther stands alone and also closes the step
// before it.
enum EditKind { kEditOther = 0, kEditTyping, kEditBackspace, kEditDelete };

// One cell of a line in columns: its bytes up to the column byte.
struct CellLayout
{
    int32 start = 0;
    int32 end = 0; // the column byte or the line's end
    Shown shown;
    std::unique_ptr<QTextLayout> layout;
    // The full width of the text even if the column is narrower. Draw and the tooltip compare the
    // two to see whether the cell is cut.
    float width = 0; // as laid out
};

// One laid-out line as shown, kept while the text does not change.
struct RowLayout
{
    // start and end are the key by which LayoutOf finds a cached row. They say nothing about the
    // bytes themselves, so the cache has to be emptied when the text changes.
    int32 start = -1;
    int32 end = -1;
    Shown shown;
    std::unique_ptr<QTextLayout> layout; // measured for 72 dpi, as the view's image
    std::vector<CellLayout> cells;       // with columns, in place of layout
};

// Room left and right of a cell's text, the narrowest and widest column,
// the margin for the marks.
const float kCellPad = 4;
const float kMinColumn = 24;
const float kMarkMargin = 12;

// Keys Qt would otherwise take for itself: Tab for focus moves while the
// view is editable, and the editing shortcuts ahead of any menu's. Also
// typed text from an input method, and focus changes for the caret.
class Filter : public QObject
{
  public:
    // Both pointers are borrowed. The state owns the filter, and the view's destructor takes it
    // off the widget before deleting the state.
    Filter(BTextView* view, TextViewState* state) : fView(view), fState(state) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    BTextView* fView;
    TextViewState* fState;
};

} // namespace

struct TextViewState
{
    explicit TextViewState(BTextView* v) : view(v) {}

    BTextView* view;
    TextBuffer text;
    // Byte offsets that may stand in either order: after a drag to the left the caret is the
    // smaller. SelStart() and SelEnd() put them in order.
    int32 anchor = 0; // the end of the selection that stays
    int32 caret = 0;  // the end that moves
    // -1 means not set. Moving down through a short line and on to a long one returns to the old
    // column because of this; moving sideways, clicking or editing resets it.
    float goalX = -1; // the x that up and down keep
    bool editable = true;
    bool selectable = true;
    bool tabMovesFocus = false;
    bool wrap = false;
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;

    // Font metrics, for the view's font.
    bool metricsValid = false;
    QFont font;
    float lineHeight = 14;
    float ascent = 11;
    // Filled for 0x20 to 0x7E. The other entries are -1 once measured, which tells the measuring
    // loops to decode the character and ask the font.
    float asciiAdvance[128] = {};
    // The same in 64ths of a pixel, when every one is a whole number of
    // them (as the font engine gives them): summed as integers, exactly and
    // without a float's wait between additions. Empty otherwise.
    int32 asciiSixtyFourths[128] = {};
    bool sixtyFourths = false;

    // With word wrap, the start of every shown line; without, the lines of
    // the text are the shown lines.
    textbuffer::Array<int32_t> rows;
    bool rowsValid = false;
    float wrapWidth = 0;

    // Laid-out lines in sight, dropped at every change of the text.
    std::vector<std::unique_ptr<RowLayout>> layouts;

    // Columns: the byte that ends a cell (0: none), the header's titles,
    // the widest cell text of each column seen, where each column starts
    // (one more for the end), the advance of characters beyond ASCII.
    char columnByte = 0;
    std::vector<std::string> titles;
    std::vector<float> cellWidths;
    // Relative to TextLeft() and beginning with 0: columns 50 and 80 wide give 0, 50, 130.
    std::vector<float> stops;
    bool stopsValid = false;
    // Belongs to the current font; EnsureMetrics empties it when the font has changed.
    std::unordered_map<char32_t, float> advances;
    // Word wrap wins over columns: the column byte is remembered meanwhile, but the text is laid
    // out as plain rows.
    bool Columns() const { return columnByte != 0 && !wrap; }
    // An empty table shows no header either.
    float HeaderHeight() const { return Columns() && text.Length() > 0 ? lineHeight + 4 : 0; }
    float Gutter() const { return Columns() ? kMarkMargin : 0; }
    // The top of row 0 in the view's coordinates; row r starts at RowsTop() + r * lineHeight.
    // Drawing, hit testing and scrolling all count from here.
    float RowsTop() const { return marginTop + HeaderHeight(); }
    float TextLeft() const { return marginLeft + Gutter(); }

    // What the scroll bar was last told.
    float barMax = -1;
    float barVisible = -1;
    // Set while an UpdateScrollBar call is waiting in the event queue; the next flag is set from
    // Invalidate until Draw runs. Either one makes further changes cost next to nothing.
    bool turnPending = false;
    bool invalidPending = false;

    bool tracking = false;
    bool trackWords = false;
    int32 trackStart = 0, trackEnd = 0; // the word the drag started on
    // While a drag holds the pointer above or below the view, the text
    // scrolls towards it; the pointer's place relative to the bounds.
    BPoint trackPoint;
    std::unique_ptr<BMessageRunner> autoScroll;

    std::vector<UndoStep> undo;
    std::vector<UndoStep> redo;
    // True while the next user edit may be added to the last undo step. Moving the caret,
    // clicking, selecting and undoing close it.
    bool mergeOpen = false;

    std::unique_ptr<Filter> filter;

    int32 SelStart() const { return std::min(anchor, caret); }
    int32 SelEnd() const { return std::max(anchor, caret); }

    // Layout.
    void EnsureMetrics();
    void EnsureRows();
    void WrapLine(int32 line, textbuffer::Array<int32_t>* out);
    int32 RowCount();
    int32 RowStart(int32 row);
    int32 RowEnd(int32 row); // without the line feed
    int32 RowAt(int32 offset);
    RowLayout& LayoutOf(int32 row);
    float XOf(RowLayout& row, int32 offset);
    int32 OffsetAtX(RowLayout& row, float x);
    std::unique_ptr<QTextLayout> LayOut(const QString& text);
    float Advance(char32_t code);
    float TextWidth(const char* bytes, int32 length);
    // The advance of the character at s + *at that is not printable ASCII;
    // *at moves past it.
    float OtherWidth(const unsigned char* s, int32 length, int32* at);
    void MeasureLines(int32 firstLine, int32 lastLine);
    void MeasureLine(int32 line);
    void Remeasure();
    void EnsureStops();
    int32 CellAt(RowLayout& row, float x);
    float ContentHeight();
    BRect TextRect() const;

    // Editing.
    bool Replace(int32 from, int32 to, const char* bytes, int32 length);
    void UserReplace(int32 from, int32 to, const char* bytes, int32 length, int kind);
    void ProgramEdit();
    // A text set anew: no history, measured afresh, caret and view at the start.
    void NewText();
    void SetSelection(int32 newAnchor, int32 newCaret);
    void MoveCaret(int32 offset, bool extend);
    void UndoStepBack(bool redoing);

    // Updates.
    void Changed();
    void UpdateScrollBar();
    void EnsureVisible(int32 offset);
    void TrackTo(BPoint where);
    int32 WordStart(int32 offset);
    int32 WordEnd(int32 offset);
    uint32 Modifiers() const;
};

// ---------------------------------------------------------------- layout

void TextViewState::EnsureMetrics()
{
    if (metricsValid)
        return;
    // Set before the work and left set without a GUI; the default line height and ascent then stay
    // in use.
    metricsValid = true;
    BFont current;
    view->GetFont(&current);
    if (!bqt::EnsureGui())
        return;
    font = bqt::ToQFont(current);
    QFontMetricsF metrics(font, bqt::MeasureDevice());
    ascent = float(metrics.ascent());
    // Rows have a whole number of pixels: ascent 11.3 and descent 3.1 with no leading make 14.4,
    // rounded up to 15. Negative leading counts as 0, so it cannot pull rows together.
    lineHeight = std::max(1.0f, std::ceil(float(metrics.ascent() + metrics.descent() +
                                                std::max(0.0, metrics.leading()))));
    sixtyFourths = true;
    for (int c = 0; c < 128; c++) {
        asciiAdvance[c] = c >= 0x20 && c < 0x7f ? float(metrics.horizontalAdvance(QChar(c))) : -1;
        // An advance of 7.25 is exactly 464 sixty-fourths and keeps the integer path open. One of
        // 7.3 scales to 467.2 and closes it for the whole font, as does an advance above 1024
        // pixels, because a rounded entry would add up to a wrong width.
        const float scaled = asciiAdvance[c] * 64;
        asciiSixtyFourths[c] = asciiAdvance[c] >= 0 ? int32(scaled) : -1;
        if (asciiAdvance[c] >= 0 && (scaled != std::floor(scaled) || scaled > 65536))
            sixtyFourths = false;
    }
    // Whatever was derived from the old font goes. cellWidths is not touched here; SetFont
    // measures it again through Remeasure.
    advances.clear();
    stopsValid = false;
    layouts.clear();
    rowsValid = false;
}

BRect TextViewState::TextRect() const
{
    // The margins come off the frame's size and not off Bounds(), so the result does not move when
    // the view scrolls.
    BRect f = view->Frame();
    return BRect(marginLeft, marginTop, f.Width() - marginRight, f.Height() - marginBottom);
}

// Appends the byte offset at which each shown row of one text line starts. The line's own start
// comes first, so an empty line still makes a row. Needs valid metrics and wrapWidth, which
// EnsureRows provides.
void TextViewState::WrapLine(int32 line, textbuffer::Array<int32_t>* out)
{
    int32 start = text.LineStart(line);
    int32 end = text.LineEnd(line);
    out->Push(start);
    if (end == start || !bqt::EnsureGui())
        return;
    // Plain ASCII that fits needs no layout.
    const auto* s = reinterpret_cast<const unsigned char*>(text.LineData(line)) - start;
    float width = 0;
    bool plain = true;
    // Stops at the first byte without a known advance or once the wrap width is reached. The line
    // is taken as one row only with more than a pixel to spare: at a wrap width of 300, a width of
    // 298 returns early, while 299.5 is left to the real layout.
    for (int32 i = start; i < end && width < wrapWidth; i++) {
        float a = s[i] < 0x80 ? asciiAdvance[s[i]] : -1;
        if (a < 0) {
            plain = false;
            break;
        }
        width += a;
    }
    if (plain && width + 1 < wrapWidth)
        return;
    Shown shown;
    Show(text.LineData(line), end - start, &shown);
    QTextLayout layout(shown.text, font, bqt::MeasureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        // Each piece needs its width before the next is created, because Qt starts the next one
        // where this one ends.
        QTextLine piece = layout.createLine();
        if (!piece.isValid())
            break;
        piece.setLineWidth(std::max(1.0f, wrapWidth));
        // The first piece starts at the line's start, which is already in the list. For the later
        // ones units turns Qt's position into a byte offset.
        if (piece.textStart() > 0)
            out->Push(start + shown.units[size_t(piece.textStart())]);
    }
    layout.endLayout();
}

void TextViewState::EnsureRows()
{
    // Has to come first: with a changed font EnsureMetrics clears rowsValid itself, and the test
    // below must see that.
    EnsureMetrics();
    if (!wrap || rowsValid)
        return;
    rowsValid = true;
    wrapWidth = TextRect().Width();
    rows.Free();
    rows.Reserve(size_t(text.CountLines()));
    for (int32 line = 0; line < text.CountLines(); line++)
        WrapLine(line, &rows);
}

int32 TextViewState::RowCount()
{
    EnsureRows();
    return wrap ? int32(rows.Size()) : text.CountLines();
}

int32 TextViewState::RowStart(int32 row)
{
    EnsureRows();
    if (!wrap)
        return text.LineStart(row);
    // With word wrap, a row before the first gives 0 and one past the last gives the text's
    // length, so callers may ask for the row after the last.
    if (row <= 0)
        return 0;
    if (size_t(row) >= rows.Size())
        return text.Length();
    return rows[size_t(row)];
}

int32 TextViewState::RowEnd(int32 row)
{
    EnsureRows();
    if (!wrap)
        return text.LineEnd(row);
    if (row < 0)
        return 0;
    if (size_t(row) + 1 >= rows.Size())
        return text.Length();
    // In "abc\nde" the rows start at 0 and 4; byte 3 is the line feed, so row 0 ends at 3. At a
    // soft break there is no byte to leave out, and the end equals the next row's start.
    int32 next = rows[size_t(row) + 1];
    // A line's last row ends at its line feed.
    return next > 0 && text.ByteAt(next - 1) == '\n' ? next - 1 : next;
}

int32 TextViewState::RowAt(int32 offset)
{
    EnsureRows();
    if (!wrap)
        return text.LineAt(offset);
    const int32_t* begin = rows.Data();
    const int32_t* end = begin + rows.Size();
    // Finds the first row that starts behind the offset and steps back one. With rows at 0, 10 and
    // 25, offsets 10 and 24 both give row 1. An offset at a soft break therefore belongs to the
    // lower row.
    const int32_t* after = std::upper_bound(begin, end, offset);
    return after == begin ? 0 : int32(after - begin - 1);
}

std::unique_ptr<QTextLayout> TextViewState::LayOut(const QString& shown)
{
    auto layout = std::make_unique<QTextLayout>(shown, font, bqt::MeasureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        // A width no text reaches, so that everything stays on one line and callers need only
        // lineAt(0). Placed at 0, its x values count from the left edge of the text.
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

// Gives the cached layout of a row or makes it. The reference holds until the cache is emptied, by
// a change of text, font or size, or by a later call that finds more than 512 entries. Adding
// entries does not move the old ones, since the vector holds pointers.
RowLayout& TextViewState::LayoutOf(int32 row)
{
    if (layouts.size() > 512)
        layouts.clear();
    int32 start = RowStart(row);
    int32 end = RowEnd(row);
    for (auto& cached : layouts)
        if (cached->start == start && cached->end == end)
            return *cached;
    auto entry = std::make_unique<RowLayout>();
    entry->start = start;
    entry->end = end;
    // A wrapped row may start in the middle of its text line, so its distance from the line's
    // start is added to the line's data.
    const char* bytes =
        text.LineData(text.LineAt(start)) + (start - text.LineStart(text.LineAt(start)));
    if (Columns()) {
        // One layout a cell; the column bytes themselves are not shown.
        int32 at = start;
        for (;;) {
            // With ";" as the column byte, "ab;c;" makes the cells 0 to 2, 3 to 4 and an empty one
            // at 5: a column byte at the end of a line still leaves a last cell. The loop ends at
            // the cell with no column byte behind it.
            const void* stop = memchr(bytes + (at - start), columnByte, size_t(end - at));
            int32 cellEnd =
                stop != nullptr ? int32(static_cast<const char*>(stop) - bytes) + start : end;
            CellLayout cell;
            cell.start = at;
            cell.end = cellEnd;
            Show(bytes + (at - start), cellEnd - at, &cell.shown);
            if (bqt::EnsureGui()) {
                cell.layout = LayOut(cell.shown.text);
                if (cell.layout->lineCount() > 0)
                    cell.width = float(cell.layout->lineAt(0).naturalTextWidth());
            }
            entry->cells.push_back(std::move(cell));
            if (stop == nullptr)
                break;
            at = cellEnd + 1;
        }
    } else {
        Show(bytes, end - start, &entry->shown);
        if (bqt::EnsureGui())
            entry->layout = LayOut(entry->shown.text);
    }
    layouts.push_back(std::move(entry));
    return *layouts.back();
}

namespace {
// Turns a byte offset within the shown piece into a UTF-16 unit. With units 0, 1, 3 for "aé", byte
// 1 gives unit 1 and byte 3 gives unit 2. Byte 2, inside the character, also gives 2, the unit
// after it. For a surrogate pair the first half is found.
int UnitOf(const Shown& shown, int32 within)
{
    auto at = std::lower_bound(shown.units.begin(), shown.units.end(), within);
    return int(at - shown.units.begin());
}
} // namespace

// The x of an offset, relative to TextLeft(). With columns it already includes the column's start
// and padding, so callers must not add the stop again.
float TextViewState::XOf(RowLayout& row, int32 offset)
{
    if (Columns()) {
        EnsureStops();
        for (size_t k = 0; k < row.cells.size(); k++) {
            CellLayout& cell = row.cells[k];
            // The column byte sits at cell.end, so the position before it still belongs to this
            // cell and the one behind it to the next. The last cell takes whatever is left.
            if (offset > cell.end && k + 1 < row.cells.size())
                continue;
            // A row with more cells than there are stops puts the surplus ones at the last stop.
            float left = k < stops.size() ? stops[k] : stops.empty() ? 0 : stops.back();
            // In a column 100 wide there is room for 100 - 8 = 92. The last column has no right
            // limit.
            float room = k + 1 < stops.size() ? stops[k + 1] - left - 2 * kCellPad : 1e7f;
            if (cell.layout == nullptr || cell.layout->lineCount() == 0)
                return left + kCellPad;
            int32 within = std::clamp(offset - cell.start, int32(0), cell.end - cell.start);
            float x = float(cell.layout->lineAt(0).cursorToX(UnitOf(cell.shown, within)));
            // An offset in the cut part of a long cell stays at the right edge of its column
            // instead of running into the neighbour.
            return left + kCellPad + std::min(x, std::max(0.0f, room));
        }
        return 0;
    }
    if (row.layout == nullptr || row.layout->lineCount() == 0)
        return 0;
    // Offsets outside the row are moved to its nearer end.
    int32 within = std::clamp(offset - row.start, int32(0), row.end - row.start);
    return float(row.layout->lineAt(0).cursorToX(UnitOf(row.shown, within)));
}

// The last cell whose column starts at or before x. With stops 0, 50, 130 an x of 60 gives cell 1;
// in a row of two cells 200 gives 1 as well. A row without cells gives 0, so callers have to check
// for that before they index.
int32 TextViewState::CellAt(RowLayout& row, float x)
{
    EnsureStops();
    int32 cell = 0;
    while (size_t(cell) + 1 < row.cells.size() && size_t(cell) + 1 < stops.size() &&
           x >= stops[size_t(cell) + 1])
        cell++;
    return cell;
}

int32 TextViewState::OffsetAtX(RowLayout& row, float x)
{
    if (Columns()) {
        if (row.cells.empty())
            return row.start;
        int32 k = CellAt(row, x);
        CellLayout& cell = row.cells[size_t(k)];
        // Past the last column of the line: its end.
        if (size_t(k) + 1 < stops.size() && x >= stops[size_t(k) + 1])
            return row.end;
        if (cell.layout == nullptr || cell.layout->lineCount() == 0)
            return cell.start;
        float within = x - (size_t(k) < stops.size() ? stops[size_t(k)] : 0) - kCellPad;
        // Picks the nearest gap between characters, so a click on the right half of a letter lands
        // behind it. The clamp allows the extra entry for the end of the cell.
        int unit = cell.layout->lineAt(0).xToCursor(within, QTextLine::CursorBetweenCharacters);
        unit = std::clamp(unit, 0, int(cell.shown.units.size()) - 1);
        return cell.start + cell.shown.units[size_t(unit)];
    }
    // Without a layout, as when there is no GUI, the start of the row is the answer.
    if (row.layout == nullptr || row.layout->lineCount() == 0)
        return row.start;
    int unit = row.layout->lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    unit = std::clamp(unit, 0, int(row.shown.units.size()) - 1);
    return row.start + row.shown.units[size_t(unit)];
}

// ---------------------------------------------------------------- columns

float TextViewState::Advance(char32_t code)
{
    // Control characters have -1 in the table and fall through to the font.
    if (code < 0x80 && asciiAdvance[code] >= 0)
        return asciiAdvance[code];
    auto found = advances.find(code);
    if (found != advances.end())
        return found->second;
    float width = 0;
    if (bqt::EnsureGui()) {
        QFontMetricsF metrics(font, bqt::MeasureDevice());
        width = float(metrics.horizontalAdvance(QString::fromUcs4(&code, 1)));
    }
    // Each character is asked of the font once. This writes to the map without a lock, so Advance
    // must stay on the view's own thread; the measuring helpers below keep clear of it.
    advances.emplace(code, width);
    return width;
}

// The width of bytes as shown, by the advances of their characters: no
// layout, so that a million lines measure in a blink. Kerning may make the
// laid-out text a little narrower, never much wider.
float TextViewState::OtherWidth(const unsigned char* s, int32 length, int32* at)
{
    const int32 i = *at;
    const unsigned char c = s[i];
    const int32 n = Utf8CharLength(s + i, length - i);
    char32_t code;
    if (n == 1) {
        code = c >= 0x80 ? char32_t(0xF700 + c) : c < 0x20 && c != '\t' ? char32_t(0x2400 + c) : c;
    } else {
        code = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int32 k = 1; k < n; k++)
            code = (code << 6) | (s[i + k] & 0x3F);
    }
    *at = i + n;
    return Advance(code);
}

float TextViewState::TextWidth(const char* bytes, int32 length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    float width = 0;
    // Kept apart from the float width until the end, so long runs add up without rounding:
    // advances of 464 and 448 make 912, which is 14.25 pixels.
    int64_t sum = 0; // of the printable ASCII, in 64ths
    int32 i = 0;
    while (i < length) {
        // A run of printable ASCII at a time: most of a long table is that.
        if (sixtyFourths) {
            while (i < length && s[i] < 0x80 && asciiSixtyFourths[s[i]] >= 0)
                sum += asciiSixtyFourths[s[i++]];
        } else {
            while (i < length && s[i] < 0x80 && asciiAdvance[s[i]] >= 0)
                width += asciiAdvance[s[i++]];
        }
        // The inner loop stopped at a byte that is not printable ASCII. OtherWidth takes that
        // whole character and moves i behind it.
        if (i < length)
            width += OtherWidth(s, length, &i);
    }
    return width + float(sum) / 64;
}

namespace {
// Lines worth a thread of their own when a long table is measured.
const int32 kLinesPerThread = 65536;

uint32 MeasureThreads(int32 lines)
{
    // Counts the cores this process may run on, not those installed; if that fails, one is
    // assumed. With enough cores, 200000 lines give 200000 / 65536 = 3 threads. Fewer than two
    // full portions stay on one, and eight is the limit.
    cpu_set_t set;
    int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
    return uint32(std::clamp(std::min(cores, 8), 1, std::max(1, int(lines / kLinesPerThread))));
}
} // namespace

// Widens cellWidths to fit the given lines, both ends included; line numbers outside the text are
// cut off. Widths only grow here, so Remeasure empties them first when they should be able to
// shrink.
void TextViewState::MeasureLines(int32 firstLine, int32 lastLine)
{
    if (!Columns())
        return;
    EnsureMetrics();
    lastLine = std::min(lastLine, text.CountLines() - 1);
    firstLine = std::max(int32(0), firstLine);
    if (lastLine < firstLine)
        return;
    // A long table's cells of printable ASCII are measured on several
    // threads from the integer advances (nothing but reads); the lines
    // with any other character are measured here through the font.
    const uint32 threads = sixtyFourths ? MeasureThreads(lastLine - firstLine + 1) : 1;
    if (threads > 1) {
        struct Share
        {
            std::vector<int64_t> most; // per column, in 64ths
            std::vector<int32> others; // lines for the font
        };
        std::vector<Share> shares(threads);
        const int32 lines = lastLine - firstLine + 1;
        // Each call writes to its own Share only and reads the rest. The results are merged after
        // the threads have been joined, so no lock is needed. Neither the text nor the advances
        // may change while this runs.
        auto measure = [&](uint32 k) {
            Share& share = shares[k];
            // Neighbouring shares meet without gap or overlap: 10 lines over 3 threads make 0 to
            // 3, 3 to 6 and 6 to 10. The product is taken in 64 bits, as it could overflow 32 in a
            // long table.
            const int32 from = firstLine + int32(int64_t(lines) * k / threads);
            const int32 to = firstLine + int32(int64_t(lines) * (k + 1) / threads);
            for (int32 line = from; line < to; line++) {
                const int32 length = text.LineEnd(line) - text.LineStart(line);
                const auto* bytes = reinterpret_cast<const unsigned char*>(text.LineData(line));
                size_t column = 0;
                int32 at = 0;
                while (at <= length) {
                    const void* stop = memchr(bytes + at, columnByte, size_t(length - at));
                    const int32 cellEnd =
                        stop != nullptr ? int32(static_cast<const unsigned char*>(stop) - bytes)
                                        : length;
                    // An empty cell counts as a column if a column byte ends it. The empty rest
                    // after the last column byte of a line does not.
                    if (cellEnd > at || stop != nullptr) {
                        if (column >= share.most.size())
                            share.most.resize(column + 1, 0);
                        int64_t sum = 0;
                        int32 i = at;
                        while (i < cellEnd && bytes[i] < 0x80 && asciiSixtyFourths[bytes[i]] >= 0)
                            sum += asciiSixtyFourths[bytes[i++]];
                        // The whole line is handed to the font path, including the cells already
                        // measured. Measuring those twice changes nothing, because only the
                        // largest width is kept.
                        if (i < cellEnd) {
                            share.others.push_back(line);
                            break;
                        }
                        share.most[column] = std::max(share.most[column], sum);
                    }
                    column++;
                    if (stop == nullptr)
                        break;
                    at = cellEnd + 1;
                }
            }
        };
        std::vector<std::thread> helpers;
        try {
            for (uint32 k = 1; k < threads; k++)
                helpers.emplace_back(measure, k);
        } catch (const std::system_error&) {
            // the shares of helpers that did not start are measured here
        }
        // The calling thread takes the first share itself, so only threads - 1 helpers are
        // started.
        measure(0);
        for (std::thread& helper : helpers)
            helper.join();
        // The helpers that did start took the shares from 1 up to their number. With 4 shares and
        // a single helper, 2 and 3 are measured here.
        for (uint32 k = uint32(helpers.size()) + 1; k < threads; k++)
            measure(k);
        for (const Share& share : shares) {
            if (share.most.size() > cellWidths.size())
                cellWidths.resize(share.most.size(), 0);
            for (size_t column = 0; column < share.most.size(); column++) {
                const float width = float(share.most[column]) / 64;
                // Only a column that really got wider makes the stops invalid; otherwise they are
                // kept.
                if (width > cellWidths[column]) {
                    cellWidths[column] = width;
                    stopsValid = false;
                }
            }
        }
        // Comes after the joins, since MeasureLine writes cellWidths and may add to the map of
        // advances.
        for (const Share& share : shares) {
            for (int32 line : share.others)
                MeasureLine(line);
        }
        return;
    }
    for (int32 line = firstLine; line <= lastLine; line++)
        MeasureLine(line);
}

// Measures one line on the view's own thread. The rules for what counts as a cell are those of the
// threaded loop above, and the two have to be changed together, or the widths would depend on the
// table's length.
void TextViewState::MeasureLine(int32 line)
{
    int32 length = text.LineEnd(line) - text.LineStart(line);
    const char* bytes = text.LineData(line);
    size_t column = 0;
    int32 at = 0;
    while (at <= length) {
        const void* stop = memchr(bytes + at, columnByte, size_t(length - at));
        int32 cellEnd = stop != nullptr ? int32(static_cast<const char*>(stop) - bytes) : length;
        if (cellEnd > at || stop != nullptr) {
            if (column >= cellWidths.size())
                cellWidths.resize(column + 1, 0);
            float width = TextWidth(bytes + at, cellEnd - at);
            if (width > cellWidths[column]) {
                cellWidths[column] = width;
                stopsValid = false;
            }
        }
        column++;
        if (stop == nullptr)
            break;
        at = cellEnd + 1;
    }
}

void TextViewState::Remeasure()
{
    // Edits only widen columns, so this is the way back to the widths the text really needs. It
    // runs for a new text, a new font, other columns, and when everything is deleted.
    cellWidths.clear();
    stopsValid = false;
    layouts.clear();
    if (Columns())
        MeasureLines(0, text.CountLines() - 1);
}

void TextViewState::EnsureStops()
{
    if (stopsValid)
        return;
    stopsValid = true;
    EnsureMetrics();
    size_t count = std::max(cellWidths.size(), titles.size());
    // A third of the text area, but between 96 and 400: an area 900 wide allows 300 a column, one
    // of 150 still allows 96.
    const float widest = std::clamp(std::floor(TextRect().Width() / 3), 4 * kMinColumn, 400.0f);
    stops.assign(1, 0);
    for (size_t k = 0; k < count; k++) {
        // A title may be wider than its column's text, and there may be titles with no measured
        // column or columns with no title. A width of 41.2 becomes 42 + 8 + 1 = 51 before the
        // limits apply.
        float width = k < cellWidths.size() ? cellWidths[k] : 0;
        if (k < titles.size())
            width = std::max(width, TextWidth(titles[k].data(), int32(titles[k].size())));
        // A third of the view at most, so that several columns show.
        width = std::clamp(std::ceil(width) + 2 * kCellPad + 1, kMinColumn, widest);
        stops.push_back(stops.back() + width);
    }
}

float TextViewState::ContentHeight()
{
    // Title row and margins are included, so this can be compared directly with the view's height
    // to find the scroll range.
    return RowsTop() + float(RowCount()) * lineHeight + marginBottom;
}

// ---------------------------------------------------------------- updates

void TextViewState::Changed()
{
    BViewPrivate* p = view->Private();
    // A view outside a window queues nothing; AttachedToWindow calls this again. The widget is the
    // context object, so Qt drops the queued call if the widget is destroyed first.
    if (!turnPending && view->Window() != nullptr && p->widget != nullptr) {
        turnPending = true;
        // The scroll bar follows once per turn of the event loop, however
        // many changes came before, and ahead of the drawing.
        QMetaObject::invokeMethod(
            p->widget.data(),
            [this] {
                turnPending = false;
                if (view->Window() != nullptr)
                    UpdateScrollBar();
            },
            Qt::QueuedConnection);
    }
    // One invalidation until the drawing: a million inserts ask once.
    if (!invalidPending) {
        invalidPending = true;
        view->Invalidate();
    }
}

void TextViewState::UpdateScrollBar()
{
    EnsureRows();
    BRect b = view->Bounds();
    float visible = b.Height() + 1;
    float content = ContentHeight();
    // How far the view can scroll: content 1000 high in a view showing 300 gives a range of 0 to
    // 700 and a proportion of 0.3.
    float max = std::max(0.0f, std::ceil(content - visible));
    BScrollBar* bar = view->ScrollBar(B_VERTICAL);
    // Compared with what the bar was last told, so that edits which leave the height alone do not
    // touch its range. The page step is a line less than the view, which keeps one line in sight
    // across a page.
    if (bar != nullptr && (max != barMax || visible != barVisible)) {
        barMax = max;
        barVisible = visible;
        bar->SetRange(0, max);
        bar->SetProportion(content > 0 ? std::min(1.0f, visible / content) : 1.0f);
        bar->SetSteps(lineHeight, std::max(lineHeight, visible - lineHeight));
    }
    // A text that got shorter pulls the view up; the bar shows where it is.
    if (b.top > max)
        view->ScrollTo(BPoint(b.left, max));
    else if (bar != nullptr && bar->Value() != b.top)
        bar->SetValue(b.top);
}

void TextViewState::EnsureVisible(int32 offset)
{
    EnsureRows();
    BRect b = view->Bounds();
    int32 row = RowAt(offset);
    float top = RowsTop() + float(row) * lineHeight;
    float bottom = top + lineHeight;
    float y = b.top;
    // The header row stays at the top and hides what lies under it.
    if (row == 0)
        top = HeaderHeight();
    // For row 0 this comes to 0, so the top margin appears along with the first line. A row below
    // the view is brought just into sight: with 300 visible and the row's bottom at 465, y becomes
    // 165.
    if (top - HeaderHeight() < y)
        y = top - HeaderHeight();
    else if (bottom > b.bottom + 1)
        y = bottom - (b.Height() + 1);
    float x = b.left;
    if (!wrap) {
        RowLayout& layout = LayoutOf(row);
        float left = TextLeft();
        float cx = left + XOf(layout, offset);
        float width = b.Width() + 1;
        // A caret out of sight to the side brings the view a quarter of its width further than
        // needed, so that typing on does not scroll at each character.
        if (cx < x + left)
            x = std::max(0.0f, cx - left - width / 4);
        else if (cx + 2 > x + width - marginRight)
            x = cx + 2 - width + marginRight + width / 4;
        // Close to the left edge the view goes all the way back to 0, provided the caret is still
        // in sight there.
        if (x < width / 4 && cx < width - marginRight)
            x = 0;
    }
    // Kept within the scroll range, so the view does not go past the end of a text shorter than
    // itself.
    y = std::max(0.0f, std::min(y, std::max(0.0f, std::ceil(ContentHeight() - (b.Height() + 1)))));
    if (x != b.left || y != b.top)
        view->ScrollTo(BPoint(x, y));
}

uint32 TextViewState::Modifiers() const
{
    // Read from the message the window is handling at the moment. Outside of message handling the
    // answer is 0, that is, no keys held.
    int32 modifiers = 0;
    if (view->Window() != nullptr && view->Window()->CurrentMessage() != nullptr)
        view->Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
    return uint32(modifiers);
}

// ---------------------------------------------------------------- editing

bool TextViewState::Replace(int32 from, int32 to, const char* bytes, int32 length)
{
    // Changes the text and everything that hangs on it: wrapped rows, column widths, cached
    // layouts and selection. Offsets are brought into range first. False means the buffer could
    // not take the edit, and then nothing has changed. It keeps no undo step; UserReplace does
    // that around this call.
    int32 size = text.Length();
    from = std::clamp(from, int32(0), size);
    to = std::clamp(to, from, size);
    if (bytes == nullptr)
        length = 0;
    // Nothing to remove and nothing to insert counts as success, without a redraw.
    if (from == to && length <= 0)
        return true;
    // With word wrap, the rows of the lines the edit touches are laid out
    // again (many new lines: all of them, later).
    int32 firstRow = 0, endRow = 0, firstLine = 0;
    bool splice = wrap && rowsValid;
    // The rows to be exchanged are those from the start of the first line touched up to the start
    // of the line after the last. They have to be found now, while rows and line numbers still
    // describe the old text.
    if (splice) {
        firstLine = text.LineAt(from);
        int32 lastLine = text.LineAt(to);
        firstRow = RowAt(text.LineStart(firstLine));
        endRow = lastLine + 1 < text.CountLines() ? RowAt(text.LineStart(lastLine + 1))
                                                  : int32(rows.Size());
    }
    if (!text.Replace(from, to, bytes, length))
        return false;
    // Cached rows are known by their offsets alone, so an old one could match the range of
    // different text.
    if (!layouts.empty())
        layouts.clear();
    // Columns widen for what came in; they never narrow while edited.
    if (Columns() && length > 0)
        MeasureLines(text.LineAt(from), text.LineAt(from + length));
    // Putting 4 bytes in place of bytes 3 to 5 gives 4 - 2 = 2.
    int32 delta = length - (to - from);
    if (splice) {
        int32 lastLine = text.LineAt(from + length);
        // More than 256 lines further down, wrapping is put off: EnsureRows does the whole text
        // when the rows are next needed.
        if (lastLine - firstLine > 256) {
            rowsValid = false;
        } else {
            textbuffer::Array<int32_t> fresh;
            for (int32 line = firstLine; line <= lastLine; line++)
                WrapLine(line, &fresh);
            // If the row list cannot be changed, it is marked invalid and built anew later, so the
            // edit itself still stands.
            if (!rows.Replace(size_t(firstRow), size_t(endRow), fresh.Data(), fresh.Size())) {
                rowsValid = false;
            } else {
                // The rows behind the edit keep their breaks and only move by delta.
                for (size_t i = size_t(firstRow) + fresh.Size(); i < rows.Size(); i++)
                    rows[i] += delta;
            }
        }
    }
    // The selection follows its text.
    auto follow = [&](int32 offset) {
        // With bytes 3 to 5 replaced by 4 bytes, offset 8 moves to 10, offset 4 falls back to 3
        // and offset 3 stays. For a plain insertion an offset right at the spot moves behind the
        // new text.
        if (offset >= to)
            return offset + delta;
        if (offset > from)
            return from;
        return offset;
    };
    anchor = follow(anchor);
    caret = follow(caret);
    Changed();
    return true;
}

void TextViewState::NewText()
{
    // Called after the buffer has its new contents. Remeasure drops the cached layouts as well, so
    // nothing refers to the earlier text when Changed() asks for a redraw.
    ProgramEdit();
    rowsValid = false;
    Remeasure();
    anchor = caret = 0;
    goalX = -1;
    Changed();
    if (view->Window() != nullptr)
        view->ScrollTo(BPoint(0, 0));
}

void TextViewState::ProgramEdit()
{
    // The offsets in the steps would no longer fit after an edit they do not know of.
    // shrink_to_fit asks for the memory back too, as steps can hold large texts.
    undo.clear();
    undo.shrink_to_fit();
    redo.clear();
    redo.shrink_to_fit();
    mergeOpen = false;
}

void TextViewState::UserReplace(int32 from, int32 to, const char* bytes, int32 length, int kind)
{
    from = std::clamp(from, int32(0), text.Length());
    to = std::clamp(to, from, text.Length());
    if (from == to && length <= 0)
        return;
    // The removed bytes and the selection have to be saved before Replace, which overwrites both.
    std::string removed;
    text.CopyOut(from, to, &removed);
    int32 selStart = SelStart(), selEnd = SelEnd();
    if (!Replace(from, to, bytes, length))
        return; // no memory: the text stays as it was
    std::string inserted(bytes != nullptr ? bytes : "", size_t(std::max(0, length)));
    // Replace has moved the selection along with its text. After a user's edit the caret belongs
    // behind what came in, with nothing selected.
    anchor = caret = from + std::max(0, length);
    goalX = -1;
    redo.clear();
    UndoStep* last = undo.empty() ? nullptr : &undo.back();
    // Typing and deleting in a row make one step.
    if (mergeOpen && last != nullptr && last->kind == kind && kind != kEditOther) {
        // Typing "abc" at offset 5 makes one step with offset 5; the next character joins it only
        // if it arrives at 5 + 3 = 8. Text with a line feed starts a step of its own.
        if (kind == kEditTyping && removed.empty() &&
            last->offset + int32(last->inserted.size()) == from &&
            inserted.find('\n') == std::string::npos) {
            last->inserted += inserted;
            return;
        }
        // Backspace works towards the front: after byte 7 it removes byte 6, and 6 + 1 equals the
        // step's offset 7. The removed text goes in front, and the offset moves back to 6.
        if (kind == kEditBackspace && inserted.empty() && last->inserted.empty() &&
            from + int32(removed.size()) == last->offset) {
            last->removed.insert(0, removed);
            last->offset = from;
            return;
        }
        // Forward delete stays at the same offset, and each removed character follows the one
        // before, so the text is appended.
        if (kind == kEditDelete && inserted.empty() && last->inserted.empty() &&
            from == last->offset) {
            last->removed += removed;
            return;
        }
    }
    UndoStep step;
    step.offset = from;
    step.removed = std::move(removed);
    step.inserted = std::move(inserted);
    step.selStart = selStart;
    step.selEnd = selEnd;
    step.kind = kind;
    undo.push_back(std::move(step));
    // The oldest steps go when there are too many or they hold too much.
    size_t held = 0;
    // Counted again for each new step, since merging makes existing steps grow without passing
    // through here.
    for (const UndoStep& kept : undo)
        held += kept.removed.size() + kept.inserted.size();
    while (undo.size() > 1 && (undo.size() > kUndoDepth || held > kUndoBytes)) {
        held -= undo.front().removed.size() + undo.front().inserted.size();
        undo.erase(undo.begin());
    }
    mergeOpen = kind != kEditOther;
}

void TextViewState::UndoStepBack(bool redoing)
{
    std::vector<UndoStep>& from = redoing ? redo : undo;
    std::vector<UndoStep>& to = redoing ? undo : redo;
    if (from.empty() || !editable)
        return;
    // A reference into the stack being taken from. The step therefore has to be moved to the other
    // stack before it is popped.
    UndoStep& step = from.back();
    mergeOpen = false;
    if (!redoing) {
        // The inserted bytes still stand at the step's offset. A step at 5 that put "abc" in place
        // of "x" is undone by replacing bytes 5 to 8 with "x". The selection then returns to what
        // it was before the step.
        if (!Replace(step.offset, step.offset + int32(step.inserted.size()), step.removed.data(),
                     int32(step.removed.size())))
            return; // no memory: the step stays
        SetSelection(step.selStart, step.selEnd);
    } else {
        if (!Replace(step.offset, step.offset + int32(step.removed.size()), step.inserted.data(),
                     int32(step.inserted.size())))
            return;
        // Redoing leaves the caret behind the inserted text, as the edit itself did.
        int32 end = step.offset + int32(step.inserted.size());
        SetSelection(end, end);
    }
    to.push_back(std::move(step));
    from.pop_back();
    EnsureVisible(caret);
}

void TextViewState::SetSelection(int32 newAnchor, int32 newCaret)
{
    // An unchanged selection asks for no redraw. goalX is left alone, so callers that move
    // sideways reset it themselves. The view does not scroll either; MoveCaret adds that.
    int32 size = text.Length();
    newAnchor = std::clamp(newAnchor, int32(0), size);
    newCaret = std::clamp(newCaret, int32(0), size);
    if (newAnchor == anchor && newCaret == caret)
        return;
    anchor = newAnchor;
    caret = newCaret;
    Changed();
}

void TextViewState::MoveCaret(int32 offset, bool extend)
{
    // Typing at the new place starts an undo step of its own.
    mergeOpen = false;
    SetSelection(extend ? anchor : offset, offset);
    EnsureVisible(caret);
}

int32 TextViewState::WordStart(int32 offset)
{
    // In "foo bar" offset 6 goes back to 4. An offset with no word byte before it stays where it
    // is.
    while (offset > 0 && IsWordByte(uint8(text.ByteAt(offset - 1))))
        offset--;
    return offset;
}

int32 TextViewState::WordEnd(int32 offset)
{
    int32 size = text.Length();
    while (offset < size && IsWordByte(uint8(text.ByteAt(offset))))
        offset++;
    return offset;
}

bool Filter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Editing keys are the text view's, not a menu's.
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped, so that Home or an arrow on the keypad counts like the key
        // of its own.
        Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        bool ours = false;
        if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            switch (key->key()) {
            case Qt::Key_A:
            case Qt::Key_C:
            case Qt::Key_V:
            case Qt::Key_X:
            case Qt::Key_Z:
            case Qt::Key_Y:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Home:
            case Qt::Key_End:
                ours = true;
                break;
            default:
                break;
            }
        } else if ((mods & ~Qt::ShiftModifier) == 0) {
            // Without Ctrl or Alt, a key that makes text belongs to the view, and so do the
            // arrows, Home, End and the deleting keys. Escape is left out although it makes text,
            // so it stays available as a shortcut.
            ours = (!key->text().isEmpty() && key->key() != Qt::Key_Escape) ||
                   key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                   key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                   key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                   key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        }
        if (ours) {
            // Accepting this event tells Qt to deliver the key as an ordinary key press and not to
            // look for a shortcut.
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // With Shift, Ctrl or Alt held, or in a view that is read-only or lets Tab move the focus,
        // the key takes its normal way.
        if (key->key() != Qt::Key_Tab || !fState->editable || fState->tabMovesFocus ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
            return false;
        // Tab types a tab here instead of moving the focus.
        BMessage message;
        // Posted as a message like other input and not handled on the spot. Returning true keeps
        // Qt from moving the focus too.
        if (bqt::KeyMessage(key, true, &message))
            BViewPrivate::PostInput(fView, message);
        return true;
    }
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        // Only finished text counts; what is still being composed is not used. It is posted as a
        // key press with all its bytes, so it passes through KeyDown and can be undone like
        // typing.
        if (!input->commitString().isEmpty() && fState->editable) {
            std::string bytes = input->commitString().toUtf8().toStdString();
            BMessage message(B_KEY_DOWN);
            message.AddInt32("modifiers", 0);
            message.AddInt32("raw_char", int32(uint8(bytes[0])));
            message.AddString("bytes", bytes.c_str());
            BViewPrivate::PostInput(fView, message);
        }
        event->accept();
        return true;
    }
    case QEvent::InputMethodQuery: {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries() & Qt::ImEnabled)
            query->setValue(Qt::ImEnabled, fState->editable);
        if (query->queries() & Qt::ImCursorRectangle) {
            float height = 0;
            // PointAt counts from the top of the text, while the input method wants a place within
            // the widget, so the scroll position is taken off.
            BPoint at = fView->PointAt(fState->caret, &height);
            BRect b = fView->Bounds();
            query->setValue(Qt::ImCursorRectangle,
                            QRectF(at.x - b.left, at.y - b.top, 1, height).toRect());
        }
        query->accept();
        return true;
    }
    case QEvent::FocusIn:
        // Entered by Tab, a view that lets Tab move the focus puts its caret at the end of the
        // text. Returning false below leaves the event to the widget as well.
        if (fState->tabMovesFocus) {
            auto* focus = static_cast<QFocusEvent*>(event);
            if (focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason)
                fView->Select(fView->TextLength(), fView->TextLength());
        }
        fState->Changed(); // the caret shows
        return false;
    case QEvent::FocusOut:
        fState->Changed(); // the caret goes
        return false;
    case QEvent::ToolTip: {
        // A cell cut short shows its whole text.
        if (!fState->Columns())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        BRect b = fView->Bounds();
        BPoint at(float(help->pos().x()) + b.left, float(help->pos().y()) + b.top);
        QString tip;
        // The title row and the room for the marks give no tip.
        if (at.y >= b.top + fState->RowsTop() && at.x >= fState->TextLeft()) {
            int32 row = fView->LineAt(at);
            if (row + 1 < fState->RowCount()) {
                RowLayout& layout = fState->LayoutOf(row);
                float x = at.x - fState->TextLeft();
                if (!layout.cells.empty()) {
                    int32 k = fState->CellAt(layout, x);
                    CellLayout& cell = layout.cells[size_t(k)];
                    const std::vector<float>& stops = fState->stops;
                    // The comparison Draw makes for a column with another to its right: in a
                    // column 100 wide there is room for 92, so a text wider than 92.5 gets a tip.
                    if (size_t(k) + 1 < stops.size() &&
                        cell.width >
                            stops[size_t(k) + 1] - stops[size_t(k)] - 2 * kCellPad + 0.5f &&
                        x < stops[size_t(k) + 1])
                        tip = cell.shown.text;
                }
            }
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip);
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- BTextView

void BTextView::SetTabMovesFocus(bool moves)
{
    fState->tabMovesFocus = moves;
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fState(new TextViewState(this))
{
    SetViewColor(make_color(255, 255, 255));
    SetLowColor(ViewColor());
    // Without a widget there is no filter and no input. The text and its offsets can still be
    // used.
    if (QWidget* widget = Private()->widget) {
        fState->filter = std::make_unique<Filter>(this, fState);
        widget->installEventFilter(fState->filter.get());
        widget->setAttribute(Qt::WA_InputMethodEnabled, true);
        widget->setCursor(Qt::IBeamCursor);
    }
    // Turns the rectangle into margins, for which the frame has to be known already.
    SetTextRect(textRect);
}

BTextView::~BTextView()
{
    // The filter belongs to fState, so it is taken off the widget before the state and the filter
    // with it are deleted.
    if (QWidget* widget = Private()->widget)
        widget->removeEventFilter(fState->filter.get());
    delete fState;
    fState = nullptr;
}

void BTextView::AttachedToWindow()
{
    // -1 matches no real range, so the next update sets the bar up whatever it was told before.
    // invalidPending may have been set while there was no window; no drawing answered it, and left
    // set it would hold back the Invalidate below.
    fState->barMax = -1;
    fState->invalidPending = false;
    fState->Changed();
}

void BTextView::Draw(BRect updateRect)
{
    TextViewState* s = fState;
    // Cleared first, so that a change from here on asks for another drawing.
    s->invalidPending = false;
    s->EnsureRows();
    BViewPrivate* p = Private();
    if (p->image.isNull() || !bqt::EnsureGui())
        return;
    BRect b = Bounds();
    // Only the part asked for: what lies outside keeps its pixels.
    BRect part = updateRect & b;
    if (!part.IsValid())
        return;
    const bool columns = s->Columns();
    if (columns)
        s->EnsureStops();
    int32 rowCount = s->RowCount();
    float lh = s->lineHeight;
    const float rowsTop = s->RowsTop();
    // The rows that touch the part to be drawn: with rowsTop 20 and rows 15 high, a part from 50
    // to 110 needs rows 2 to 6. A part above the first row gives a negative number, which becomes
    // 0.
    int32 first = std::max(int32(0), int32(std::floor((part.top - rowsTop) / lh)));
    int32 last = std::min(rowCount - 1, int32(std::floor((part.bottom - rowsTop) / lh)));

    bool focus = IsFocus();
    QPalette palette = QGuiApplication::palette();
    QPalette::ColorGroup group = focus ? QPalette::Active : QPalette::Inactive;
    // The text keeps its active colour without the focus; only the highlight changes with it.
    QColor ink = palette.color(QPalette::Active, QPalette::Text);
    QColor highlight = palette.color(group, QPalette::Highlight);
    QColor highlightInk = palette.color(group, QPalette::HighlightedText);
    QColor rule(205, 205, 205);
    int32 selStart = s->SelStart(), selEnd = s->SelEnd();
    bool caret = focus && s->editable && selStart == selEnd;
    float right = std::max(b.right + 1, s->TextRect().right + 1);

    QPainter painter(&p->image);
    // The clip is set before the translation because ToImage gives image coordinates. After it,
    // everything is drawn in the view's own coordinates, with the scroll position taken off.
    painter.setClipRect(p->ToImage(part));
    painter.translate(-bqt::Round(b.left), -bqt::Round(b.top));
    painter.setPen(ink);
    const float x0 = s->TextLeft();
    const std::vector<float>& stops = s->stops;

    // The selected part of [from, to] between xa and xb, its units marked.
    auto select = [&](const Shown& shown, int32 start, int32 end, float left, float xb, float top,
                      QList<QTextLayout::FormatRange>* marks, auto&& xOf) {
        // selStart equal to end is let through, so that a selection beginning at the line feed
        // still shows. For a row from 10 to 20 and a selection from 15 to 40, the fill runs from
        // byte 15 to xb and the units of bytes 15 to 20 get the highlight's ink.
        if (selStart == selEnd || selEnd <= start || selStart > end)
            return;
        int32 from = std::max(selStart, start);
        int32 to = std::min(selEnd, end);
        float xa = left + xOf(from);
        // A selection that goes on past the end fills to the edge.
        float xe = selEnd > end ? xb : left + xOf(to);
        if (xe > xa)
            painter.fillRect(QRectF(xa, top, xe - xa, lh), highlight);
        // The marks count UTF-16 units within the shown piece, so the offsets are made relative to
        // its start before they are converted.
        if (to > from) {
            QTextLayout::FormatRange range;
            range.start = UnitOf(shown, from - start);
            range.length = UnitOf(shown, to - start) - range.start;
            range.format.setForeground(highlightInk);
            marks->append(range);
        }
    };
    auto drawLayout = [&](QTextLayout* layout, float x, float top,
                          const QList<QTextLayout::FormatRange>& marks) {
        if (layout == nullptr || layout->lineCount() == 0)
            return;
        // The row is placed by a whole-pixel baseline from the view's font. A line containing
        // characters from another font may have a different ascent; taking off its own keeps the
        // baselines level.
        float baseline = std::round(top + s->ascent);
        QTextLine line = layout->lineAt(0);
        layout->draw(&painter, QPointF(x, baseline - float(line.ascent())), marks);
    };

    for (int32 row = first; row <= last; row++) {
        RowLayout& layout = s->LayoutOf(row);
        float top = rowsTop + float(row) * lh;
        if (!columns) {
            QList<QTextLayout::FormatRange> marks;
            select(layout.shown, layout.start, layout.end, x0, right, top, &marks,
                   [&](int32 offset) { return s->XOf(layout, offset); });
            drawLayout(layout.layout.get(), x0, top, marks);
        } else {
            const BTextLines* source = s->text.Source();
            // Columns rule out word wrap, so a row number is also a line number here and can be
            // passed to the source.
            if (source != nullptr && row + 1 < rowCount && source->IsLineMarked(row)) {
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setBrush(QColor(196, 64, 32));
                painter.setPen(Qt::NoPen);
                float d = std::min(7.0f, lh - 4);
                painter.drawEllipse(
                    QRectF(s->marginLeft + (s->Gutter() - d) / 2, top + (lh - d) / 2, d, d));
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setBrush(Qt::NoBrush);
                painter.setPen(ink);
            }
            for (size_t k = 0; k < layout.cells.size(); k++) {
                CellLayout& cell = layout.cells[k];
                // Cells beyond the known columns start at the last stop, as in XOf.
                float left = x0 + (k < stops.size() ? stops[k] : stops.back());
                float cellRight = k + 1 < stops.size() ? x0 + stops[k + 1] : right;
                // The last cell of a line reaches to the view's edge, so in a short line it may
                // run over the columns that line lacks.
                if (k + 1 == layout.cells.size())
                    cellRight = std::max(cellRight, right);
                QList<QTextLayout::FormatRange> marks;
                // A selection over the column byte fills the cell to its edge.
                select(cell.shown, cell.start, cell.end, x0, cellRight - 1, top, &marks,
                       [&](int32 offset) { return s->XOf(layout, offset); });
                float room = cellRight - left - 2 * kCellPad;
                // In a column from 100 to 200 the room is 92: text 92.4 wide is drawn whole, text
                // 93 wide is cut. The last column is not cut.
                bool cut = k + 1 < stops.size() && cell.width > room + 0.5f;
                // A cell too long for its column ends in an ellipsis, its
                // text cut before it.
                QString dots(QChar(0x2026));
                float dotsWidth = 0;
                if (cut) {
                    QFontMetricsF metrics(s->font, bqt::MeasureDevice());
                    dotsWidth = float(metrics.horizontalAdvance(dots)) + 1;
                }
                float xe = cellRight - 1 - dotsWidth - (cut ? 1 : 0);
                float clip = xe;
                if (cut && cell.layout != nullptr && cell.layout->lineCount() > 0) {
                    // Whole characters only, or a cut "n" reads as an "r".
                    QTextLine line = cell.layout->lineAt(0);
                    // Finds the character that the limit falls into, then takes its left edge as
                    // the clip, so that this character is left out whole. The dots start one pixel
                    // further on.
                    int unit = line.xToCursor(xe - left - kCellPad, QTextLine::CursorOnCharacter);
                    clip = std::min(xe, left + kCellPad + float(line.cursorToX(unit)));
                    xe = clip + 1;
                }
                painter.save();
                // Narrows the clip already set for the part being drawn; save and restore bring
                // that one back for the next cell.
                painter.setClipRect(QRectF(left, top, std::max(0.0f, clip - left), lh),
                                    Qt::IntersectClip);
                drawLayout(cell.layout.get(), left + kCellPad, top, marks);
                painter.restore();
                if (cut) {
                    // The dots stand for text of the cell, so they take the highlight's ink as
                    // soon as any of it is selected.
                    bool selected =
                        selStart != selEnd && selStart < cell.end && selEnd > cell.start;
                    painter.setFont(s->font);
                    painter.setPen(selected ? highlightInk : ink);
                    painter.drawText(QPointF(xe, std::round(top + s->ascent)), dots);
                    painter.setPen(ink);
                }
            }
        }
        // At a soft break the same offset ends one row and starts the next. RowAt decides for the
        // lower one, so the caret is drawn once.
        if (caret && s->caret >= layout.start && s->caret <= layout.end &&
            s->RowAt(s->caret) == row) {
            float x = std::floor(x0 + s->XOf(layout, s->caret));
            painter.fillRect(QRectF(x, top, 1, lh), ink);
        }
    }
    if (!columns || s->text.Length() == 0)
        return;
    // Thin rules between the columns, and the header row on top of all.
    float bottom = std::max(part.bottom + 1, rowsTop + float(rowCount) * lh);
    // Each rule takes the last pixel of the column before the stop, so none is drawn left of the
    // first column.
    for (size_t k = 1; k < stops.size(); k++) {
        float x = x0 + stops[k] - 1;
        painter.fillRect(QRectF(x, b.top, 1, bottom - b.top), rule);
    }
    float hh = s->HeaderHeight();
    // Placed by b.top, so it stays still while the rows scroll under it. It is painted after them
    // for that reason. The titles use x0 and move sideways with their columns.
    QRectF header(b.left, b.top + s->marginTop, right - b.left, hh);
    painter.fillRect(header, QColor(232, 232, 232));
    painter.fillRect(QRectF(b.left, b.top + s->marginTop + hh - 1, right - b.left, 1),
                     rule.darker(120));
    painter.setFont(s->font);
    for (size_t k = 0; k < s->titles.size() && k + 1 < stops.size(); k++) {
        float left = x0 + stops[k];
        float width = stops[k + 1] - stops[k];
        QRectF cell(left + kCellPad, b.top + s->marginTop, width - 2 * kCellPad - 1, hh);
        QFontMetricsF metrics(s->font, bqt::MeasureDevice());
        QString title =
            metrics.elidedText(bqt::FromBytes(s->titles[k].c_str()), Qt::ElideRight, cell.width());
        painter.setPen(ink);
        painter.drawText(QPointF(cell.left(), std::round(b.top + s->marginTop + 2 + s->ascent)),
                         title);
        painter.fillRect(QRectF(left + width - 1, b.top + s->marginTop, 1, hh), rule.darker(120));
    }
}

void BTextView::MouseDown(BPoint where)
{
    TextViewState* s = fState;
    if (!s->selectable)
        return;
    if (!IsFocus())
        MakeFocus(true);
    int32 clicks = 1;
    // Without a message to ask, a single primary click is assumed.
    int32 buttons = B_PRIMARY_MOUSE_BUTTON;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
        Window()->CurrentMessage()->FindInt32("buttons", &buttons);
    }
    if ((buttons & B_SECONDARY_MOUSE_BUTTON) && s->Columns()) {
        // The copies a table offers: its bytes, or tab-separated text.
        BPopUpMenu menu("TextViewMenu", false, false);
        BMenuItem* copy = new BMenuItem("Copy", nullptr);
        BMenuItem* tabbed = new BMenuItem("Copy as Tab-Separated Text", nullptr);
        // The plain copy needs a selection. The tab-separated one takes the whole text when
        // nothing is selected, so it stays enabled.
        copy->SetEnabled(s->SelStart() != s->SelEnd());
        menu.AddItem(copy);
        menu.AddItem(tabbed);
        BMenuItem* chosen = menu.Go(ConvertToScreen(where));
        // The items are told apart by pointer while the menu still exists; dismissing it matches
        // neither.
        if (chosen == copy)
            Copy();
        else if (chosen == tabbed)
            CopyAsTabbed();
        return;
    }
    int32 offset = OffsetAt(where);
    s->mergeOpen = false;
    s->goalX = -1;
    s->tracking = true;
    s->trackWords = clicks >= 2;
    if (clicks >= 2) {
        // Away from any word both ends fall together, and a single character is selected instead.
        // These bounds are kept for the drag, which then goes on word by word.
        int32 start = s->WordStart(offset), end = s->WordEnd(offset);
        if (start == end && offset < TextLength())
            end = offset + s->text.CharLength(offset);
        s->trackStart = start;
        s->trackEnd = end;
        s->SetSelection(start, end);
        return;
    }
    // Shift keeps the end that stays and moves the other to the click.
    if (s->Modifiers() & B_SHIFT_KEY)
        s->SetSelection(s->anchor, offset);
    else
        s->SetSelection(offset, offset);
}

void TextViewState::TrackTo(BPoint where)
{
    int32 offset = view->OffsetAt(where);
    if (trackWords) {
        // The word the drag began on stays selected whichever way it goes. If it spans 10 to 15, a
        // drag into a word from 2 to 6 selects from 15 back to 2, and one into a word from 18 to
        // 23 selects from 10 to 23.
        if (offset < trackStart)
            SetSelection(trackEnd, WordStart(offset));
        else
            SetSelection(trackStart, std::max(trackEnd, WordEnd(offset)));
    } else {
        SetSelection(anchor, offset);
    }
    EnsureVisible(caret);
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage*)
{
    TextViewState* s = fState;
    if (!s->tracking)
        return;
    BRect b = Bounds();
    // Stored relative to the bounds, so that each tick can work out what lies under a still
    // pointer after the text has moved.
    s->trackPoint = BPoint(where.x - b.left, where.y - b.top);
    s->TrackTo(where);
    bool outside = where.y < b.top || where.y > b.bottom;
    // A tick every 50000 microseconds, twenty a second. The test for null keeps further moves
    // outside from starting another runner, and coming back inside stops it.
    if (outside && s->autoScroll == nullptr && Window() != nullptr) {
        BMessage tick(kAutoScroll);
        s->autoScroll = std::make_unique<BMessageRunner>(BMessenger(this), tick, 50000);
    } else if (!outside) {
        s->autoScroll.reset();
    }
}

void BTextView::MouseUp(BPoint where)
{
    // The last position is treated as a move, which may start the scrolling if it lies outside.
    // That is why the runner is dropped after this and not before.
    if (fState->tracking)
        MouseMoved(where, B_INSIDE_VIEW, nullptr);
    fState->tracking = false;
    fState->autoScroll.reset();
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
    // Works in stages: caret keys, then command letters, then deletion, then typed text. What fits
    // none of them goes to the base class. The modifiers and the raw character come from the
    // message the window is handling.
    TextViewState* s = fState;
    if (bytes == nullptr || numBytes <= 0)
        return;
    uint32 modifiers = s->Modifiers();
    bool shift = modifiers & B_SHIFT_KEY;
    bool command = modifiers & B_COMMAND_KEY;
    int32 raw = 0;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("raw_char", &raw);
    int32 length = TextLength();
    // Command letters come with control bytes that look like special keys
    // (Ctrl+A is 0x01, B_HOME): the letter decides.
    bool letter = (raw >= 'a' && raw <= 'z') || (raw >= 'A' && raw <= 'Z');

    if (numBytes == 1 && !(command && letter)) {
        s->EnsureRows();
        int32 caret = s->caret;
        int32 selStart = s->SelStart(), selEnd = s->SelEnd();
        bool collapse = !shift && selStart != selEnd;
        BRect b = Bounds();
        // One line less than fits, so that a line of the old page stays in sight: 300 high with
        // lines of 15 gives 20 - 1 = 19.
        int32 page = std::max(int32(1), int32((b.Height() + 1) / s->lineHeight) - 1);
        auto vertical = [&](int32 rows) {
            // The first vertical move notes the caret's x and later ones aim for it again. Up from
            // the first row goes to the start of the text, down from the last one to its end.
            int32 row = s->RowAt(caret);
            if (s->goalX < 0)
                s->goalX = s->XOf(s->LayoutOf(row), caret);
            float goal = s->goalX;
            int32 target = std::clamp(row + rows, int32(0), s->RowCount() - 1);
            int32 offset = target == row && rows < 0   ? 0
                           : target == row && rows > 0 ? length
                                                       : s->OffsetAtX(s->LayoutOf(target), goal);
            s->mergeOpen = false;
            s->SetSelection(shift ? s->anchor : offset, offset);
            s->goalX = goal;
            s->EnsureVisible(offset);
        };
        switch (uint8(bytes[0])) {
        case B_LEFT_ARROW: {
            // With a selection and no Shift, the arrow only drops the selection and goes to its
            // near end.
            int32 to = collapse ? selStart : s->text.PreviousChar(caret);
            if (command && !collapse) {
                // Over the blanks before the word, then the word.
                int32 at = caret;
                while (at > 0 && !IsWordByte(uint8(s->text.ByteAt(at - 1))))
                    at--;
                to = s->WordStart(at);
            }
            s->goalX = -1;
            s->MoveCaret(to, shift);
            return;
        }
        case B_RIGHT_ARROW: {
            int32 to = collapse ? selEnd : caret + s->text.CharLength(caret);
            if (command && !collapse) {
                // The mirror image of the left arrow: over what is no word first, then to the end
                // of the word.
                int32 at = caret;
                while (at < length && !IsWordByte(uint8(s->text.ByteAt(at))))
                    at++;
                to = s->WordEnd(at);
            }
            s->goalX = -1;
            s->MoveCaret(to, shift);
            return;
        }
        case B_UP_ARROW:
            vertical(-1);
            return;
        case B_DOWN_ARROW:
            vertical(1);
            return;
        case B_PAGE_UP:
            // The view moves a page before the caret does, so the caret keeps about its place on
            // the screen instead of ending at the edge.
            ScrollTo(BPoint(b.left, std::max(0.0f, b.top - float(page) * s->lineHeight)));
            vertical(-page);
            return;
        case B_PAGE_DOWN:
            ScrollTo(BPoint(b.left, b.top + float(page) * s->lineHeight));
            vertical(page);
            return;
        case B_HOME:
            s->goalX = -1;
            // Home and End work on the shown row, which with word wrap may be only part of a line.
            // With the command key they go to the ends of the text.
            s->MoveCaret(command ? 0 : s->RowStart(s->RowAt(caret)), shift);
            return;
        case B_END:
            s->goalX = -1;
            s->MoveCaret(command ? length : s->RowEnd(s->RowAt(caret)), shift);
            return;
        default:
            break;
        }
    }

    if (command && letter) {
        switch (raw) {
        case 'a':
        case 'A':
            SelectAll();
            return;
        case 'c':
        case 'C':
            Copy();
            return;
        case 'x':
        case 'X':
            Cut();
            return;
        case 'v':
        case 'V':
            Paste();
            return;
        case 'z':
        case 'Z':
            if (shift)
                Redo();
            else
                Undo();
            return;
        case 'y':
        case 'Y':
            Redo();
            return;
        default:
            break;
        }
    }
    // Command keys not handled above are left to the base class, so they are not typed into the
    // text.
    if (command) {
        BView::KeyDown(bytes, numBytes);
        return;
    }

    uint8 first = uint8(bytes[0]);
    if (numBytes == 1 && (first == B_BACKSPACE || first == B_DELETE)) {
        if (!s->editable)
            return;
        int32 from = s->SelStart(), to = s->SelEnd();
        int kind = kEditOther;
        // Without a selection one whole character goes, however many bytes it has, and repeated
        // keys may merge into one undo step. Removing a selection is a step of its own.
        if (from == to) {
            if (first == B_BACKSPACE) {
                from = s->text.PreviousChar(from);
                kind = kEditBackspace;
            } else {
                to = from + s->text.CharLength(from);
                kind = kEditDelete;
            }
        }
        // At the start of the text for Backspace, or its end for Delete, there is nothing to
        // remove.
        if (from != to) {
            s->UserReplace(from, to, nullptr, 0, kind);
            s->EnsureVisible(s->caret);
        }
        return;
    }
    // Bytes below 0x20 are typed only if they are Enter or Tab. What an input method or a key
    // sends as several bytes goes in as a whole.
    bool typed = first >= 0x20 || first == B_ENTER || first == B_TAB;
    if (numBytes == 1 && first == B_ESCAPE)
        typed = false;
    if (!typed || !s->editable) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // Typing over a selection replaces it. Enter closes the running undo step, so each line can be
    // undone by itself.
    s->UserReplace(s->SelStart(), s->SelEnd(), bytes, numBytes,
                   first == B_ENTER ? kEditOther : kEditTyping);
    s->EnsureVisible(s->caret);
}

void BTextView::MessageReceived(BMessage* message)
{
    if (message == nullptr)
        return;
    switch (message->what) {
    case kAutoScroll: {
        TextViewState* s = fState;
        // A tick may already be on its way when the button comes up.
        if (!s->tracking) {
            s->autoScroll.reset();
            return;
        }
        // A line further each time, towards the pointer.
        BRect b = Bounds();
        float max = std::max(0.0f, std::ceil(s->ContentHeight() - (b.Height() + 1)));
        float dy = s->trackPoint.y < 0 ? -s->lineHeight : s->lineHeight;
        ScrollTo(BPoint(b.left, std::clamp(b.top + dy, 0.0f, max)));
        // Read again after scrolling: the pointer's place is relative to the bounds, which have
        // just moved.
        b = Bounds();
        s->TrackTo(BPoint(b.left + s->trackPoint.x, b.top + s->trackPoint.y));
        return;
    }
    case B_MOUSE_WHEEL_CHANGED: {
        float dy = 0;
        message->FindFloat("be:wheel_delta_y", &dy);
        BRect b = Bounds();
        float max = std::max(0.0f, std::ceil(fState->ContentHeight() - (b.Height() + 1)));
        // Three lines for each unit of the wheel: a delta of 1 with lines of 15 scrolls by 45,
        // held within the range.
        float y = std::clamp(b.top + dy * 3 * fState->lineHeight, 0.0f, max);
        ScrollTo(BPoint(b.left, y));
        return;
    }
    case B_CUT:
        Cut();
        return;
    case B_COPY:
        Copy();
        return;
    case B_SELECT_ALL:
        SelectAll();
        return;
    case B_UNDO:
        Undo();
        return;
    case B_PASTE: {
        // A colour or files dropped as B_PASTE are drops, not a paste.
        const void* data;
        ssize_t size;
        entry_ref ref;
        if (message->FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size) != B_OK &&
            message->FindRef("refs", &ref) != B_OK) {
            Paste();
            return;
        }
        break;
    }
    default:
        break;
    }
    BView::MessageReceived(message);
}

void BTextView::FrameResized(float, float)
{
    // Row breaks depend on the width, but only with word wrap. The stops are dropped in any case,
    // as a column's limit is a third of the text area.
    if (fState->wrap)
        fState->rowsValid = false;
    fState->layouts.clear();
    fState->stopsValid = false;
    fState->Changed();
}

void BTextView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    fState->Changed();
}

void BTextView::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    // Cleared before Remeasure, which then picks up the new font through EnsureMetrics. Done the
    // other way round, the columns would be measured with the old one.
    fState->metricsValid = false;
    fState->rowsValid = false;
    fState->layouts.clear();
    if (fState->Columns())
        fState->Remeasure();
    fState->Changed();
}

void BTextView::SetViewColor(rgb_color color)
{
    BView::SetViewColor(color);
    if (fState != nullptr)
        fState->Changed();
}

void BTextView::ScrollTo(BPoint where)
{
    where.x = std::max(0.0f, where.x);
    where.y = std::max(0.0f, where.y);
    BView::ScrollTo(where);
    if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
        // The range first: it may not have followed the text yet this turn.
        float min = 0, max = 0;
        bar->GetRange(&min, &max);
        if (where.y > max)
            fState->UpdateScrollBar();
        bar->SetValue(where.y);
    }
    if (BScrollBar* bar = ScrollBar(B_HORIZONTAL))
        bar->SetValue(where.x);
}

void BTextView::SetText(const char* text)
{
    SetText(text, text ? int32(strlen(text)) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
    TextViewState* s = fState;
    // No text or a negative length sets an empty text.
    if (text == nullptr || length < 0)
        length = 0;
    // Without the memory for the new text the old one stays whole.
    if (!s->text.Replace(0, s->text.Length(), text, length))
        return;
    s->NewText();
}

const char* BTextView::Text() const
{
    return fState->text.Data();
}

bool BTextView::SetLines(const BTextLines* source, int32 count)
{
    TextViewState* s = fState;
    bool done = s->text.SetLines(source, count);
    // Runs whether or not the lines were taken, so that no cached layout or width outlives the
    // call.
    s->NewText();
    return done;
}

bool BTextView::ShowsLinesInPlace() const
{
    return fState->text.Source() != nullptr;
}

bool BTextView::TakeOwnText()
{
    if (fState->text.Source() == nullptr)
        return true;
    // If the text cannot be copied into the buffer, the view goes on showing the source's lines.
    // Text that is already the view's own counts as success.
    if (!fState->text.Own())
        return false;
    fState->layouts.clear();
    fState->Changed();
    return true;
}

const char* BTextView::LineText(int32 offset, int32* length, int32* start) const
{
    const TextBuffer& text = fState->text;
    // A line of the text, not a shown row, even with word wrap. The offset is brought into range
    // first, and the length leaves out the line feed.
    int32 line = text.LineAt(std::clamp(offset, int32(0), text.Length()));
    if (length != nullptr)
        *length = text.LineEnd(line) - text.LineStart(line);
    if (start != nullptr)
        *start = text.LineStart(line);
    return text.LineData(line);
}

void BTextView::SetColumns(char endByte, const std::vector<std::string>& titles)
{
    TextViewState* s = fState;
    if (s->columnByte == endByte && s->titles == titles)
        return;
    s->columnByte = endByte;
    s->titles = titles;
    s->Remeasure();
    // The title row changes the height of the content, so the scroll bar is made to take its range
    // again.
    s->barMax = -1;
    s->Changed();
}

std::vector<float> BTextView::ColumnStops() const
{
    TextViewState* s = fState;
    if (!s->Columns())
        return {};
    // The stops may be out of date after an edit or a resize. The result is a copy in the view's
    // coordinates, with one entry more than there are columns.
    s->EnsureStops();
    std::vector<float> stops = s->stops;
    for (float& x : stops)
        x += s->TextLeft();
    return stops;
}

std::string BTextView::SelectionAsTabbed() const
{
    TextViewState* s = fState;
    int32 from = s->SelStart(), to = s->SelEnd();
    // No selection means the whole text.
    if (from == to) {
        from = 0;
        to = s->text.Length();
    }
    std::string bytes;
    s->text.CopyOut(from, to, &bytes);
    const char end = s->columnByte != 0 ? s->columnByte : '\x02';
    // A tab inside a cell would make a column of its own.
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++) {
        char c = bytes[i];
        if (c == end) {
            // A column byte that ends a line, or the text, gives no tab, so no empty column
            // appears there: with ";" as the column byte, "a;b;\n" becomes "a", a tab, "b" and the
            // line feed.
            if (i + 1 < bytes.size() && bytes[i + 1] != '\n')
                out += '\t';
        } else {
            out += c == '\t' ? ' ' : c;
        }
    }
    // The last line gets its line feed if it has none; an empty result stays empty, and
    // CopyAsTabbed then leaves the clipboard alone.
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

void BTextView::CopyAsTabbed()
{
    if (!bqt::EnsureGui())
        return;
    std::string bytes = SelectionAsTabbed();
    if (bytes.empty())
        return;
    auto* data = new QMimeData();
    data->setData("text/tab-separated-values", QByteArray(bytes.data(), qsizetype(bytes.size())));
    data->setText(bqt::FromBytes(bytes.data(), int32(bytes.size())));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

int32 BTextView::TextLength() const
{
    return fState->text.Length();
}

void BTextView::Insert(const char* text)
{
    Insert(text, text ? int32(strlen(text)) : 0);
}

void BTextView::Insert(const char* text, int32 length)
{
    TextViewState* s = fState;
    if (text == nullptr || length <= 0)
        return;
    // Skipped when there is no history, which keeps long runs of inserts cheap.
    if (!s->undo.empty() || !s->redo.empty())
        s->ProgramEdit();
    int32 from = s->SelStart(), to = s->SelEnd();
    // The text takes the place of the selection, and the caret ends behind it.
    if (s->Replace(from, to, text, length))
        s->anchor = s->caret = from + length;
}

void BTextView::Insert(int32 offset, const char* text, int32 length)
{
    if (text == nullptr || length <= 0)
        return;
    // Unlike the version without an offset, this leaves the selection on its text. A caret exactly
    // at the offset moves behind the insertion.
    fState->ProgramEdit();
    fState->Replace(offset, offset, text, length);
}

void BTextView::Delete()
{
    Delete(fState->SelStart(), fState->SelEnd());
}

void BTextView::Delete(int32 startOffset, int32 endOffset)
{
    TextViewState* s = fState;
    if (startOffset >= endOffset)
        return;
    s->ProgramEdit();
    // Goes round Replace to give the memory for text and rows back, and to let the columns narrow
    // again, which an ordinary edit does not do.
    if (startOffset <= 0 && endOffset >= s->text.Length()) {
        // All of it: nothing is kept.
        s->text.Clear();
        s->rows.Free();
        s->rowsValid = false;
        s->Remeasure();
        s->anchor = s->caret = 0;
        s->Changed();
        return;
    }
    s->Replace(startOffset, endOffset, nullptr, 0);
}

void BTextView::Clear()
{
    Delete();
}

void BTextView::SelectAll()
{
    // Goes through SetSelection and not MoveCaret, so the view stays where it is.
    fState->mergeOpen = false;
    fState->SetSelection(0, TextLength());
}

void BTextView::Select(int32 startOffset, int32 endOffset)
{
    int32 size = TextLength();
    int32 start = std::clamp(startOffset, int32(0), size);
    // An end before the start gives an empty selection at the start: 8 and 3 put the caret at 8,
    // given a text that long.
    int32 end = std::clamp(std::max(startOffset, endOffset), start, size);
    fState->mergeOpen = false;
    fState->goalX = -1;
    fState->SetSelection(start, end);
}

void BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
    if (startOffset)
        *startOffset = fState->SelStart();
    if (endOffset)
        *endOffset = fState->SelEnd();
}

void BTextView::ScrollToOffset(int32 offset)
{
    fState->EnsureVisible(std::clamp(offset, int32(0), TextLength()));
}

void BTextView::ScrollToSelection()
{
    fState->EnsureVisible(fState->caret);
}

void BTextView::Copy()
{
    TextViewState* s = fState;
    int32 from = s->SelStart(), to = s->SelEnd();
    // An empty selection leaves the clipboard as it was.
    if (from == to || !bqt::EnsureGui())
        return;
    auto* data = new QMimeData();
    std::string bytes;
    s->text.CopyOut(from, to, &bytes);
    // Two forms are offered: the exact bytes, which Paste prefers, and text for other programs.
    data->setData(kBytesType, QByteArray(bytes.data(), qsizetype(bytes.size())));
    data->setText(bqt::FromBytes(bytes.data(), int32(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

void BTextView::Cut()
{
    TextViewState* s = fState;
    if (!s->editable || s->SelStart() == s->SelEnd())
        return;
    // Has to come first, since it reads the selection that the next call removes. The removal is
    // one undo step of its own.
    Copy();
    s->UserReplace(s->SelStart(), s->SelEnd(), nullptr, 0, kEditOther);
    s->EnsureVisible(s->caret);
}

void BTextView::Paste()
{
    TextViewState* s = fState;
    if (!s->editable || !bqt::EnsureGui())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr)
        return;
    std::string bytes;
    // The exact bytes win over the text form, so pasting inside the program does not depend on a
    // conversion to Unicode and back. Either way the paste replaces the selection and is undone as
    // one step.
    if (data->hasFormat(kBytesType)) {
        QByteArray raw = data->data(kBytesType);
        bytes.assign(raw.constData(), size_t(raw.size()));
    } else if (data->hasText()) {
        bytes = bqt::ToBytes(data->text());
    } else {
        return;
    }
    s->UserReplace(s->SelStart(), s->SelEnd(), bytes.data(), int32(bytes.size()), kEditOther);
    s->EnsureVisible(s->caret);
}

void BTextView::Undo()
{
    fState->UndoStepBack(false);
}

void BTextView::Redo()
{
    fState->UndoStepBack(true);
}

bool BTextView::CanUndo() const
{
    return !fState->undo.empty();
}

bool BTextView::CanRedo() const
{
    return !fState->redo.empty();
}

int32 BTextView::CountLines() const
{
    // Counts shown rows, so with word wrap this can be more than the lines of the text. The other
    // functions that take or give a line number count the same way.
    return fState->RowCount();
}

int32 BTextView::CurrentLine() const
{
    return fState->RowAt(fState->SelStart());
}

void BTextView::GoToLine(int32 line)
{
    // Lines count from 0; one past the last leads to the end of the text.
    int32 offset = OffsetAt(line);
    Select(offset, offset);
    ScrollToOffset(offset);
}

int32 BTextView::LineAt(int32 offset) const
{
    return fState->RowAt(std::clamp(offset, int32(0), TextLength()));
}

int32 BTextView::LineAt(BPoint point) const
{
    TextViewState* s = fState;
    s->EnsureRows();
    // Points above the first row or below the last give the nearest one, unlike OffsetAt, which
    // answers with the end of the text for a point below.
    int32 row = int32(std::floor((point.y - s->RowsTop()) / s->lineHeight));
    return std::clamp(row, int32(0), s->RowCount() - 1);
}

int32 BTextView::OffsetAt(int32 line) const
{
    TextViewState* s = fState;
    if (line >= s->RowCount())
        return TextLength();
    return s->RowStart(std::max(int32(0), line));
}

int32 BTextView::OffsetAt(BPoint point) const
{
    TextViewState* s = fState;
    s->EnsureRows();
    // A point in the top margin or on the titles of an unscrolled view counts as the first row.
    // Only one that is also above the visible part gives the start of the text.
    if (point.y < s->RowsTop() && point.y < Bounds().top)
        return 0;
    int32 row = int32(std::floor((point.y - s->RowsTop()) / s->lineHeight));
    if (row >= s->RowCount())
        return TextLength();
    row = std::max(int32(0), row);
    return s->OffsetAtX(s->LayoutOf(row), point.x - s->TextLeft());
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
    TextViewState* s = fState;
    s->EnsureRows();
    offset = std::clamp(offset, int32(0), TextLength());
    // At a soft break this is the lower row, so the point matches where Draw puts the caret. The
    // result counts from the top of the text and not from the visible part.
    int32 row = s->RowAt(offset);
    if (height != nullptr)
        *height = s->lineHeight;
    return BPoint(s->TextLeft() + s->XOf(s->LayoutOf(row), offset),
                  s->RowsTop() + float(row) * s->lineHeight);
}

float BTextView::LineHeight(int32) const
{
    fState->EnsureMetrics();
    return fState->lineHeight;
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
    TextViewState* s = fState;
    int32 count = s->RowCount();
    startLine = std::clamp(startLine, int32(0), count - 1);
    endLine = std::clamp(endLine, startLine, count - 1);
    // Both lines count: 2 to 4 with rows 15 high make 45.
    return float(endLine - startLine + 1) * s->lineHeight;
}

void BTextView::MakeEditable(bool editable)
{
    if (fState->editable == editable)
        return;
    fState->editable = editable;
    fState->Changed();
}

bool BTextView::IsEditable() const
{
    return fState->editable;
}

void BTextView::MakeSelectable(bool selectable)
{
    fState->selectable = selectable;
    // An existing selection collapses to the caret. From then on MouseDown returns at once.
    if (!selectable)
        fState->SetSelection(fState->caret, fState->caret);
}

bool BTextView::IsSelectable() const
{
    return fState->selectable;
}

void BTextView::SetWordWrap(bool wrap)
{
    if (fState->wrap == wrap)
        return;
    fState->wrap = wrap;
    // Without word wrap the lines of the text serve as rows, so the list is given up; with it, the
    // list is built when next needed.
    fState->rowsValid = false;
    fState->rows.Free();
    fState->layouts.clear();
    fState->Changed();
}

bool BTextView::DoesWordWrap() const
{
    return fState->wrap;
}

void BTextView::SetStylable(bool) {}

void BTextView::SetTextRect(BRect rect)
{
    TextViewState* s = fState;
    // Kept as margins and not as a rectangle, so that the text area follows later changes of the
    // view's size. In a frame 300 wide, a rectangle from 5 to 290 gives margins of 5 and 10; one
    // reaching beyond the frame gives 0.
    BRect f = Frame();
    s->marginLeft = std::max(0.0f, rect.left);
    s->marginTop = std::max(0.0f, rect.top);
    s->marginRight = std::max(0.0f, f.Width() - rect.right);
    s->marginBottom = std::max(0.0f, f.Height() - rect.bottom);
    s->rowsValid = false;
    s->layouts.clear();
    s->Changed();
}

BRect BTextView::TextRect() const
{
    return fState->TextRect();
}

void BTextView::SetAlignment(alignment) {}
