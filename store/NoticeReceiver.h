#pragma once
// The engine's messages to the user go through one small interface instead
// of alerts, so the engine needs no windows: the program shows each notice
// as an alert, dravo-cli writes it to standard error, tests record it.
// One receiver serves the process; set it once at start (not thread-safe
// against a concurrent SetNoticeReceiver).

enum notice_kind {
    // A failure or refusal the user must see (the program's error alert).
    B_NOTICE_ERROR,
    // What a run did ("... deleted"); a caller that reports its own result
    // may pass it to the diagnostics instead.
    B_NOTICE_OUTCOME,
    // Information with the info alert's look.
    B_NOTICE_INFO,
};

class NoticeReceiver
{
  public:
    virtual ~NoticeReceiver() = default;
    // Shows text (never null) and returns when the user has seen it.
    virtual void Notice(const char* text, notice_kind kind) = 0;
};

// The receiver for every later notice; null restores the default, which
// writes "<title>: <text>" to standard error as an alert without a display
// does.
void SetNoticeReceiver(NoticeReceiver* receiver);
NoticeReceiver* CurrentNoticeReceiver();

// Sends text to the receiver (null text counts as empty).
void UserNotice(const char* text, notice_kind kind = B_NOTICE_ERROR);

// The title an alert of the kind carries ("#E1401 Alert" or none).
const char* NoticeTitle(notice_kind kind);
