#pragma once
// The question before a save replaces a file another program changed, as an
// alert. Enter keeps the file.

#include "platform/interface/Alert.h"
#include "store/ListSave.h"

class AskReplace : public ReplaceQuestion
{
  public:
    bool Replace(const char* text) override
    {
        BAlert* ask = new BAlert("File changed", text, "Replace", "Cancel", nullptr,
                                 B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        return ask->Go() == 0;
    }
};
