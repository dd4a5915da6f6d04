#pragma once
// Time, sleeping, counting semaphores and the attention signal.

#include "SupportDefs.h"

typedef int32 sem_id;

// Sleeps the calling thread only.
status_t snooze(bigtime_t microseconds);
// Microseconds since an arbitrary fixed point, for measuring intervals.
bigtime_t system_time();

sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t release_sem(sem_id sem);

// An audible signal: the terminal bell on standard error, or the display's
// when the interface kit installs one.
void beep();
void set_beep_hook(void (*hook)());
