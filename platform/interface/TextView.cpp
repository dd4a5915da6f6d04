#include "platform/interface/TextView.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cstring>

#include "platform/interface/ScrollBar.h"
#include "platform/interface/private/ViewPrivate.h"

namespace {
// Text drops are the editor's; files and colours go to the view tree.
class Editor : public QPlainTextEdit
{
  public:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        if (bqt::CanDrop(source))
            return false;
        return QPlainTextEdit::canInsertFromMimeData(source);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (bqt::CanDrop(event->mimeData())) {
            event->ignore();
            return;
        }
        QPlainTextEdit::dragEnterEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (bqt::CanDrop(event->mimeData())) {
            event->ignore();
            return;
        }
        QPlainTextEdit::dragMoveEvent(event);
    }
    // Pasted text keeps its bytes.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (source != nullptr && source->hasText())
            insertPlainText(source->text());
    }
    void setViewportMarginsPublic(int l, int t, int r, int b) { setViewportMargins(l, t, r, b); }
};
} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags), fEditor(nullptr)
{
    SetViewColor(make_color(255, 255, 255));
    SetLowColor(ViewColor());
    if (bqt::HaveWidgets()) {
        auto* editor = new Editor();
        fEditor = editor;
        fEditor->setFrameShape(QFrame::NoFrame);
        fEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fEditor->setFont(bqt::ToWidgetFont(*be_plain_font));
        fEditor->setTabChangesFocus(false);
        QObject::connect(fEditor->document(), &QTextDocument::contentsChanged,
                         [this] { fCacheValid = false; });
        // The outer scroll bar follows the editor's own.
        QScrollBar* own = fEditor->verticalScrollBar();
        QObject::connect(own, &QScrollBar::rangeChanged, [this](int min, int max) {
            if (BScrollBar* bar = Private()->scrollBars[B_VERTICAL])
                bar->SetRange(float(min), float(max));
        });
        QObject::connect(own, &QScrollBar::valueChanged, [this](int value) {
            if (BScrollBar* bar = Private()->scrollBars[B_VERTICAL])
                bar->SetValue(float(value));
        });
        Private()->SetNative(fEditor);
    }
    SetTextRect(textRect);
}

BTextView::~BTextView() = default;

void BTextView::AttachedToWindow() {}

void BTextView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
}

void BTextView::SetFont(const BFont* font, uint32 mask)
{
    BView::SetFont(font, mask);
    if (fEditor != nullptr) {
        BFont current;
        GetFont(&current);
        fEditor->setFont(bqt::ToWidgetFont(current));
    }
}

void BTextView::SetViewColor(rgb_color color)
{
    BView::SetViewColor(color);
    if (fEditor != nullptr) {
        QPalette palette = fEditor->palette();
        palette.setColor(QPalette::Base,
                         bqt::ToQColor(make_color(color.red, color.green, color.blue)));
        fEditor->setPalette(palette);
    }
}

void BTextView::ScrollTo(BPoint where)
{
    // The editor scrolls itself: the vertical value is its scroll position.
    if (fEditor != nullptr)
        fEditor->verticalScrollBar()->setValue(int(where.y));
}

