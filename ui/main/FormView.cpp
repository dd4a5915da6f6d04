/*
 * Builds a page of two halves, list facts with a name field above and a sample button with a byte
 * box below, and keeps it in step with the current list. A new list is set together with the
 * refresh flag; the next Draw then updates the name field and clears the flag. Every Draw of the
 * page also invalidates the top box, whose own Draw calls back into DrawFacts to paint the facts.
 * Values sent by the sample controls are turned into text for the window's info line.
 */
#include "ui/main/FormView.h"
#include "ui/MessageCodes.h"

#include <cstdio>

#include "app/Settings.h"
#include "platform/app/Message.h"
#include "platform/interface/Box.h"
#include "platform/interface/Font.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"
#include "platform/support/Diagnostics.h"
#include "platform/translation/Catalogue.h"
#include "store/ListOps.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/VyButA.h"
#include "ui/controls/VyByteBox.h"

namespace {
// The top box draws the list facts whenever it is drawn, so they survive
// every redraw of the box itself.
class FactsBox : public BBox
{
  public:
    FactsBox(BRect frame, FormView* owner)
        : BBox(frame, "TopBox", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
               B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS, B_PLAIN_BORDER),
          fOwner(owner)
    {
    }
    // The base class draws first; the other way round, the box's own picture could cover the
    // facts.
    void Draw(BRect updateRect) override
    {
        BBox::Draw(updateRect);
        fOwner->DrawFacts(this);
    }

  private:
    // Not owned: the owner is the page that has this box as its child.
    FormView* fOwner;
};

const rgb_color kInk = {10, 10, 10, 255};
const rgb_color kRed = {254, 10, 10, 255};
const rgb_color kBlue = {10, 10, 254, 255};
} // namespace

FormView::FormView(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS),
      fText{}, fRefresh(false), fNameShown(false)
{
    SetViewColor(217, 217, 217, 255);
    const float L = frame.left, T = frame.top, R = frame.right, B = frame.bottom;

    // The two boxes share the height with a small gap. For a frame from 0,0 to 400,300 the top box
    // is 2,1 to 396,147 and the bottom box 2,150 to 396,295.
    fBoxRect = BRect(L + 2, T + 1, R - 4, B * 0.5f - 3);
    fTopBox = new FactsBox(fBoxRect, this);

    const float r = fTopBox->Bounds().right;
    fWorkRect = BRect(r - 200, 3, r - 20, 25);
    fName = new BTextControl(fWorkRect, "NBO", "Name:", "Listname", new BMessage(kMsgRename),
                             B_FOLLOW_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    BFont fixed(be_fixed_font);
    fixed.SetSize(12);
    fName->SetFont(&fixed, B_FONT_ALL);
    fName->SetDivider(StringWidth("Name:") + 5);
    fName->MakeFocus(true);

    fBoxRect = BRect(L + 2, B * 0.5f, R - 4, B - 5);
    fBottomBox = new BBox(fBoxRect, "BottomBox", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
                          B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS, B_PLAIN_BORDER);
    const float w = fBottomBox->Bounds().right;
    const float h = fBottomBox->Bounds().bottom;
    // The button ends just short of the middle, where the byte box begins: with w at 394 it ends
    // near 192 and the byte box starts at 197.
    fButton = new VyButA(BRect(4, 3, w / 2.05f, h - 4), "TC", "Right-M / D-Color", false,
                         kMsgSampleButton);
    fButton->SetFixFont(be_plain_font, 12, false);
    fButton->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM);
    fByteBox = new VyByteBox(BRect(w * 0.5f, 3, w - 5, h - 3), "ByteBox", "unused Byte-Setting", 6,
                             kMsgSampleByteBox);
    fByteBox->SetColors(nullptr, nullptr, &TheSettings().Getsetbackcolor);
    fByteBox->SetUserCol(&TheSettings().Getsetbackcolor);

    fTopBox->AddChild(fName);
    // Hidden until there is a list to rename, which matches fNameShown starting as false.
    fName->Hide();
    AddChild(fTopBox);
    fBottomBox->AddChild(fButton);
    fBottomBox->AddChild(fByteBox);
    AddChild(fBottomBox);
    fRefresh = false;
    Show();
}

FormView::~FormView() = default;

