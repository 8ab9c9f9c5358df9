// UTF-8 decoding for text layout.
#pragma once

#include <cstdint>

namespace Vo3d {

constexpr uint32_t K_cpReplacement = 0xFFFD;

// Decodes the code point at p (p < end) and moves p past it. A byte that does
// not start a well-formed sequence (stray continuation byte, overlong form,
// surrogate, value above U+10FFFF, sequence cut by end) gives U+FFFD and
// moves p by one byte only, so the rest of the text still decodes. Never
// reads at or past end.
uint32_t utf8Next(const char*& p, const char* end);

// C0 and C1 control characters and DEL: they take no room in a line.
inline bool isControlCp(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

} // namespace Vo3d
