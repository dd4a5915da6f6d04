#include "platform/interface/TextView.h"

#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/app/MessageRunner.h"
#include "platform/app/Messenger.h"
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
const size_t kUndoBytes = size_t(256) << 20;
// Sent to the view while a drag scrolls it.
const uint32 kAutoScroll = '_TAS';

// A piece of text as Qt shows it, and for every UTF-16 unit the offset of the
// byte it comes from (one more entry for the end).
struct Shown
{
    QString text;
    std::vector<int32> units;
};

// Same marks as the layer's other text fields: control bytes as their
// control pictures, bytes that are not UTF-8 as private-use characters.
void Show(const char* bytes, int32 length, Shown* out)
{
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
            char16_t unit = c >= 0x80               ? char16_t(0xF700 + c)
                            : c < 0x20 && c != '\t' ? char16_t(0x2400 + c)
                                                    : char16_t(c);
            out->text.append(QChar(unit));
            out->units.push_back(i);
        } else {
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
    out->units.push_back(length);
}

bool IsWordByte(unsigned char c)
{
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z') || c == '_';
}

struct UndoStep
{
    int32 offset = 0;
    std::string removed;
    std::string inserted;
    int32 selStart = 0, selEnd = 0; // before the step
    int kind = 0;                   // what may merge with the next step
};

enum EditKind { kEditOther = 0, kEditTyping, kEditBackspace, kEditDelete };

// One laid-out line as shown, kept while the text does not change.
struct RowLayout
{
    int32 start = -1;
    int32 end = -1;
    Shown shown;
    std::unique_ptr<QTextLayout> layout; // measured for 72 dpi, as the view's image
};

// Keys Qt would otherwise take for itself: Tab for focus moves while the
// view is editable, and the editing shortcuts ahead of any menu's. Also
// typed text from an input method, and focus changes for the caret.
class Filter : public QObject
{
  public:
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
    int32 anchor = 0; // the end of the selection that stays
    int32 caret = 0;  // the end that moves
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
    float asciiAdvance[128] = {};

    // With word wrap, the start of every shown line; without, the lines of
    // the text are the shown lines.
    textbuffer::Array<int32_t> rows;
    bool rowsValid = false;
    float wrapWidth = 0;

    // Laid-out lines in sight, dropped at every change of the text.
    std::vector<std::unique_ptr<RowLayout>> layouts;

    // What the scroll bar was last told.
    float barMax = -1;
    float barVisible = -1;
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
    float ContentHeight();
    BRect TextRect() const;

    // Editing.
    bool Replace(int32 from, int32 to, const char* bytes, int32 length);
    void UserReplace(int32 from, int32 to, const char* bytes, int32 length, int kind);
    void ProgramEdit();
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
    metricsValid = true;
    BFont current;
    view->GetFont(&current);
    if (!bqt::EnsureGui())
        return;
    font = bqt::ToQFont(current);
    QFontMetricsF metrics(font, bqt::MeasureDevice());
    ascent = float(metrics.ascent());
    lineHeight = std::max(1.0f, std::ceil(float(metrics.ascent() + metrics.descent() +
                                                std::max(0.0, metrics.leading()))));
    for (int c = 0; c < 128; c++)
        asciiAdvance[c] = c >= 0x20 && c < 0x7f ? float(metrics.horizontalAdvance(QChar(c))) : -1;
    layouts.clear();
    rowsValid = false;
}

BRect TextViewState::TextRect() const
{
    BRect f = view->Frame();
    return BRect(marginLeft, marginTop, f.Width() - marginRight, f.Height() - marginBottom);
}

