#pragma once
// A plain text editor for texts of any size (a million lines and more).
//
// Text goes in and comes out byte for byte: Text() gives back exactly what
// SetText and Insert got or the user typed, as one C string without a copy.
// The field separator 0x02 and other control bytes show as visible marks,
// bytes that are not UTF-8 as marks of their own. Offsets are byte offsets
// into Text(); lines are the lines as shown (with word wrap, each wrapped
// piece is a line), counted from 0.
//
// The program's calls (Insert, Delete, SetText...) change the text at once
// and cost what they touch; the scroll bar and the picture follow once per
// turn of the event loop, so a loop of a million inserts draws once. Only
// the lines in sight are drawn. The user's edits (typing, delete, cut,
// paste) can be undone (Ctrl+Z) and redone (Ctrl+Y, Ctrl+Shift+Z); a
// program edit forgets them, so emptying the text keeps nothing.
//
// Keys: arrows, Home/End (Ctrl: text start/end), Page Up/Down, Shift with
// any of them extends the selection; Ctrl+A, C, X, V through the system
// clipboard. Tab types a tab while the view is editable. A double click
// selects a word.
//
// Lines held elsewhere (SetLines) are shown without a copy of their bytes;
// the first edit, or Text(), takes a copy. With a column byte (SetColumns)
// each line's pieces between those bytes stand in columns under a header
// row; the bytes stay as they are.

#include <string>
#include <vector>

#include "platform/interface/View.h"

struct TextViewState;

// Lines a text view shows in place (BTextView::SetLines).
class BTextLines
{
  public:
    virtual ~BTextLines() = default;
    // The bytes of a line, without a line feed. They must stay put and
    // unchanged while the view shows them. Called from several threads at
    // once while a long table's columns are measured (only reads may be
    // done).
    virtual const char* LineBytes(int32 line, int32* length) const = 0;
    // True to mark the line in the margin.
    virtual bool IsLineMarked(int32 /*line*/) const { return false; }
};

class BTextView : public BView
{
  public:
    // textRect is in the view's own coordinates; its distance to the view's
    // edges stays when the view is resized, so the wrap width follows.
    BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BTextView();

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void FrameResized(float newWidth, float newHeight) override;
    void MakeFocus(bool focus = true) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void SetViewColor(rgb_color color) override;
    using BView::SetViewColor;
    void ScrollTo(BPoint where) override;
    using BView::ScrollTo;

    void SetText(const char* text);
    void SetText(const char* text, int32 length);
    // Shows count lines of source, each followed by a line feed, as if set
    // as one text; the source is not owned and is read until the text
    // changes or TakeOwnText() is called. False when they do not fit.
    bool SetLines(const BTextLines* source, int32 count);
    // True while the text is lines held elsewhere.
    bool ShowsLinesInPlace() const;
    // Copies lines held elsewhere into the view's own text (before their
    // bytes go); the margin marks go with the source.
    bool TakeOwnText();
    // The text in one piece (lines held elsewhere are copied first).
    const char* Text() const;
    int32 TextLength() const;
    // Inserts at the caret, in place of the selection; the caret then stands
    // after the text.
    void Insert(const char* text);
    void Insert(const char* text, int32 length);
    // Inserts at offset; a selection behind it moves with its text.
    void Insert(int32 offset, const char* text, int32 length);
    // Delete and Clear remove the selection.
    void Delete();
    void Delete(int32 startOffset, int32 endOffset);
    void Clear();
    void SelectAll();
    void Select(int32 startOffset, int32 endOffset);
    void GetSelection(int32* startOffset, int32* endOffset) const;
    void ScrollToOffset(int32 offset);
    void ScrollToSelection();

    // The user's clipboard commands; Cut and Paste only while editable.
    void Cut();
    void Copy();
    void Paste();
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    // The bytes of the text's line (between line feeds) that holds offset;
    // valid until the text changes.
    const char* LineText(int32 offset, int32* length, int32* start = nullptr) const;

    // Columns: the byte ends a cell, cells stand in columns as wide as their
    // widest cell (up to a limit; a longer one is cut with an ellipsis and
    // shows whole as a tooltip), with a header row of titles. 0 turns them
    // off. Widths only grow while the text is edited; a new text measures
    // anew.
    void SetColumns(char endByte, const std::vector<std::string>& titles);
    // The x where each column starts, in the view's coordinates; empty
    // without columns.
    std::vector<float> ColumnStops() const;
    // The selection (the whole text when none) with each cell end as a tab
    // and the last one of a line left out, lines ended by line feeds.
    std::string SelectionAsTabbed() const;
    // Puts SelectionAsTabbed() on the clipboard.
    void CopyAsTabbed();

    int32 CountLines() const;
    // The line of the selection's start.
    int32 CurrentLine() const;
    void GoToLine(int32 line);
    int32 LineAt(int32 offset) const;
    int32 LineAt(BPoint point) const;
    // The offset where a line starts, and the offset nearest a point.
    int32 OffsetAt(int32 line) const;
    int32 OffsetAt(BPoint point) const;
    // The top left of the character at offset; height is the line's.
    BPoint PointAt(int32 offset, float* height = nullptr) const;
    float LineHeight(int32 line = 0) const;
    // The height of the lines startLine to endLine, both included.
    float TextHeight(int32 startLine, int32 endLine) const;

    void MakeEditable(bool editable = true);
    bool IsEditable() const;
    void MakeSelectable(bool selectable = true);
    bool IsSelectable() const;
    void SetWordWrap(bool wrap);
    bool DoesWordWrap() const;
    void SetStylable(bool stylable);
    bool IsStylable() const { return false; }
    void SetTextRect(BRect rect);
    BRect TextRect() const;
    void SetAlignment(alignment flag);
    // Tab moves to the next navigable view instead of typing a tab, and
    // entering the view by Tab puts the caret at the end.
    void SetTabMovesFocus(bool moves);

  private:
    friend struct TextViewState;
    TextViewState* fState;
};
