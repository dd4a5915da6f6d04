/*
 * Puts process-wide settings in place for a test and turns lists into plain vectors that
 * assertions can compare. The two guards save the old diagnostics stream or DRAVO_THREADS value
 * when built and put it back when destroyed, so nested ones must end in reverse order. Lists from
 * the two builders belong to the caller, who deletes them.
 */
#pragma once
// Shared helpers of the card store tests: notice and progress recorders,
// diagnostics capture, small lists and files.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/support/Diagnostics.h"
#include "platform/support/StringUtil.h"
#include "store/ListOps.h"
#include "store/ProgramFolder.h"
#include "store/StatusReceiver.h"
#include "tests/support/NoticeRecorder.h"
#include "tests/support/TestEnv.h"

namespace storetest {

using testenv::NoticeRecorder;

// Captures the diagnostics channel while it lives.
class DiagCapture
{
  public:
    DiagCapture()
    {
        fOld = DiagnosticsStream();
        fStream = open_memstream(&fBuffer, &fSize);
        SetDiagnosticsStream(fStream);
    }
    ~DiagCapture()
    {
        // The old stream goes back before this one closes, so no message reaches a closed stream.
        // The buffer is freed last, since fclose may still flush into it.
        SetDiagnosticsStream(fOld);
        fclose(fStream);
        free(fBuffer);
    }
    std::string text()
    {
        // A memory stream brings fBuffer and fSize up to date only on a flush or close. The text
        // is copied because later output can move the buffer.
        fflush(fStream);
        return std::string(fBuffer, fSize);
    }

  private:
    FILE* fOld;
    FILE* fStream;
    char* fBuffer = nullptr;
    size_t fSize = 0;
};

struct StatusCall
{
    char kind; // 'S'how, 'U'pdate, 'H'ide
    float value;
    float max;
    bool operator==(const StatusCall& other) const
    {
        return kind == other.kind && value == other.value && max == other.max;
    }
};

class StatusRecorder : public StatusReceiver
{
  public:
    explicit StatusRecorder(ListHead* list = nullptr) : fList(list) {}
    void ShowStatusBar() override { calls.push_back({'S', 0, 0}); }
    void UpdateStatusBar(float value, float max) override
    {
        calls.push_back({'U', value, max});
        // Read during the call, as progress may change later. Only updates add an entry: the calls
        // S, U, U, H leave four in calls but two here.
        if (fList != nullptr)
            progressSeen.push_back(fList->progress);
    }
    void HideStatusBar() override { calls.push_back({'H', 0, 0}); }

    std::vector<StatusCall> calls;
    std::vector<int> progressSeen;

  private:
    ListHead* fList;
};

inline ListHead* MakeList(const std::vector<std::string>& cards)
{
    ListHead* list = ListCreate();
    for (const std::string& card : cards)
        ListInputC(list, card.c_str());
    return list;
}

// The same for long lists: appended as a load does, indexed once.
inline ListHead* MakeLongList(const std::vector<std::string>& cards)
{
    ListHead* list = ListCreate();
    for (const std::string& card : cards)
        ListInputWhileLoading(list, card.c_str());
    ListBuildIndexAfterLoading(list);
    return list;
}

inline std::vector<std::string> Cards(ListHead* list)
{
    std::vector<std::string> cards;
    for (Knot* node = list->first; node != nullptr; node = node->next)
        cards.emplace_back(node->card->text);
    return cards;
}

inline std::vector<int> Tags(ListHead* list)
{
    std::vector<int> tags;
    for (Knot* node = list->first; node != nullptr; node = node->next)
        tags.push_back(node->tag);
    return tags;
}

// True when index, count and chain agree.
inline bool Consistent(ListHead* list)
{
    // The bound is tested before index[n] is read, which also ends the walk on a looped chain.
    // With anzahl 2 and three nodes, the third stops at n = 2. An empty list must have null last
    // and index.
    uint32 n = 0;
    Knot* prev = nullptr;
    for (Knot* node = list->first; node != nullptr; prev = node, node = node->next, n++) {
        if (node->prev != prev)
            return false;
        if (list->index == nullptr || n >= list->anzahl || list->index[n] != node)
            return false;
    }
    return n == list->anzahl && list->last == prev && (n != 0 || list->index == nullptr);
}

// Points path2app at the test's program folder and makes its sub-folders.
inline std::string UseProgramFolder()
{
    std::string dir = testenv::ProgramDir();
    BoundedCopy(path2app, dir.c_str(), sizeof(path2app));
    // The suffix joins dir without a separator. The result is ignored, so a folder already there
    // is simply used again.
    mkdir((dir + "_DATA").c_str(), 0755);
    mkdir((dir + "_RESULTS").c_str(), 0755);
    return dir;
}

// DRAVO_THREADS for the lifetime of the guard (null: unset).
class ThreadsSetting
{
  public:
    explicit ThreadsSetting(const char* value)
    {
        const char* old = getenv("DRAVO_THREADS");
        fHad = old != nullptr;
        // Copied at once, because setenv and unsetenv may invalidate what getenv returned. fHad
        // tells an empty value from an unset one.
        if (fHad)
            fOld = old;
        if (value != nullptr)
            setenv("DRAVO_THREADS", value, 1);
        else
            unsetenv("DRAVO_THREADS");
    }
    ~ThreadsSetting()
    {
        if (fHad)
            setenv("DRAVO_THREADS", fOld.c_str(), 1);
        else
            unsetenv("DRAVO_THREADS");
    }

  private:
    bool fHad = false;
    std::string fOld;
};

// Keeps zero bytes: {1, 0, 255} gives a string of length 3.
inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

} // namespace storetest