void TextViewState::WrapLine(int32 line, textbuffer::Array<int32_t>* out)
{
    int32 start = text.LineStart(line);
    int32 end = text.LineEnd(line);
    out->Push(start);
    if (end == start || !bqt::EnsureGui())
        return;
    // Plain ASCII that fits needs no layout.
    const auto* s = reinterpret_cast<const unsigned char*>(text.Data());
    float width = 0;
    bool plain = true;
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
    Show(text.Data() + start, end - start, &shown);
    QTextLayout layout(shown.text, font, bqt::MeasureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine piece = layout.createLine();
        if (!piece.isValid())
            break;
        piece.setLineWidth(std::max(1.0f, wrapWidth));
        if (piece.textStart() > 0)
            out->Push(start + shown.units[size_t(piece.textStart())]);
    }
    layout.endLayout();
}

void TextViewState::EnsureRows()
{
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
    int32 next = rows[size_t(row) + 1];
    // A line's last row ends at its line feed.
    return next > 0 && text.Data()[next - 1] == '\n' ? next - 1 : next;
}

int32 TextViewState::RowAt(int32 offset)
{
    EnsureRows();
    if (!wrap)
        return text.LineAt(offset);
    const int32_t* begin = rows.Data();
    const int32_t* end = begin + rows.Size();
    const int32_t* after = std::upper_bound(begin, end, offset);
    return after == begin ? 0 : int32(after - begin - 1);
}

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
    Show(text.Data() + start, end - start, &entry->shown);
    if (bqt::EnsureGui()) {
        entry->layout =
            std::make_unique<QTextLayout>(entry->shown.text, font, bqt::MeasureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        entry->layout->setTextOption(option);
        entry->layout->setCacheEnabled(true);
        entry->layout->beginLayout();
        QTextLine line = entry->layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(1e7);
            line.setPosition(QPointF(0, 0));
        }
        entry->layout->endLayout();
    }
    layouts.push_back(std::move(entry));
    return *layouts.back();
}

float TextViewState::XOf(RowLayout& row, int32 offset)
{
    if (row.layout == nullptr || row.layout->lineCount() == 0)
        return 0;
    int32 within = std::clamp(offset - row.start, int32(0), row.end - row.start);
    auto at = std::lower_bound(row.shown.units.begin(), row.shown.units.end(), within);
    int unit = int(at - row.shown.units.begin());
    return float(row.layout->lineAt(0).cursorToX(unit));
}

int32 TextViewState::OffsetAtX(RowLayout& row, float x)
{
    if (row.layout == nullptr || row.layout->lineCount() == 0)
        return row.start;
    int unit = row.layout->lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    unit = std::clamp(unit, 0, int(row.shown.units.size()) - 1);
    return row.start + row.shown.units[size_t(unit)];
}

float TextViewState::ContentHeight()
{
    return marginTop + float(RowCount()) * lineHeight + marginBottom;
}

// ---------------------------------------------------------------- updates

void TextViewState::Changed()
{
    BViewPrivate* p = view->Private();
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
    float max = std::max(0.0f, std::ceil(content - visible));
    BScrollBar* bar = view->ScrollBar(B_VERTICAL);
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
    float top = marginTop + float(row) * lineHeight;
    float bottom = top + lineHeight;
    float y = b.top;
    if (row == 0)
        top = 0;
    if (top < y)
        y = top;
    else if (bottom > b.bottom + 1)
        y = bottom - (b.Height() + 1);
    float x = b.left;
    if (!wrap) {
        RowLayout& layout = LayoutOf(row);
        float cx = marginLeft + XOf(layout, offset);
        float width = b.Width() + 1;
        if (cx < x + marginLeft)
            x = std::max(0.0f, cx - marginLeft - width / 4);
        else if (cx + 2 > x + width - marginRight)
            x = cx + 2 - width + marginRight + width / 4;
        if (x < width / 4 && cx < width - marginRight)
            x = 0;
    }
    y = std::max(0.0f, std::min(y, std::max(0.0f, std::ceil(ContentHeight() - (b.Height() + 1)))));
    if (x != b.left || y != b.top)
        view->ScrollTo(BPoint(x, y));
}

