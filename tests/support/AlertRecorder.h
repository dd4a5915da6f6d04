#pragma once
// Records the text of every alert instead of showing it, while it lives.

#include <string>
#include <vector>

#include "platform/interface/Alert.h"

namespace testenv {

class AlertRecorder
{
  public:
    AlertRecorder()
    {
        Texts().clear();
        BAlert::SetGoHook(&Record);
    }
    ~AlertRecorder() { BAlert::SetGoHook(nullptr); }
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    const std::vector<std::string>& texts() const { return Texts(); }
    void clear() { Texts().clear(); }

  private:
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
