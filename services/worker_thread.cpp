/*
 * A thread-local flag records whether the current thread is marked; each mark saves and restores
 * it, so marks nest.
 */
#include "services/worker_thread.h"

#include <cstdio>
#include <cstdlib>

namespace rz {
namespace {

thread_local bool tWorker = false;

}  // namespace

WorkerThreadMark::WorkerThreadMark() : previous_(tWorker) {
    tWorker = true;
}

WorkerThreadMark::~WorkerThreadMark() {
    tWorker = previous_;
}

bool onWorkerThread() {
    return tWorker;
}

void expectNotOnWorker(const char* entryPoint) {
#ifndef NDEBUG
    // Only marked threads fail here; unmarked callers, such as the GUI thread, pass.
    if (tWorker) {
        std::fprintf(stderr, "a worker thread called %s, which waits for the GUI\n", entryPoint);
        std::abort();
    }
#else
    (void)entryPoint;
#endif
}

}  // namespace rz
