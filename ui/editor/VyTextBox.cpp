#include "ui/editor/VyTextBox.h"
#include "ui/MessageCodes.h"

#include <cmath>
#include <cstring>

#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/interface/StringView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/TextView.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/OS.h"
#include "platform/support/StringUtil.h"
#include "ui/controls/Helpers.h"

int32 VyTextBox::sCount = 0;
const rgb_color VyTextBox::kIdModeColor = {100, 150, 250, 255};

namespace {

const rgb_color kBase = {217, 217, 217, 255};
const rgb_color kDrag = {250, 10, 10, 255};

// The drags one press may start, in the order they run.
enum : uint32 {
    kWidthDrag = 1,
    kHeightDrag = 2,
    kMoveDrag = 4,
};

uint32 RunningDrag(uint32 drags)
{
    return drags & (~drags + 1);
}

// The caption is a child over the box: a press on it is the box's press, and
// the moves and the release that follow it are the box's, so the caption can
// be dragged.
class CellLabel : public BStringView
{
  public:
    using BStringView::BStringView;
    void MouseDown(BPoint where) override
    {
        if (Parent() != nullptr)
            Parent()->MouseDown(ConvertToParent(where));
    }
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override
    {
        if (Parent() != nullptr)
            Parent()->MouseMoved(ConvertToParent(where), transit, dragMessage);
    }
    void MouseUp(BPoint where) override
    {
        if (Parent() != nullptr)
            Parent()->MouseUp(ConvertToParent(where));
    }
};

// A press of the secondary button on the content is the box's: it enters ID
// mode wherever it lands. The other buttons edit the text.
bool SecondaryPress(BView* view)
{
    // From the press itself: asking the pointer would use up the state the
    // box's own MouseDown reads.
    BMessage* press = view->Window() != nullptr ? view->Window()->CurrentMessage() : nullptr;
    int32 buttons = 0;
    return press != nullptr && press->FindInt32("buttons", &buttons) == B_OK &&
           (buttons & B_SECONDARY_MOUSE_BUTTON) != 0;
}

// A field of the box whose secondary click is the box's (the field's own
// menu stays on the keyboard).
class BoxField : public BTextControl
{
  public:
    BoxField(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
             uint32 resizingMode, uint32 flags)
        : BTextControl(frame, name, label, text, message, resizingMode, flags)
    {
        SetSecondaryClickToView(true);
    }
    void MouseDown(BPoint where) override
    {
        if (Parent() != nullptr && SecondaryPress(this))
            Parent()->MouseDown(ConvertToParent(where));
        else
            BTextControl::MouseDown(where);
    }
};

// The one-line content: Tab puts the caret at the end; too narrow, it shows
// its text cut, and whole as its tooltip.
class CellControl : public BoxField
{
  public:
    CellControl(BRect frame, const char* text)
        : BoxField(frame, "btc", "", text, nullptr, B_FOLLOW_ALL,
                   B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
    {
        SetCaretAtEndOnTab(true);
        SetElideWhenNarrow(true);
    }
};

// The content of a taller box: Tab goes on to the next cell.
class CellTextView : public BTextView
{
  public:
    CellTextView(BRect frame, BRect textRect)
        : BTextView(frame, "btv", textRect, B_FOLLOW_ALL,
                    B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
    {
        SetTabMovesFocus(true);
    }
    void MouseDown(BPoint where) override
    {
        if (Parent() != nullptr && SecondaryPress(this))
            Parent()->MouseDown(ConvertToParent(where));
        else
            BTextView::MouseDown(where);
    }
};

// Cut to an integer, down to the grid of 10.
float Grid(float value)
{
    // 37.8 becomes 37, then 30. The remainder of a negative number is negative in C++, so -3 first
    // gives 0 and needs the extra -10 to land below, while -10 stays as it is.
    int v = int(value);
    int cut = v - v % 10;
    if (v < 0 && v % 10 != 0)
        cut -= 10;
    return float(cut);
}

} // namespace

VyTextBox::VyTextBox(BRect frame, const char* name, const char* id, const char* content)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS),
      fLabel(nullptr), fSingleLine(frame.Height() <= 25), fIdMode(false), fNoFrame(false),
      fContentControl(nullptr), fIdEditor(nullptr), fContentView(nullptr), fBaseColor(kBase),
      fDragColor(kDrag), fLabelWidth(0), fDrags(0), fKeptSize(0), fLastHeight(1)
{
    sCount++;
    BoundedCopy(fName, name != nullptr ? name : "");
    BoundedCopy(fID, id != nullptr ? id : "");
    SetViewColor(fBaseColor);

    BRect b = Bounds();
    BMessage* edited = new BMessage(kMsgCellCaptionEdited);
    edited->AddInt32("ETB_NR", sCount - 1);
    edited->AddPointer("sourceS", this);
    fIdEditor =
        new BoxField(BRect(b.left + 2, b.top + 2, b.right - 2, b.top + 16), "SSNa", fName, fID,
                     edited, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS);
    fIdEditor->SetDivider(be_plain_font->StringWidth(fName) + 3);
    AddChild(fIdEditor);
    fIdEditor->Hide();

    ComputeLabelWidth();
    fLabel = new CellLabel(BRect(b.left + 6, b.top + 3, fLabelWidth + 8, b.bottom - 3), "XL", fID,
                           B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM);
    fLabel->SetFont(be_bold_font);
    AddChild(fLabel);

    BRect inh = GetRectForInh(b);
    if (fSingleLine) {
        fContentControl = new CellControl(inh, content != nullptr ? content : "");
        fContentControl->SetDivider(1);
        AddChild(fContentControl);
    } else {
        BRect textRect = inh.OffsetToCopy(0, 0).InsetByCopy(1, 1);
        fContentView = new CellTextView(inh, textRect);
        fContentView->SetWordWrap(false);
        AddChild(fContentView);
    }
}

VyTextBox::~VyTextBox()
{
    sCount--;
    RemoveSelf();
}

void VyTextBox::ComputeLabelWidth()
{
    // Measured in the same bold font the caption is drawn with. Call it after each change of fID
    // and before the rectangles are computed.
    fLabelWidth = be_bold_font->StringWidth(fID);
}

BView* VyTextBox::ContentField() const
{
    // Exactly one of the two field pointers is set by the constructor; the other stays null for
    // the life of the box.
    if (fContentControl != nullptr)
        return fContentControl;
    return fContentView;
}

const char* VyTextBox::GetThisText() const
{
    if (fContentControl != nullptr)
        return fContentControl->Text();
    return fContentView->Text();
}

void VyTextBox::SetInhalt(const char* text)
{
    if (text == nullptr)
        text = "";
    if (fContentControl != nullptr)
        fContentControl->SetText(text);
    else
        fContentView->SetText(text);
}

BRect VyTextBox::GetRectForIDs(BRect)
{
    BRect b = Bounds();
    return BRect(b.left + 6, b.top + 3, fLabelWidth + 7, b.bottom - 3);
}

BRect VyTextBox::GetRectForInh(BRect)
{
    // With a caption 50 wide, a one-line box 200 by 20 puts its field from 56,1 to 193,17. Text
    // views get wider margins, which leave room for the bevel that Draw paints around them.
    BRect b = Bounds();
    if (fSingleLine)
        return BRect(fLabelWidth + 6, b.top + 1, b.right - 7, b.bottom - 3);
    return BRect(fLabelWidth + 12, b.top + 3, b.right - 9, b.bottom - 5);
}

void VyTextBox::SetRect(BRect)
{
    // Only the size of this rectangle is used; the caption keeps its position. The argument of
    // SetRect is ignored in favour of the current bounds.
    BRect ids = GetRectForIDs(Bounds());
    fLabel->SetText(fID);
    fLabel->ResizeTo(ids.Width(), ids.Height());
    BRect inh = GetRectForInh(Bounds());
    BView* field = ContentField();
    field->MoveTo(inh.LeftTop());
    field->ResizeTo(inh.Width(), inh.Height());
    // Resizing a text view doesn't change its text rectangle, so it is set anew.
    if (fContentView != nullptr)
        fContentView->SetTextRect(inh.OffsetToCopy(0, 0).InsetByCopy(1, 1));
    Invalidate();
}

void VyTextBox::Draw(BRect)
{
    rgb_color frame = fIdMode ? fDragColor : vytint_color(ViewColor(), 1.5f);
    if (!fNoFrame) {
        SetHighColor(frame);
        StrokeRect(Bounds());
    }
    if (fContentView != nullptr && !fIdMode) {
        // The bevel lies up to 2 outside the text view's frame, so the box has to draw it. In
        // rename mode the field is hidden and the bevel is left out.
        BRect w = fContentView->Frame().InsetByCopy(-2, -2);
        float l = w.left, t = w.top, r = w.right, b = w.bottom;
        const rgb_color white = {253, 253, 253, 255};
        const rgb_color mid = {184, 184, 184, 255};
        const rgb_color light = {216, 216, 216, 255};
        const rgb_color dark = {96, 96, 96, 255};
        SetPenSize(1);
        BeginLineArray(8);
        AddLine(BPoint(l, b), BPoint(r, b), white);
        AddLine(BPoint(r, t), BPoint(r, b), white);
        AddLine(BPoint(l, t), BPoint(r, t), mid);
        AddLine(BPoint(l, b - 1), BPoint(l, t), mid);
        AddLine(BPoint(l, b - 1), BPoint(r - 1, b - 1), light);
        AddLine(BPoint(r - 1, b - 1), BPoint(r - 1, t + 1), light);
        AddLine(BPoint(r - 1, t + 1), BPoint(l + 1, t + 1), dark);
        AddLine(BPoint(l + 1, t + 1), BPoint(l + 1, b - 2), dark);
        EndLineArray();
    }
}

void VyTextBox::MouseDown(BPoint)
{
    BPoint where;
    uint32 buttons = 0;
    GetMouse(&where, &buttons, true);
    // Another button pressed during a drag ends it, as the release would.
    if (fDrags != 0)
        EndDrags();
    MakeFocus(true);
    BRect b = Bounds();
    if (buttons & B_SECONDARY_MOUSE_BUTTON) {
        GetParameter();
        SetRect(Bounds());
    } else if ((buttons & B_PRIMARY_MOUSE_BUTTON) && !fIdMode) {
        // Each drag lasts until the release, so only the first that
        // applies follows the pointer; the others start and end on it.
        uint32 drags = 0;
        if (where.x > b.right - 6)
            drags |= kWidthDrag;
        if (where.y > b.bottom - 3)
            drags |= kHeightDrag;
        if (where.x < b.left + fLabelWidth && where.y < b.bottom - 3)
            drags |= kMoveDrag;
        if (drags != 0) {
            fDrags = drags;
            StartDrag();
            // The press is the pointer's first state; the box is
            // invalidated when the drag ends.
            FollowPointer(where, buttons);
            return;
        }
    }
    Invalidate();
}

void VyTextBox::MouseMoved(BPoint, uint32, const BMessage*)
{
    FollowMessage();
}

void VyTextBox::MouseUp(BPoint)
{
    FollowMessage();
}

void VyTextBox::FollowMessage()
{
    BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    BPoint screen;
    int32 buttons = 0;
    if (fDrags == 0 || message == nullptr || message->FindPoint("screen_where", &screen) != B_OK ||
        message->FindInt32("buttons", &buttons) != B_OK)
        return;
    // From the screen point: a move may have shifted the box since the
    // message was posted.
    FollowPointer(ConvertFromScreen(screen), uint32(buttons));
}

void VyTextBox::FollowPointer(BPoint where, uint32 buttons)
{
    if (buttons == B_PRIMARY_MOUSE_BUTTON)
        DragTo(where);
    else
        EndDrags();
}

void VyTextBox::StartDrag()
{
    switch (RunningDrag(fDrags)) {
    case kWidthDrag:
        ResizeWidth();
        break;
    case kHeightDrag:
        ResizeHeight();
        break;
    case kMoveDrag:
        MovePos();
        break;
    default:
        break;
    }
}

void VyTextBox::MovePos()
{
    SetHighColor(fDragColor);
    MakeFocus(true);
}

void VyTextBox::ResizeHeight()
{
    fKeptSize = Bounds().Width();
    fLastHeight = 1;
    MakeFocus(true);
}

void VyTextBox::ResizeWidth()
{
    fKeptSize = Bounds().Height();
    MakeFocus(true);
}

void VyTextBox::DragTo(BPoint where)
{
    BRect b = Bounds();
    switch (RunningDrag(fDrags)) {
    case kMoveDrag: {
        BRect frame = Frame();
        if (frame.left > 3 && frame.top > 3) {
            float left = std::max(Grid(frame.left + where.x), 4.0f);
            float top = std::max(Grid(frame.top + where.y), 4.0f);
            MoveTo(left, top);
            SetHighColor(fDragColor);
            StrokeRect(Bounds());
            Sync();
        }
        break;
    }
    case kHeightDrag: {
        SetHighColor(fDragColor);
        FillRect(BRect(b.left, b.bottom - 1, b.right, b.bottom));
        SetHighColor(fBaseColor);
        FillRect(BRect(b.left, b.top, b.right, b.bottom - 3));
        Sync();
        float height = std::max(Grid(where.y), 22.0f);
        if (height != fLastHeight) {
            ResizeTo(fKeptSize, height);
            fLastHeight = height;
            Sync();
        }
        break;
    }
    case kWidthDrag: {
        SetHighColor(fBaseColor);
        FillRect(BRect(b.left, b.top, b.right - 2, b.bottom));
        SetHighColor(fDragColor);
        FillRect(BRect(b.right - 1, b.top, b.right, b.bottom));
        Sync();
        float width = std::max(Grid(where.x), fLabelWidth + 40);
        if (std::fabs(width - b.Width()) > 4)
            ResizeTo(width, fKeptSize);
        break;
    }
    default:
        break;
    }
}

void VyTextBox::EndDrags()
{
    // The drags after the running one start and end on the same state.
    while (fDrags != 0) {
        uint32 running = RunningDrag(fDrags);
        if (running == kMoveDrag) {
            Invalidate();
        } else if (running == kHeightDrag) {
            SetRect(Bounds());
            Draw(Bounds());
            Invalidate();
        } else {
            SetRect(Bounds());
        }
        fDrags &= ~running;
        StartDrag();
    }
    Invalidate();
    // The editor makes room for the cell where it now is.
    if (Window() != nullptr) {
        BMessage dragged(kMsgCellDragged);
        dragged.AddPointer("sourceS", this);
        Window()->PostMessage(&dragged);
    }
}

void VyTextBox::GetParameter()
{
    // The 25 one-pixel steps run at once: a handler never sleeps, and the
    // next paint shows where they end.
    BView* field = ContentField();
    if (!fIdMode) {
        fIdMode = true;
        fNoFrame = true;
        field->Hide();
        fLabel->Hide();
        for (int i = 0; i < 25; i++)
            ScrollBy(0, -1);
        // The editor stands at the top of what shows, whatever the box's
        // height, so one-line boxes can be renamed too.
        fIdEditor->MoveTo(6, Bounds().top + 1);
        fIdEditor->ResizeTo(Bounds().Width() - 12, 18);
        fIdEditor->SetViewColor(kIdModeColor);
        fIdEditor->SetLowColor(kIdModeColor);
        fIdEditor->SetText(fID);
        fIdEditor->Show();
        fIdEditor->MakeFocus(true);
        SetViewColor(kIdModeColor);
    } else {
        BoundedCopy(fID, fIdEditor->Text());
        fIdEditor->Hide();
        ComputeLabelWidth();
        for (int i = 0; i < 25; i++)
            ScrollBy(0, 1);
        fIdMode = false;
        fNoFrame = false;
        SetViewColor(fBaseColor);
        field->Show();
        fLabel->Show();
    }
    SetRect(Bounds());
}

void VyTextBox::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case B_SIMPLE_DATA: {
        entry_ref ref;
        if (message->FindRef("refs", &ref) != B_OK)
            break;
        BPath path(&ref);
        if (path.InitCheck() != B_OK || path.Path() == nullptr)
            break;
        char text[1024];
        BoundedCopy(text, path.Path());
        SetInhalt(text);
        break;
    }
    case kMsgCellCaptionEdited:
        DiagPrintf("VyTextBox::EDITAT\n");
        message->PrintToStream();
        break;
    default:
        break;
    }
}
