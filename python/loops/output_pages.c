/* Fresh output arrays made ready for writing in one system call (see
 * array_loops.h). A large new array is memory the process has never
 * touched: left to the loop, its first write to each page traps into the
 * kernel, once per 4 KiB, and in a virtual machine such a trap costs more
 * than the library calls that fill the page. */
#include "array_loops.h"

#if defined(__linux__)
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

/* Linux 5.14 and later; older C headers lack the name. */
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

void tovrak3MathLoops_populateOutput(void *start, size_t bytes) {
#if defined(__linux__)
    if (bytes == 0) {
        return;
    }
    const uintptr_t pageSize = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t first = (uintptr_t)start & ~(pageSize - 1);
    const uintptr_t end = (uintptr_t)start + bytes;
    /* Only advice: it changes no byte. Where the kernel does not know it
     * (before 5.14, EINVAL) or cannot follow it, the loop's own writes fault
     * the pages in as they always did. */
    (void)madvise((void *)first, end - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}
