// The program's heap settings and the return of freed memory when idle.

#include "platform/core/Heap.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <malloc.h>

namespace {

// Above this a block has memory of its own, given back when freed; and as
// much free room at the heap's end stays while the program works.
constexpr int HeapBlockLimit = 32 << 20;
constexpr int HeapKeptWhileWorking = 64 << 20;
// Less free memory than this is not worth a return.
constexpr std::size_t HeapReturnWorth = 1 << 20;
constexpr qint64 HeapReturnPauseMs = 1000;

}  // namespace

void GiveBackFreeMemory() { malloc_trim(0); }

void SetUpProgramHeap() {
    static bool done = false;
    if (done) return;
    done = true;
    mallopt(M_MMAP_THRESHOLD, HeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, HeapKeptWhileWorking);
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    if (!loop) return;
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, loop, [] {
        static QElapsedTimer since;
        if (since.isValid() && since.elapsed() < HeapReturnPauseMs) return;
        since.start();
        if (mallinfo2().fordblks >= HeapReturnWorth) GiveBackFreeMemory();
    });
}
