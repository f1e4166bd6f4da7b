// Whether the processor has the prefetch instructions (the 32-bit build only).
#include "editor/text/prefetch.h"

#if defined(__i386__) && !defined(__SSE__)
const bool CanPrefetch = (__builtin_cpu_init(), __builtin_cpu_supports("sse"));
#endif
