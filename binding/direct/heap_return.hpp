/* Gives the allocator's free memory back to the system after a data set is freed.
 *
 * A data set frees many blocks at once: the small ones of its headers, property lists
 * and description, and blocks between 128 KiB and a few MiB. glibc raises its mmap
 * threshold (and with it its trim threshold, to twice that) the first time it frees a
 * mapped block, so later blocks of that size come from the heap, and what a retired
 * data set leaves free there stays resident under the blocks of the next one: about
 * 1 KB per reload, up to some 14 MiB. Trimming after each free returns the free pages
 * at once. Elsewhere than glibc this does nothing. */
#ifndef QVX_DIRECT_HEAP_RETURN_HPP
#define QVX_DIRECT_HEAP_RETURN_HPP

namespace qvx_direct {

// Returns the whole free pages of every malloc arena to the system.
void returnFreedHeap();

}  // namespace qvx_direct

#endif
