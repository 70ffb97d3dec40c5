/* The one lock of the core: a plain non-recursive mutex, used per cache shard. It
 * lives inside records that are allocated with malloc, so it is created and closed
 * explicitly rather than by constructors. */
#ifndef QUORVEX_THREADING_H
#define QUORVEX_THREADING_H

#include <mutex>
#include <new>

typedef std::mutex quorvexMutex;

static inline void quorvexMutexCreate(quorvexMutex *mutex) { new (mutex) std::mutex(); }
static inline void quorvexMutexLock(quorvexMutex *mutex) { mutex->lock(); }
static inline void quorvexMutexUnlock(quorvexMutex *mutex) { mutex->unlock(); }
static inline void quorvexMutexClose(quorvexMutex *mutex) { mutex->~mutex(); }

#endif
