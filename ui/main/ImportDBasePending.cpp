// Until the dBase import lands, the window refuses it plainly.

#include "ui/main/VyDbWindow.h"

void VyDbWindow::Import_DBase(BPath)
{
    ToInfoLine(" dBase import is not available yet");
}
