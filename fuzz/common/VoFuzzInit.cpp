// Start-up of every fuzz target: broken inputs log, and printing the lines
// would slow the fuzzer down.
#include "VoFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vofuzz::quietLog();
    return 0;
}
