// The calling thread's anchor block and message queue. Both are plain
// thread-local handles, so a thread that ends leaves nothing to destroy and a
// stale value is caught by the tables it is looked up in.
#include "window/thread_context.h"

#include "common/anchor.h"

namespace platform::window {
namespace {

thread_local HAB tCurrentAnchor = 0;
thread_local HMQ tCurrentQueue = 0;

}  // namespace

HAB CurrentAnchor() { return tCurrentAnchor; }
void SetCurrentAnchor(HAB hab) { tCurrentAnchor = hab; }
HMQ CurrentQueue() { return tCurrentQueue; }
void SetCurrentQueue(HMQ hmq) { tCurrentQueue = hmq; }

void RecordError(ERRORID error) { SetLastError(tCurrentAnchor, error); }

}  // namespace platform::window
