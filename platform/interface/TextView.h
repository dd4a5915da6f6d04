#pragma once
// A plain text editor. Text goes in and comes out byte for byte: the field
// separator 0x02 and other control bytes show as visible marks, bytes that
// are not UTF-8 as marks of their own, and Text() gives back exactly what
// SetText got or the user typed. Offsets are byte offsets into Text().

#include <string>

#include "platform/interface/View.h"

class QPlainTextEdit;

class BTextView : public BView
{
  public:
    // textRect is in the view's own coordinates; its distance to the view's
    // edges stays when the view is resized, so the wrap width follows.
    BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    virtual ~BTextView();

    void AttachedToWindow() override;
    void MakeFocus(bool focus = true) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void SetViewColor(rgb_color color) override;
    using BView::SetViewColor;
    void ScrollTo(BPoint where) override;
    using BView::ScrollTo;

    void SetText(const char* text);
    void SetText(const char* text, int32 length);
    const char* Text() const;
    int32 TextLength() const;
    // Inserts at the caret, which then stands after the text.
    void Insert(const char* text);
    void Insert(const char* text, int32 length);
    void Delete();
    void Clear();
    void SelectAll();
    void Select(int32 startOffset, int32 endOffset);
    void GetSelection(int32* startOffset, int32* endOffset) const;
    void ScrollToOffset(int32 offset);
    void ScrollToSelection();
    int32 CountLines() const;
    int32 CurrentLine() const;

    void MakeEditable(bool editable = true);
    bool IsEditable() const;
    void MakeSelectable(bool selectable = true);
    void SetWordWrap(bool wrap);
    bool DoesWordWrap() const;
    void SetStylable(bool stylable);
    bool IsStylable() const { return false; }
    void SetTextRect(BRect rect);
    BRect TextRect() const;
    void SetAlignment(alignment flag);

    QPlainTextEdit* QtEditor() const { return fEditor; }

  private:
    void ApplyTextRect();
    int BytesToPosition(int32 offset) const;
    int32 PositionToBytes(int position) const;

    QPlainTextEdit* fEditor;
    BRect fTextRect;
    // Distances of the text rect to the view's edges.
    float fMarginLeft = 0, fMarginTop = 0, fMarginRight = 0, fMarginBottom = 0;
    mutable std::string fCache;
    mutable bool fCacheValid = false;
};
