#pragma once
// Which threads are workers. A worker never waits for the person in front of
// the program: a question is asked before a run or after it, and results travel
// to the GUI thread as values. To catch a slip early, the threads that do a
// run's work are marked while they do it (the parallel runner's workers, every
// RunHandle thread), and each channel entry point that would block on the GUI
// (a message box, anything that touches a window) calls `expectNotOnWorker`.

namespace rz {

// Marks the calling thread as a worker while it lives.
class WorkerThreadMark {
public:
    WorkerThreadMark();
    ~WorkerThreadMark();
    WorkerThreadMark(const WorkerThreadMark&) = delete;
    WorkerThreadMark& operator=(const WorkerThreadMark&) = delete;

private:
    bool previous_;
};

bool onWorkerThread();

// Debug builds: called from a marked thread, prints which entry point was
// called and aborts. Release builds check nothing.
void expectNotOnWorker(const char* entryPoint);

}  // namespace rz
