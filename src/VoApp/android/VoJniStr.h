// Text conversions between the engine's byte strings and the JVM's modified
// UTF-8 (the encoding JNI's GetStringUTFChars hands out and NewStringUTF
// expects). Modified UTF-8 differs from UTF-8 in two places: U+0000 is the
// two bytes C0 80, and characters above U+FFFF are two three-byte encoded
// UTF-16 surrogates (six bytes) instead of one four-byte sequence.
#pragma once

#include <string>

namespace Vo3d {

// Modified UTF-8 from the JVM to the UTF-8 the engine and the file system
// use: every encoded surrogate pair becomes the four-byte sequence of its
// character. Everything else is copied unchanged, including C0 80 (so the
// text stays a valid C string) and unpaired surrogates (so the text comes
// back unchanged through modUtf8FromBytes).
std::string utf8FromModUtf8(const std::string& s);

// Any byte string to valid modified UTF-8, safe for NewStringUTF: well-formed
// one- to three-byte UTF-8 sequences (encoded surrogates and C0 80 included)
// are copied, a NUL byte becomes C0 80, a four-byte sequence becomes its
// surrogate pair, and every byte that starts no well-formed sequence becomes
// U+FFFD (EF BF BD).
std::string modUtf8FromBytes(const std::string& s);

// Whether s is valid modified UTF-8 (what modUtf8FromBytes returns unchanged).
bool isModUtf8(const std::string& s);

} // namespace Vo3d
