#pragma once
// The page "Tabelle": the cards of the current list that match the find
// pattern, one per line, and the controls that work on the shown list. The
// page searches and shows; its buttons and tag menu post to the main window.
//
// The lines are the cards' own bytes, read in place from the list (no copy):
// the page watches the list's storage and lets the text view take a copy of
// its own before any card text goes. The fields stand in columns under the
// list's captions; tagged cards are marked in the margin.

#include <string>
#include <vector>

#include "platform/interface/TextView.h"
#include "platform/interface/View.h"
#include "store/ListStorage.h"

class BScrollView;
class BTextControl;
class VyButA;
class VyVPop;
struct ListHead;

class FormTView : public BView
{
  public:
    FormTView(BRect frame, const char* name, ListHead* list);
    ~FormTView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;

    virtual void ResizeFrame(float width, float height);
    virtual int32 GetLines();
    virtual void TextIn(const char* text, bool newline);
    virtual void EraseText();

    void ViewListWS(ListHead* list, const char* pattern);
    void ViewListAll(ListHead* list);

    // The list the page searches (the current list), or null.
    void SetList(ListHead* list) { fList = list; }
    ListHead* List() const { return fList; }
    // Shows the matches of the find field's pattern in the list the page
    // searches, or nothing without one: the page never shows another list.
    void ShowList(ListHead* list);

    // The table text (the card editor reads the selected line from it).
    BTextView* TextView() const { return fTextView; }
    BTextControl* FindField() const { return fFind; }
    VyButA* CaseButton() const { return fCase; }
    VyVPop* TagMenu() const { return fTagMenu; }

  private:
    void Search();
    // Shows nodes' cards in place; forgets what was shown before.
    void ShowCards(ListHead* list);
    void StopWatching();

    // The shown cards, one node a line, read while they stay.
    struct ShownCards : BTextLines, CardsWatcher
    {
        const char* LineBytes(int32 line, int32* length) const override;
        bool IsLineMarked(int32 line) const override;
        void CardsGoing() override;

        FormTView* page = nullptr;
        std::vector<Knot*> nodes;
        ListStorage* watched = nullptr;
    };
    ShownCards fShown;

    ListHead* fList;
    BRect fPageRect;
    BRect fTextFrame;
    BRect fTextRect;
    BRect fControlRect;
    BTextControl* fFind;
    BTextView* fTextView;
    BScrollView* fScrollView;
    VyButA* fCase;
    VyButA* fEdit;
    VyButA* fOut;
    VyButA* fCheck;
    VyVPop* fTagMenu;
    std::string fLine;
};

// The card of a line of the table page's text: the line that holds the
// selection's start; a card equal to it, else the first that contains it
// (card 0 when none does).
uint32 CardOfSelectedLine(ListHead* list, const BTextView* textView);
