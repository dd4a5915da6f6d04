#pragma once
// A vertical list of items, one selectable at a time. Items are drawn on
// the low colour; the selected one on a darker shade of it. Every change of
// the selection (by a click, a key or Select) posts the selection message
// with int32 "index", negative when the selection was removed.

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

    // Posts the selection message when the selection changes.
    void Select(int32 index, bool extend = false);
    void DeselectAll();
    bool IsItemSelected(int32 index) const;
    // Negative when nothing is selected.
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

    std::vector<BListItem*> fItems;
    BMessage* fSelectionMessage = nullptr;
    BMessage* fInvocationMessage = nullptr;
    list_view_type fType;
    int32 fSelected = -1;
};
