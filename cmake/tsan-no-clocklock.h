// Forced into every file of the ThreadSanitizer build. The sanitizer does not
// see pthread_mutex_clocklock, which libstdc++ uses for timed mutexes, and then
// reports every unlock of such a mutex as an unlock of an unlocked one. Without
// this macro the timed locks go through pthread_mutex_timedlock, which it sees.
#pragma once
#include <bits/c++config.h>
#undef _GLIBCXX_USE_PTHREAD_MUTEX_CLOCKLOCK
