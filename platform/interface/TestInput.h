#pragma once
// Real input for tests: Qt mouse, key and drop events sent to the widgets of
// views, so they take the same way into the window's queue as the user's;
// and answers for the pop-up menus and dialogs that open meanwhile.

#include <string>
#include <vector>

#include "platform/support/GraphicsDefs.h"
#include "platform/support/Point.h"
#include "platform/support/SupportDefs.h"

class BView;
class BWindow;

namespace testinput {

// Mouse over a view, in the view's coordinates.
void Press(BView* view, BPoint where, uint32 buttons);
void Move(BView* view, BPoint where, uint32 buttons);
// buttons: those still down after the release.
void Release(BView* view, BPoint where, uint32 released, uint32 buttons = 0);
void Click(BView* view, BPoint where, uint32 button = 0x01);
// Two clicks of the primary button as Qt reports them (the second one a
// double click).
void DoubleClick(BView* view, BPoint where);

// A drop at a point of the window, onto the deepest widget there that takes
// drops, as a file manager or a colour picker would.
void DropColor(BWindow* window, BPoint where, rgb_color color);
// A drop of bytes offered as a colour ("application/x-color"), as a broken
// colour picker sends them.
void DropColorBytes(BWindow* window, BPoint where, const std::string& bytes);
void DropFiles(BWindow* window, BPoint where, const std::vector<std::string>& paths);

// Types text into what has the keyboard focus in the view's window; "\n" is
// the Enter key, "\t" the Tab key.
void Type(BView* view, const char* text);
// Presses one key with modifiers (B_SHIFT_KEY, B_COMMAND_KEY) in what has
// the keyboard focus in the view's window: a special key of the kit
// (B_LEFT_ARROW, B_HOME, B_BACKSPACE...) or a letter, which with
// B_COMMAND_KEY carries its control character as the keyboard gives it.
void Key(BView* view, int32 key, uint32 modifiers = 0);

// The next pop-up menu that opens is answered with arrow keys and Enter:
// entry index (from 0), or Escape for a negative index.
void AnswerNextPopUp(int index);
// The next modal dialog that opens is answered by clicking its button.
void AnswerNextDialog(int button);
// The title, text and button labels of the last dialog answered.
struct DialogSeen
{
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    bool hasIcon = false;
};
DialogSeen LastDialog();

// The close box of the window.
void Close(BWindow* window);

// The file panel that shows: the file is chosen (by name in the panel's
// folder, or as a full path) and the panel's button pressed; a null name
// cancels. False when no panel shows.
bool AnswerFilePanel(const char* file);

// Serves the event loop until the window's queue is empty, no input is
// pending, no message runner has messages left to send to the window and
// nothing in it waits to be drawn (at most timeout microseconds).
bool Settle(BWindow* window, bigtime_t timeout = 2000000);

} // namespace testinput
