#pragma once
// Records the text of every notice of the engine instead of showing it,
// while it lives.

#include <string>
#include <vector>

#include "store/NoticeReceiver.h"

namespace testenv {

class NoticeRecorder : NoticeReceiver
{
  public:
    NoticeRecorder()
    {
        Texts().clear();
        SetNoticeReceiver(this);
    }
    ~NoticeRecorder() { SetNoticeReceiver(nullptr); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    const std::vector<std::string>& texts() const { return Texts(); }
    void clear() { Texts().clear(); }

  protected:
    // One list for the process: the alert hook is a plain function.
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }

  private:
    void Notice(const char* text, notice_kind) override { Texts().push_back(text); }
};

} // namespace testenv
