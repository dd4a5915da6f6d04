// The card editor's card: the shown card put into the cells, and the
// cells' text made into a card and written back to the list.

#include "ui/editor/SingleEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Workspace.h"
#include "store/Search.h"
#include "ui/controls/Helpers.h"
#include "ui/controls/InfoLine.h"
#include "ui/editor/VyTextBox.h"
#include "ui/editor/private/SingleEditPrivate.h"

using namespace single_edit;

void SingleEdit::Test(BView*, const char* card)
{
    const char* p = card != nullptr ? card : "";
    for (int32 k = 0; k < fCellCount; k++) {
        const char* end = strchr(p, kSeparator);
        if (end == nullptr) {
            // Text after the last separator is no field.
            fCells[k]->SetInhalt("");
            continue;
        }
        size_t length = std::min(size_t(end - p), kCardBuffer - 1);
        std::string field(p, length);
        fCells[k]->SetInhalt(field.c_str());
        p = end + 1;
    }
}

void SingleEdit::FillLines(BView* view, ListHead* list, unsigned long index)
{
    if (list != nullptr && index < list->anzahl) {
        if (char* text = ZeigeIndexNr(list, uint32(index)))
            Test(view, text);
    } else {
        // No such card (an empty list): an empty form.
        Test(view, "");
    }
    ShowCounter();
}

void SingleEdit::ShowCounter()
{
    char text[160];
    rgb_color color = kPlainText;
    if (fList == nullptr || fList->anzahl == 0) {
        snprintf(text, sizeof(text), "0 of 0");
    } else {
        if (fCardIndex < fList->anzahl && fList->index != nullptr &&
            fList->index[fCardIndex]->tag == 1)
            color = kTaggedText;
        snprintf(text, sizeof(text), "%d of %ld", int(fCardIndex + 1), long(fList->anzahl));
    }
    if (fBusyRefused) {
        size_t used = strlen(text);
        snprintf(text + used, sizeof(text) - used, "  List is in Progress... not saved!");
        fBusyRefused = false;
    }
    fInfoLine->ShowTextInColor(text, color);
}

const char* SingleEdit::BuildContent(size_t reserve)
{
    // Room for the terminator and a separator for every cell, whatever the
    // cells hold, so that a cut never drops a field.
    size_t floor = size_t(fCellCount) + 1;
    size_t capacity = kCardBuffer - std::min(reserve, kCardBuffer - floor);
    size_t length = 0;
    bool warned = false;
    fContent[0] = '\0';
    for (int32 i = 0; i < fCellCount; i++) {
        const char* text = fCells[i]->GetThisText();
        size_t size = std::min(strlen(text), kCardBuffer - 1);
        size_t room = capacity - 1 - length - size_t(fCellCount - i);
        if (size > room) {
            if (!warned)
                DoAlert(kCardTooBig);
            warned = true;
            size = room;
        }
        memcpy(fContent + length, text, size);
        // A separator or card mark pasted into a cell would split the card
        // into other fields or cards: it stays as a blank.
        for (size_t k = length; k < length + size; k++) {
            if (fContent[k] == kSeparator || fContent[k] == kCardMark)
                fContent[k] = ' ';
        }
        length += size;
        fContent[length++] = kSeparator;
        fContent[length] = '\0';
    }
    return fContent;
}

const char* SingleEdit::GetCellsContent()
{
    return BuildContent(0);
}

std::string SingleEdit::CardToStore()
{
    // Fields beyond the last cell (a list of more than 20 fields) stay as
    // they were, and so do the bytes after them.
    std::string tail;
    if (fList != nullptr && fCardIndex < fList->anzahl && fList->index != nullptr) {
        const char* p = fList->index[fCardIndex]->card->text;
        int32 separators = 0;
        while (*p != '\0' && separators < fCellCount) {
            if (*p == kSeparator)
                separators++;
            p++;
        }
        if (separators == fCellCount)
            tail = p;
    }
    std::string card = BuildContent(tail.size());
    return card + tail;
}

bool SingleEdit::SaveShown()
{
    if (fList == nullptr || fCardIndex >= fList->anzahl)
        return false;
    if (fList->progress) {
        fBusyRefused = true;
        return false;
    }
    std::string card = CardToStore();
    // The list may have gone while an alert was up.
    if (fList == nullptr || fCardIndex >= fList->anzahl)
        return false;
    // Through the list's history, so that the main window can take it back.
    if (ListHistory* history = TheWorkspace().History(fList))
        return history->ModifyCard(fCardIndex, card.c_str()) == 1;
    return ModifyIndexNr(fList, fCardIndex, card.c_str()) == 1;
}

bool SingleEdit::IsNewCard()
{
    if (fList == nullptr)
        return false;
    const char* card = GetCellsContent();
    if (fList == nullptr)
        return false;
    ListHistory* history = TheWorkspace().History(fList);
    if ((history != nullptr ? history->AddCard(card) : ListInputC(fList, card)) != 1)
        return false;
    fList->ismodify = 1;
    return true;
}
