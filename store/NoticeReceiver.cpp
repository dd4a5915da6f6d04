/*
 * Routes each user message to one process-wide receiver, which is not owned and must stay alive
 * while set, or to standard error when there is none.
 */
#include "store/NoticeReceiver.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<NoticeReceiver*> sReceiver{nullptr};

} // namespace

void SetNoticeReceiver(NoticeReceiver* receiver)
{
    sReceiver.store(receiver);
}

NoticeReceiver* CurrentNoticeReceiver()
{
    return sReceiver.load();
}

const char* NoticeTitle(notice_kind kind)
{
    return kind == B_NOTICE_INFO ? "" : "#E1401 Alert";
}

void UserNotice(const char* text, notice_kind kind)
{
    if (text == nullptr)
        text = "";
    // Loaded once, so the pointer tested is the pointer called.
    if (NoticeReceiver* receiver = sReceiver.load()) {
        receiver->Notice(text, kind);
        return;
    }
    fprintf(stderr, "%s: %s\n", NoticeTitle(kind), text);
    fflush(stderr);
}
