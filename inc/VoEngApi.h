// Export macro of libVoEng.so. The library is built with hidden visibility
// (-fvisibility=hidden -fvisibility-inlines-hidden); only what carries
// VOENG_API is part of its dynamic symbol table, so internal helpers stay
// private, load faster and can change without breaking applications.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define VOENG_API __attribute__((visibility("default")))
#else
#define VOENG_API
#endif
