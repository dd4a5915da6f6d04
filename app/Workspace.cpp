#include "app/Workspace.h"

#include <algorithm>
#include <cstring>

#include "report/VyVarRam.h"
#include "store/ListOps.h"

Workspace::Workspace() = default;

Workspace::~Workspace()
{
    CloseAll();
}

void Workspace::SetCurrent(ListHead* list)
{
    fCurrent = IsLoaded(list) ? list : nullptr;
}

ListHead* Workspace::FindLoaded(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (ListHead* list : fLists)
        if (strcmp(list->DFName, name) == 0)
            return list;
    return nullptr;
}

bool Workspace::IsLoaded(const ListHead* list) const
{
    return list != nullptr && std::find(fLists.begin(), fLists.end(), list) != fLists.end();
}

void Workspace::AddList(ListHead* list)
{
    if (list != nullptr && !IsLoaded(list))
        fLists.push_back(list);
}

void Workspace::CloseList(ListHead* list)
{
    if (!IsLoaded(list))
        return;
    ListGoing(list);
    fLists.erase(std::remove(fLists.begin(), fLists.end(), list), fLists.end());
    if (fCurrent == list)
        fCurrent = nullptr;
    ListDelAll(list);
}

void Workspace::CloseAll()
{
    while (!fLists.empty())
        CloseList(fLists.back());
}

VyVarRam* Workspace::vvr()
{
    if (fReportStore == nullptr) {
        auto store = std::make_unique<VyVarRam>();
        if (!store->Init("GUI_eins", 5120))
            return nullptr;
        fReportStore = std::move(store);
    }
    return fReportStore.get();
}

void Workspace::DeleteReportStore()
{
    fReportStore.reset();
}

void Workspace::AddListUser(ListUser* user)
{
    if (user != nullptr && std::find(fUsers.begin(), fUsers.end(), user) == fUsers.end())
        fUsers.push_back(user);
}

void Workspace::RemoveListUser(ListUser* user)
{
    fUsers.erase(std::remove(fUsers.begin(), fUsers.end(), user), fUsers.end());
}

void Workspace::ListGoing(ListHead* list)
{
    // A user may remove itself (or others) while it is told.
    std::vector<ListUser*> snapshot = fUsers;
    for (ListUser* user : snapshot)
        if (std::find(fUsers.begin(), fUsers.end(), user) != fUsers.end())
            user->ListGoing(list);
}

Workspace& TheWorkspace()
{
    static Workspace workspace;
    return workspace;
}

ProgramSettings& TheSettings()
{
    return TheWorkspace().settings;
}
