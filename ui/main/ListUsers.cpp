// The windows that hold a plain pointer to a list, told before it goes.

#include <algorithm>
#include <vector>

#include "platform/support/SupportDefs.h"
#include "ui/main/MainPart.h"

namespace {

std::vector<ListUser*>& Users()
{
    static std::vector<ListUser*> users;
    return users;
}

} // namespace

void AddListUser(ListUser* user)
{
    if (user != nullptr && std::find(Users().begin(), Users().end(), user) == Users().end())
        Users().push_back(user);
}

void RemoveListUser(ListUser* user)
{
    auto& users = Users();
    users.erase(std::remove(users.begin(), users.end(), user), users.end());
}

void ListGoing(ListHead* list)
{
    // A user may remove itself (or others) while it is told: walk a copy and
    // skip those that are gone meanwhile.
    std::vector<ListUser*> snapshot = Users();
    for (ListUser* user : snapshot) {
        auto& users = Users();
        if (std::find(users.begin(), users.end(), user) != users.end())
            user->ListGoing(list);
    }
}