uint32 TextViewState::Modifiers() const
{
    int32 modifiers = 0;
    if (view->Window() != nullptr && view->Window()->CurrentMessage() != nullptr)
        view->Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
    return uint32(modifiers);
}

// ---------------------------------------------------------------- editing

bool TextViewState::Replace(int32 from, int32 to, const char* bytes, int32 length)
{
    int32 size = text.Length();
    from = std::clamp(from, int32(0), size);
    to = std::clamp(to, from, size);
    if (bytes == nullptr)
        length = 0;
    if (from == to && length <= 0)
        return true;
    // With word wrap, the rows of the lines the edit touches are laid out
    // again (many new lines: all of them, later).
    int32 firstRow = 0, endRow = 0, firstLine = 0;
    bool splice = wrap && rowsValid;
    if (splice) {
        firstLine = text.LineAt(from);
        int32 lastLine = text.LineAt(to);
        firstRow = RowAt(text.LineStart(firstLine));
        endRow = lastLine + 1 < text.CountLines() ? RowAt(text.LineStart(lastLine + 1))
                                                  : int32(rows.Size());
    }
    if (!text.Replace(from, to, bytes, length))
        return false;
    if (!layouts.empty())
        layouts.clear();
    int32 delta = length - (to - from);
    if (splice) {
        int32 lastLine = text.LineAt(from + length);
        if (lastLine - firstLine > 256) {
            rowsValid = false;
        } else {
            textbuffer::Array<int32_t> fresh;
            for (int32 line = firstLine; line <= lastLine; line++)
                WrapLine(line, &fresh);
            if (!rows.Replace(size_t(firstRow), size_t(endRow), fresh.Data(), fresh.Size())) {
                rowsValid = false;
            } else {
                for (size_t i = size_t(firstRow) + fresh.Size(); i < rows.Size(); i++)
                    rows[i] += delta;
            }
        }
    }
    // The selection follows its text.
    auto follow = [&](int32 offset) {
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

void TextViewState::ProgramEdit()
{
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
    std::string removed(text.Data() + from, size_t(to - from));
    int32 selStart = SelStart(), selEnd = SelEnd();
    if (!Replace(from, to, bytes, length))
        return; // no memory: the text stays as it was
    std::string inserted(bytes != nullptr ? bytes : "", size_t(std::max(0, length)));
    anchor = caret = from + std::max(0, length);
    goalX = -1;
    redo.clear();
    UndoStep* last = undo.empty() ? nullptr : &undo.back();
    // Typing and deleting in a row make one step.
    if (mergeOpen && last != nullptr && last->kind == kind && kind != kEditOther) {
        if (kind == kEditTyping && removed.empty() &&
            last->offset + int32(last->inserted.size()) == from &&
            inserted.find('\n') == std::string::npos) {
            last->inserted += inserted;
            return;
        }
        if (kind == kEditBackspace && inserted.empty() && last->inserted.empty() &&
            from + int32(removed.size()) == last->offset) {
            last->removed.insert(0, removed);
            last->offset = from;
            return;
        }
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
    UndoStep& step = from.back();
    mergeOpen = false;
    if (!redoing) {
        if (!Replace(step.offset, step.offset + int32(step.inserted.size()), step.removed.data(),
                     int32(step.removed.size())))
            return; // no memory: the step stays
        SetSelection(step.selStart, step.selEnd);
    } else {
        if (!Replace(step.offset, step.offset + int32(step.removed.size()), step.inserted.data(),
                     int32(step.inserted.size())))
            return;
        int32 end = step.offset + int32(step.inserted.size());
        SetSelection(end, end);
    }
    to.push_back(std::move(step));
    from.pop_back();
    EnsureVisible(caret);
}

void TextViewState::SetSelection(int32 newAnchor, int32 newCaret)
{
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
    mergeOpen = false;
    SetSelection(extend ? anchor : offset, offset);
    EnsureVisible(caret);
}

int32 TextViewState::WordStart(int32 offset)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.Data());
    while (offset > 0 && IsWordByte(s[offset - 1]))
        offset--;
    return offset;
}

int32 TextViewState::WordEnd(int32 offset)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.Data());
    int32 size = text.Length();
    while (offset < size && IsWordByte(s[offset]))
        offset++;
    return offset;
}