void BTextView::SetText(const char* text)
{
    SetText(text, text ? int32(strlen(text)) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
    std::string bytes(text ? text : "", text ? size_t(std::max(0, length)) : 0);
    if (fEditor != nullptr)
        fEditor->setPlainText(bqt::FromBytes(bytes.data(), int(bytes.size())));
    fCache = bytes;
    fCacheValid = fEditor == nullptr;
}

const char* BTextView::Text() const
{
    if (!fCacheValid && fEditor != nullptr) {
        fCache = bqt::ToBytes(fEditor->toPlainText());
        fCacheValid = true;
    }
    return fCache.c_str();
}

int32 BTextView::TextLength() const
{
    Text();
    return int32(fCache.size());
}

void BTextView::Insert(const char* text)
{
    Insert(text, text ? int32(strlen(text)) : 0);
}

void BTextView::Insert(const char* text, int32 length)
{
    if (text == nullptr || length <= 0)
        return;
    if (fEditor == nullptr) {
        fCache.append(text, size_t(length));
        return;
    }
    QTextCursor cursor = fEditor->textCursor();
    cursor.insertText(bqt::FromBytes(text, length));
    fEditor->setTextCursor(cursor);
}

void BTextView::Delete()
{
    if (fEditor != nullptr)
        fEditor->textCursor().removeSelectedText();
}

void BTextView::Clear()
{
    Delete();
}

void BTextView::SelectAll()
{
    if (fEditor != nullptr)
        fEditor->selectAll();
}

int BTextView::BytesToPosition(int32 offset) const
{
    // Walks the text until offset bytes are behind.
    QString text = fEditor->toPlainText();
    int32 bytes = 0;
    for (int i = 0; i < text.size(); i++) {
        if (bytes >= offset)
            return i;
        int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        bytes += int32(bqt::ToBytes(text.mid(i, n)).size());
        i += n - 1;
    }
    return int(text.size());
}

int32 BTextView::PositionToBytes(int position) const
{
    return int32(bqt::ToBytes(fEditor->toPlainText().left(position)).size());
}

void BTextView::Select(int32 startOffset, int32 endOffset)
{
    if (fEditor == nullptr)
        return;
    QTextCursor cursor = fEditor->textCursor();
    cursor.setPosition(BytesToPosition(std::max(0, startOffset)));
    cursor.setPosition(BytesToPosition(std::max(startOffset, endOffset)), QTextCursor::KeepAnchor);
    fEditor->setTextCursor(cursor);
}

void BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
    int32 start = 0, end = 0;
    if (fEditor != nullptr) {
        QTextCursor cursor = fEditor->textCursor();
        start = PositionToBytes(cursor.selectionStart());
        end = PositionToBytes(cursor.selectionEnd());
    }
    if (startOffset)
        *startOffset = start;
    if (endOffset)
        *endOffset = end;
}

void BTextView::ScrollToOffset(int32 offset)
{
    if (fEditor == nullptr)
        return;
    QTextCursor cursor = fEditor->textCursor();
    QTextCursor probe(fEditor->document());
    probe.setPosition(BytesToPosition(offset));
    fEditor->setTextCursor(probe);
    fEditor->ensureCursorVisible();
    fEditor->setTextCursor(cursor);
}

void BTextView::ScrollToSelection()
{
    if (fEditor != nullptr)
        fEditor->ensureCursorVisible();
}

int32 BTextView::CountLines() const
{
    if (fEditor == nullptr)
        return 0;
    // Lines as shown, wrapped lines counted.
    int32 lines = 0;
    for (QTextBlock block = fEditor->document()->begin(); block.isValid(); block = block.next())
        lines +=
            block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    return lines;
}

int32 BTextView::CurrentLine() const
{
    return fEditor ? fEditor->textCursor().blockNumber() : 0;
}

void BTextView::MakeEditable(bool editable)
{
    if (fEditor != nullptr)
        fEditor->setReadOnly(!editable);
}

bool BTextView::IsEditable() const
{
    return fEditor != nullptr && !fEditor->isReadOnly();
}

void BTextView::MakeSelectable(bool selectable)
{
    if (fEditor != nullptr)
        fEditor->setTextInteractionFlags(selectable ? Qt::TextEditorInteraction
                                                    : Qt::NoTextInteraction);
}

void BTextView::SetWordWrap(bool wrap)
{
    if (fEditor != nullptr)
        fEditor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool BTextView::DoesWordWrap() const
{
    return fEditor != nullptr && fEditor->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void BTextView::SetStylable(bool) {}

void BTextView::SetTextRect(BRect rect)
{
    fTextRect = rect;
    BRect b = Bounds();
    fMarginLeft = std::max(0.0f, rect.left - b.left);
    fMarginTop = std::max(0.0f, rect.top - b.top);
    fMarginRight = std::max(0.0f, b.right - rect.right);
    fMarginBottom = std::max(0.0f, b.bottom - rect.bottom);
    ApplyTextRect();
}

BRect BTextView::TextRect() const
{
    BRect b = Bounds();
    return BRect(b.left + fMarginLeft, b.top + fMarginTop, b.right - fMarginRight,
                 b.bottom - fMarginBottom);
}

void BTextView::ApplyTextRect()
{
    if (fEditor == nullptr)
        return;
    static_cast<Editor*>(fEditor)->setViewportMarginsPublic(int(fMarginLeft), int(fMarginTop),
                                                            int(fMarginRight), int(fMarginBottom));
}

void BTextView::SetAlignment(alignment) {}
