#pragma once
// Records the text of every alert, and of every notice of the engine,
// instead of showing it, while it lives.

#include <string>
#include <vector>

#include "platform/interface/Alert.h"
#include "store/NoticeReceiver.h"

namespace testenv {

class AlertRecorder : NoticeReceiver
{
  public:
    AlertRecorder()
    {
        Texts().clear();
        BAlert::SetGoHook(&Record);
        SetNoticeReceiver(this);
    }
    ~AlertRecorder()
    {
        BAlert::SetGoHook(nullptr);
        SetNoticeReceiver(nullptr);
    }
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    const std::vector<std::string>& texts() const { return Texts(); }
    void clear() { Texts().clear(); }

  private:
    void Notice(const char* text, notice_kind) override { Texts().push_back(text); }
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static int32 Record(const BAlert& alert)
    {
        Texts().push_back(alert.Text());
        return 0;
    }
};

} // namespace testenv
