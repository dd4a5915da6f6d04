#pragma once
// One cell of the card editor: a framed box with its caption (the ID) at the
// left and an editable content field at the right. The user moves it by
// dragging the caption, sizes it by dragging its right or bottom edge (on a
// grid of 10) and renames it with a secondary click, which turns it into an
// ID editor and back. A file dropped on it puts the file's path into it.

#include "platform/interface/View.h"
#include "platform/support/GraphicsDefs.h"

class BStringView;
class BTextControl;
class BTextView;

class VyTextBox : public BView
{
  public:
    // A frame 25 pixels high or less gives a one-line content field, a
    // higher one a multi-line text view. name is cut to 11 and id to 19
    // characters.
    VyTextBox(BRect frame, const char* name, const char* id, const char* content);
    ~VyTextBox() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    // The pointer's moves and the release go on with a drag under way.
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;

    virtual void SetInhalt(const char* text);
    // The drags: each starts following the pointer and returns; the box
    // follows the pointer's later states until the button is released.
    virtual void MovePos();
    virtual void ResizeWidth();
    virtual void ResizeHeight();
    // Enters or leaves ID mode.
    virtual void GetParameter();
    // Lays the caption and the content out for the current bounds.
    virtual void SetRect(BRect unused);
    virtual BRect GetRectForIDs(BRect unused);
    virtual BRect GetRectForInh(BRect unused);

    const char* GetThisText() const;
    const char* GetVarName() const { return fID; }

    // State, for the editor and for tests.
    bool IsSingleLine() const { return fSingleLine; }
    bool InIdMode() const { return fIdMode; }
    float LabelWidth() const { return fLabelWidth; }
    BStringView* LabelView() const { return fLabel; }
    BTextControl* ContentControl() const { return fContentControl; }
    BTextView* ContentView() const { return fContentView; }
    BTextControl* IdEditor() const { return fIdEditor; }
    static int32 CountBoxes() { return sCount; }

    static const rgb_color kIdModeColor;

  private:
    void ComputeLabelWidth();
    BView* ContentField() const;
    void FollowMessage();
    void FollowPointer(BPoint where, uint32 buttons);
    void StartDrag();
    void DragTo(BPoint where);
    void EndDrags();

    char fID[20];
    char fName[12];
    BStringView* fLabel;
    bool fSingleLine;
    bool fIdMode;
    bool fNoFrame;
    BTextControl* fContentControl;
    BTextControl* fIdEditor;
    BTextView* fContentView;
    rgb_color fBaseColor;
    rgb_color fDragColor;
    float fLabelWidth;
    // The drags of the press under way, the lowest bit the running one,
    // and what they keep between the pointer's states.
    uint32 fDrags;
    float fKeptSize;
    float fLastHeight;

    static int32 sCount;
};