bool Filter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Editing keys are the text view's, not a menu's.
        auto* key = static_cast<QKeyEvent*>(event);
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
            ours = (!key->text().isEmpty() && key->key() != Qt::Key_Escape) ||
                   key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                   key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                   key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                   key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        }
        if (ours) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab || !fState->editable || fState->tabMovesFocus ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
            return false;
        // Tab types a tab here instead of moving the focus.
        BMessage message;
        if (bqt::KeyMessage(key, true, &message))
            BViewPrivate::PostInput(fView, message);
        return true;
    }
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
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
            BPoint at = fView->PointAt(fState->caret, &height);
            BRect b = fView->Bounds();
            query->setValue(Qt::ImCursorRectangle,
                            QRectF(at.x - b.left, at.y - b.top, 1, height).toRect());
        }
        query->accept();
        return true;
    }
    case QEvent::FocusIn:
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
    if (QWidget* widget = Private()->widget) {
        fState->filter = std::make_unique<Filter>(this, fState);
        widget->installEventFilter(fState->filter.get());
        widget->setAttribute(Qt::WA_InputMethodEnabled, true);
        widget->setCursor(Qt::IBeamCursor);
    }
    SetTextRect(textRect);
}

BTextView::~BTextView()
{
    if (QWidget* widget = Private()->widget)
        widget->removeEventFilter(fState->filter.get());
    delete fState;
    fState = nullptr;
}

void BTextView::AttachedToWindow()
{
    fState->barMax = -1;
    fState->invalidPending = false;
    fState->Changed();
}

