#pragma once
// A vertical list of items: one selectable at a time, or (a multiple
// selection list) any number, added with Select(index, true), a click with
// the Command key (which toggles) or the Shift key (a range). Items are
// drawn on the low colour; the selected ones on a darker shade of it. Every
// change of the selection (by a click, a key, Select or Deselect) posts the
// selection message with int32 "index", the first selected item, negative
// when nothing is selected.
//
// The list scales: item tops are kept and recomputed only from an item
// that changed, Draw draws only the rows it is asked for, and adding an
// item marks only the rows that moved.

#include <vector>

#include "platform/interface/View.h"

class BListItem;
class BMessage;

class BListView : public BView
{
  public:
    BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    virtual ~BListView();

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void AttachedToWindow() override;
    void FrameResized(float width, float height) override;

    bool AddItem(BListItem* item);
    bool AddItem(BListItem* item, int32 index);
    // The item goes back to the caller.
    BListItem* RemoveItem(int32 index);
    bool RemoveItem(BListItem* item);
    void MakeEmpty();
    int32 CountItems() const { return int32(fItems.size()); }
    BListItem* ItemAt(int32 index) const;
    int32 IndexOf(const BListItem* item) const;
    bool IsEmpty() const { return fItems.empty(); }

    // Posts the selection message when the selection changes. extend keeps
    // the other selected items (multiple selection lists only).
    void Select(int32 index, bool extend = false);
    void Deselect(int32 index);
    void DeselectAll();
    bool IsItemSelected(int32 index) const;
    // The index of the index-th selected item; negative past the last.
    int32 CurrentSelection(int32 index = 0) const;
    BRect ItemFrame(int32 index) const;
    int32 IndexOf(BPoint point) const;
    void InvalidateItem(int32 index);
    void ScrollToSelection();

    void SetSelectionMessage(BMessage* message);
    BMessage* SelectionMessage() const { return fSelectionMessage; }
    void SetInvocationMessage(BMessage* message);
    BMessage* InvocationMessage() const { return fInvocationMessage; }
    status_t Invoke(BMessage* message = nullptr);
    list_view_type ListType() const { return fType; }

  private:
    void SelectionChanged();
    void UpdateScrollRange();
    // Tops of the items up to index (and the end of the list at CountItems()).
    float ItemTop(int32 index) const;
    void TopsChangedFrom(int32 index);
    // Marks the rows from the one at top down to the bottom of the view.
    void InvalidateFrom(float top);
    // Deselects every item but keep (none for -1); true when any changed.
    bool DeselectOthers(int32 keep);

    std::vector<BListItem*> fItems;
    // fTops[i] is the top of item i, valid for i < fTopsValid; one more
    // entry holds the end of the list.
    mutable std::vector<float> fTops{0};
    mutable int32 fTopsValid = 1;
    BMessage* fSelectionMessage = nullptr;
    BMessage* fInvocationMessage = nullptr;
    list_view_type fType;
    int32 fSelectedCount = 0;
    int32 fAnchor = -1; // the item last selected: keys and ranges start there
};
