#pragma once
// Records the text of every alert, and of every notice of the engine, in one
// list instead of showing it, while it lives. For programs with windows only:
// the engine's tests record notices alone (NoticeRecorder.h).

#include "platform/interface/Alert.h"
#include "tests/support/NoticeRecorder.h"

namespace testenv {

class AlertRecorder : public NoticeRecorder
{
  public:
    AlertRecorder() { BAlert::SetGoHook(&Record); }
    ~AlertRecorder() { BAlert::SetGoHook(nullptr); }

  private:
    static int32 Record(const BAlert& alert)
    {
        Texts().push_back(alert.Text());
        return 0;
    }
};

} // namespace testenv