void BTextView::Draw(BRect updateRect)
{
    TextViewState* s = fState;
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
    int32 rowCount = s->RowCount();
    float lh = s->lineHeight;
    int32 first = std::max(int32(0), int32(std::floor((part.top - s->marginTop) / lh)));
    int32 last = std::min(rowCount - 1, int32(std::floor((part.bottom - s->marginTop) / lh)));
    if (last < first)
        return;

    bool focus = IsFocus();
    QPalette palette = QGuiApplication::palette();
    QPalette::ColorGroup group = focus ? QPalette::Active : QPalette::Inactive;
    QColor ink = palette.color(QPalette::Active, QPalette::Text);
    QColor highlight = palette.color(group, QPalette::Highlight);
    QColor highlightInk = palette.color(group, QPalette::HighlightedText);
    int32 selStart = s->SelStart(), selEnd = s->SelEnd();
    bool caret = focus && s->editable && selStart == selEnd;
    float right = std::max(b.right + 1, s->TextRect().right + 1);

    QPainter painter(&p->image);
    painter.setClipRect(p->ToImage(part));
    painter.translate(-bqt::Round(b.left), -bqt::Round(b.top));
    painter.setPen(ink);
    for (int32 row = first; row <= last; row++) {
        RowLayout& layout = s->LayoutOf(row);
        float top = s->marginTop + float(row) * lh;
        float x0 = s->marginLeft;
        QList<QTextLayout::FormatRange> marks;
        if (selEnd > layout.start && selStart <= layout.end && selStart != selEnd) {
            int32 from = std::max(selStart, layout.start);
            int32 to = std::min(selEnd, layout.end);
            float xa = x0 + s->XOf(layout, from);
            // A selection that goes on past the line's end fills to the edge.
            float xb = selEnd > layout.end ? right : x0 + s->XOf(layout, to);
            if (xb > xa)
                painter.fillRect(QRectF(xa, top, xb - xa, lh), highlight);
            if (to > from) {
                auto unitOf = [&](int32 offset) {
                    auto at = std::lower_bound(layout.shown.units.begin(), layout.shown.units.end(),
                                               offset - layout.start);
                    return int(at - layout.shown.units.begin());
                };
                QTextLayout::FormatRange range;
                range.start = unitOf(from);
                range.length = unitOf(to) - range.start;
                range.format.setForeground(highlightInk);
                marks.append(range);
            }
        }
        if (layout.layout != nullptr && layout.layout->lineCount() > 0) {
            float baseline = std::round(top + s->ascent);
            QTextLine line = layout.layout->lineAt(0);
            layout.layout->draw(&painter, QPointF(x0, baseline - float(line.ascent())), marks);
        }
        if (caret && s->caret >= layout.start && s->caret <= layout.end &&
            s->RowAt(s->caret) == row) {
            float x = std::floor(x0 + s->XOf(layout, s->caret));
            painter.fillRect(QRectF(x, top, 1, lh), ink);
        }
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
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    int32 offset = OffsetAt(where);
    s->mergeOpen = false;
    s->goalX = -1;
    s->tracking = true;
    s->trackWords = clicks >= 2;
    if (clicks >= 2) {
        int32 start = s->WordStart(offset), end = s->WordEnd(offset);
        if (start == end && offset < TextLength())
            end = offset + s->text.CharLength(offset);
        s->trackStart = start;
        s->trackEnd = end;
        s->SetSelection(start, end);
        return;
    }
    if (s->Modifiers() & B_SHIFT_KEY)
        s->SetSelection(s->anchor, offset);
    else
        s->SetSelection(offset, offset);
}

void TextViewState::TrackTo(BPoint where)
{
    int32 offset = view->OffsetAt(where);
    if (trackWords) {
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
    s->trackPoint = BPoint(where.x - b.left, where.y - b.top);
    s->TrackTo(where);
    bool outside = where.y < b.top || where.y > b.bottom;
    if (outside && s->autoScroll == nullptr && Window() != nullptr) {
        BMessage tick(kAutoScroll);
        s->autoScroll = std::make_unique<BMessageRunner>(BMessenger(this), tick, 50000);
    } else if (!outside) {
        s->autoScroll.reset();
    }
}

void BTextView::MouseUp(BPoint where)
{
    if (fState->tracking)
        MouseMoved(where, B_INSIDE_VIEW, nullptr);
    fState->tracking = false;
    fState->autoScroll.reset();
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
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
        int32 page = std::max(int32(1), int32((b.Height() + 1) / s->lineHeight) - 1);
        auto vertical = [&](int32 rows) {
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
            int32 to = collapse ? selStart : s->text.PreviousChar(caret);
            if (command && !collapse) {
                // Over the blanks before the word, then the word.
                int32 at = caret;
                const char* t = s->text.Data();
                while (at > 0 && !IsWordByte(uint8(t[at - 1])))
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
                int32 at = caret;
                const char* t = s->text.Data();
                while (at < length && !IsWordByte(uint8(t[at])))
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
            ScrollTo(BPoint(b.left, std::max(0.0f, b.top - float(page) * s->lineHeight)));
            vertical(-page);
            return;
        case B_PAGE_DOWN:
            ScrollTo(BPoint(b.left, b.top + float(page) * s->lineHeight));
            vertical(page);
            return;
        case B_HOME:
            s->goalX = -1;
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
        if (from == to) {
            if (first == B_BACKSPACE) {
                from = s->text.PreviousChar(from);
                kind = kEditBackspace;
            } else {
                to = from + s->text.CharLength(from);
                kind = kEditDelete;
            }
        }
        if (from != to) {
            s->UserReplace(from, to, nullptr, 0, kind);
            s->EnsureVisible(s->caret);
        }
        return;
    }
    bool typed = first >= 0x20 || first == B_ENTER || first == B_TAB;
    if (numBytes == 1 && first == B_ESCAPE)
        typed = false;
    if (!typed || !s->editable) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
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
        if (!s->tracking) {
            s->autoScroll.reset();
            return;
        }
        // A line further each time, towards the pointer.
        BRect b = Bounds();
        float max = std::max(0.0f, std::ceil(s->ContentHeight() - (b.Height() + 1)));
        float dy = s->trackPoint.y < 0 ? -s->lineHeight : s->lineHeight;
        ScrollTo(BPoint(b.left, std::clamp(b.top + dy, 0.0f, max)));
        b = Bounds();
        s->TrackTo(BPoint(b.left + s->trackPoint.x, b.top + s->trackPoint.y));
        return;
    }
    case B_MOUSE_WHEEL_CHANGED: {
        float dy = 0;
        message->FindFloat("be:wheel_delta_y", &dy);
        BRect b = Bounds();
        float max = std::max(0.0f, std::ceil(fState->ContentHeight() - (b.Height() + 1)));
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
    if (fState->wrap)
        fState->rowsValid = false;
    fState->layouts.clear();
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
    fState->metricsValid = false;
    fState->rowsValid = false;
    fState->layouts.clear();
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
    if (text == nullptr || length < 0)
        length = 0;
    // Without the memory for the new text the old one stays whole.
    if (!s->text.Replace(0, s->text.Length(), text, length))
        return;
    s->ProgramEdit();
    s->rowsValid = false;
    s->layouts.clear();
    s->anchor = s->caret = 0;
    s->goalX = -1;
    s->Changed();
    if (Window() != nullptr)
        ScrollTo(BPoint(0, 0));
}

const char* BTextView::Text() const
{
    return fState->text.Data();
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
    if (!s->undo.empty() || !s->redo.empty())
        s->ProgramEdit();
    int32 from = s->SelStart(), to = s->SelEnd();
    if (s->Replace(from, to, text, length))
        s->anchor = s->caret = from + length;
}

void BTextView::Insert(int32 offset, const char* text, int32 length)
{
    if (text == nullptr || length <= 0)
        return;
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
    if (startOffset <= 0 && endOffset >= s->text.Length()) {
        // All of it: nothing is kept.
        s->text.Clear();
        s->rows.Free();
        s->rowsValid = false;
        s->layouts.clear();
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
    fState->mergeOpen = false;
    fState->SetSelection(0, TextLength());
}

void BTextView::Select(int32 startOffset, int32 endOffset)
{
    int32 size = TextLength();
    int32 start = std::clamp(startOffset, int32(0), size);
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
    if (from == to || !bqt::EnsureGui())
        return;
    auto* data = new QMimeData();
    const char* bytes = s->text.Data() + from;
    data->setData(kBytesType, QByteArray(bytes, to - from));
    data->setText(bqt::FromBytes(bytes, to - from));
    QGuiApplication::clipboard()->setMimeData(data);
}

void BTextView::Cut()
{
    TextViewState* s = fState;
    if (!s->editable || s->SelStart() == s->SelEnd())
        return;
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
    return fState->RowCount();
}

int32 BTextView::CurrentLine() const
{
    return fState->RowAt(fState->SelStart());
}

void BTextView::GoToLine(int32 line)
{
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
    int32 row = int32(std::floor((point.y - s->marginTop) / s->lineHeight));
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
    if (point.y < s->marginTop && point.y < Bounds().top)
        return 0;
    int32 row = int32(std::floor((point.y - s->marginTop) / s->lineHeight));
    if (row >= s->RowCount())
        return TextLength();
    row = std::max(int32(0), row);
    return s->OffsetAtX(s->LayoutOf(row), point.x - s->marginLeft);
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
    TextViewState* s = fState;
    s->EnsureRows();
    offset = std::clamp(offset, int32(0), TextLength());
    int32 row = s->RowAt(offset);
    if (height != nullptr)
        *height = s->lineHeight;
    return BPoint(s->marginLeft + s->XOf(s->LayoutOf(row), offset),
                  s->marginTop + float(row) * s->lineHeight);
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
