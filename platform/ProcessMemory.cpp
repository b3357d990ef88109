/*
 * Under glibc, trims free heap memory back to the system; elsewhere the call does nothing.
 */
#include "platform/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReleaseUnusedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