void FormView::Draw(BRect)
{
    BRect r = fTopBox->Bounds().InsetByCopy(2, 2);
    // The name is put into the field only after a refresh request; doing it at every redraw would
    // overwrite what the user is typing.
    if (fRefresh) {
        if (fList != nullptr) {
            fName->SetText(fList->DFName);
            // Hide and Show calls on a view are counted, so fNameShown makes sure that each one is
            // answered by exactly one of the other.
            if (!fNameShown) {
                fName->Show();
                fNameShown = true;
            }
        } else if (fNameShown) {
            fName->Hide();
            fNameShown = false;
        }
        fRefresh = false;
    }
    // The facts are drawn by the box, over its own picture.
    fTopBox->Invalidate(r);
}

// Called from the top box's Draw, with the box as the view to draw into. Font and colours are set
// anew each time, because the two branches use different ones.
void FormView::DrawFacts(BView* box)
{
    BFont font;
    if (fList != nullptr) {
        font = BFont(be_fixed_font);
        font.SetSize(12);
        box->SetFont(&font, B_FONT_ALL);
        box->SetLowColor(box->ViewColor());
        box->SetHighColor(kInk);
        snprintf(fText, sizeof(fText), "  Pieces : %d", int(fList->anzahl));
        box->DrawString(Translated(fText), BPoint(20, 15));
        snprintf(fText, sizeof(fText), "  Fields : %d", int(fList->AnzCells));
        box->DrawString(Translated(fText), BPoint(20, 30));
        box->DrawString(Translated("Modified : "), BPoint(20, 45));
        box->SetHighColor(fList->ismodify ? kRed : kBlue);
        // Without a point, the string starts where the last one ended, so the answer follows its
        // label whatever the label's translated width. Nothing may move the pen in between.
        box->DrawString(Translated(fList->ismodify ? "Yes" : "No"));
        box->SetHighColor(kInk);
        box->DrawString(Translated("Casesensitiv-Search : "), BPoint(20, 60));
        // A casesense other than 0 means that case is ignored, so it reads "False" here.
        box->SetHighColor(fList->casesense ? kBlue : kRed);
        box->DrawString(Translated(fList->casesense ? "False" : "True"));
        box->SetHighColor(kInk);
    } else {
        const float h = box->Bounds().Height();
        font = BFont(be_bold_font);
        font.SetSize(h * 0.5f);
        // A tall window must not make the text wider than its box.
        const float room = box->Bounds().Width() - 30;
        const char* text = Translated("  no list loaded !");
        const float wide = font.StringWidth(text);
        // Starts at half the box height and shrinks in proportion if the text is too wide. With a
        // height of 147 the size is 73.5; a text 600 wide with room for 364 brings it down to
        // about 44.6. The test for wide > 0 prevents a division by zero when the room is negative.
        if (wide > room && wide > 0)
            font.SetSize(h * 0.5f * room / wide);
        box->SetFont(&font, B_FONT_ALL);
        box->SetLowColor(box->ViewColor());
        box->SetHighColor(kBlue);
        // The baseline lies at two thirds of the height, at 98 for a height of 147.
        box->DrawString(text, BPoint(20, float(int(h)) / 1.5f));
        box->SetHighColor(kInk);
    }
}

void FormView::MessageReceived(BMessage* message)
{
    char text[96];
    switch (message->what) {
    case B_SIMPLE_DATA:
    case B_PASTE:
        // The sample controls get the same message one after the other, so a drop anywhere on the
        // page reaches both.
        fButton->MessageReceived(message);
        fByteBox->MessageReceived(message);
        break;
    case kMsgSampleButton: {
        bool value = false;
        if (message->FindBool("be:value", &value) != B_OK)
            return;
        snprintf(text, sizeof(text), " BigButton is: '%d'", value ? 1 : 0);
        if (Window() != nullptr)
            MsgToWin(kMsgInfoText, text, Window());
        break;
    }
    case kMsgSampleByteBox: {
        int32 l2r = 0;
        // This value is required, and without it nothing is reported; the second value below is
        // optional and is appended if present.
        if (message->FindInt32("be:value>", &l2r) != B_OK)
            return;
        int n = snprintf(text, sizeof(text), " ValueOfByteBox: [l2r: %d] ", int(l2r));
        int32 r2l = 0;
        // snprintf returns the length it would have needed, so n is checked against the buffer
        // before it is used as an offset into it.
        if (message->FindInt32("be:value<", &r2l) == B_OK && n > 0 && size_t(n) < sizeof(text))
            snprintf(text + n, sizeof(text) - size_t(n), " [r2l: %d]", int(r2l));
        if (Window() != nullptr)
            MsgToWin(kMsgInfoText, text, Window());
        break;
    }
    default:
        break;
    }
}

void FormView::ResizeFrame(float, float)
{
    DiagPrintf("FormView:ResizeFrame\n");
}
