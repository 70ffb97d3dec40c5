/* Giving freed heap memory back; see heap_return.hpp. */
#include "heap_return.hpp"

#include <cstdlib>  // any C library header defines __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qvx_direct {

void returnFreedHeap() {
#if defined(__GLIBC__)
	malloc_trim(0);
#endif
}

}  // namespace qvx_direct
