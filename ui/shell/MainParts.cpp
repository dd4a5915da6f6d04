// The parts of the main window, in tab order first, then the tool windows.

#include "ui/editor/SingleEdit.h"
#include "ui/import/FormPView.h"
#include "ui/main/MainPart.h"
#include "ui/report/FormBView.h"
#include "ui/report/SelectorWin.h"

std::vector<std::unique_ptr<MainPart>> MakeMainParts()
{
    std::vector<std::unique_ptr<MainPart>> parts;
    parts.push_back(MakeTablePart());
    parts.push_back(MakeInfoPart());
    parts.push_back(MakeFormBPart());
    parts.push_back(MakeImporterPart());
    parts.push_back(MakeSelectorPart());
    parts.push_back(MakeEditorPart());
    return parts;
}
