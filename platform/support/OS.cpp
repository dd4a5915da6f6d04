/*
 * Provides sleeping, a steady clock, counting semaphores and the beep. Semaphores live in a map
 * from id to shared state: acquire and release look the id up under the map's lock, then work
 * under the semaphore's own mutex. The two locks are never held together, so a blocked acquire
 * holds up no other semaphore.
 */
#include "OS.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

status_t snooze(bigtime_t microseconds)
{
    if (microseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    return B_OK;
}

bigtime_t system_time()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

struct Semaphore
{
    std::mutex mutex;
    std::condition_variable cond;
    int32 count = 0;
    bool deleted = false;
};

std::mutex sSemLock;
std::map<sem_id, std::shared_ptr<Semaphore>> sSems;
sem_id sNextSem = 1;

std::shared_ptr<Semaphore> FindSem(sem_id sem)
{
    std::lock_guard<std::mutex> guard(sSemLock);
    auto it = sSems.find(sem);
    return it == sSems.end() ? nullptr : it->second;
}

void (*sBeepHook)() = nullptr;

} // namespace

sem_id create_sem(int32 count, const char*)
{
    if (count < 0)
        return B_BAD_VALUE;
    auto sem = std::make_shared<Semaphore>();
    sem->count = count;
    std::lock_guard<std::mutex> guard(sSemLock);
    sem_id id = sNextSem++;
    sSems[id] = sem;
    return id;
}

status_t delete_sem(sem_id id)
{
    // Waiting threads hold their own shared pointers, so the semaphore outlives its map entry.
    // Erasing it first stops new lookups; setting the flag then wakes all waiters, which return
    // B_BAD_SEM_ID.
    std::shared_ptr<Semaphore> sem;
    {
        std::lock_guard<std::mutex> guard(sSemLock);
        auto it = sSems.find(id);
        if (it == sSems.end())
            return B_BAD_SEM_ID;
        sem = it->second;
        sSems.erase(it);
    }
    std::lock_guard<std::mutex> guard(sem->mutex);
    sem->deleted = true;
    sem->cond.notify_all();
    return B_OK;
}

status_t acquire_sem(sem_id id)
{
    auto sem = FindSem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    std::unique_lock<std::mutex> guard(sem->mutex);
    // The predicate is tested again after each wakeup, so spurious ones do no harm. Deletion is
    // checked first below: a deleted semaphore fails even when its count is positive.
    sem->cond.wait(guard, [&] { return sem->deleted || sem->count > 0; });
    if (sem->deleted)
        return B_BAD_SEM_ID;
    sem->count--;
    return B_OK;
}

status_t release_sem(sem_id id)
{
    auto sem = FindSem(id);
    if (!sem)
        return B_BAD_SEM_ID;
    std::lock_guard<std::mutex> guard(sem->mutex);
    sem->count++;
    sem->cond.notify_one();
    return B_OK;
}

void set_beep_hook(void (*hook)())
{
    sBeepHook = hook;
}

void beep()
{
    if (sBeepHook) {
        sBeepHook();
        return;
    }
    fputc('\a', stderr);
    fflush(stderr);
}
