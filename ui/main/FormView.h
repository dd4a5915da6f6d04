#pragma once
// The page "Infos/Button-Style": facts about the current list and the field
// that renames it above; a sample button and byte box below, whose clicks
// and dropped colours change the look of every button and byte box.

#include "platform/interface/View.h"

class BBox;
class BTextControl;
class VyButA;
class VyByteBox;
struct ListHead;

class FormView : public BView
{
  public:
    FormView(BRect frame, const char* name);
    ~FormView() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;

    virtual void ResizeFrame(float width, float height);

    // The list whose facts the page shows (the current list), or null.
    void SetList(ListHead* list) { fList = list; }
    // Set by the main window when the current list changed; the next Draw
    // then updates the name field.
    void SetRefresh(bool refresh) { fRefresh = refresh; }
    BTextControl* NameField() const { return fName; }
    VyButA* SampleButton() const { return fButton; }
    VyByteBox* ByteBox() const { return fByteBox; }
    BBox* TopBox() const { return fTopBox; }
    bool NameShown() const { return fNameShown; }

    // Draws the facts of the current list into the top box.
    void DrawFacts(BView* box);

  private:
    ListHead* fList = nullptr;
    BRect fWorkRect;
    BRect fBoxRect;
    BBox* fTopBox;
    BBox* fBottomBox;
    BTextControl* fName;
    char fText[200];
    VyButA* fButton;
    VyByteBox* fByteBox;
    bool fRefresh;
    bool fNameShown;
};
