// URIs of glTF buffers and images: base64 "data:" URIs and relative file
// references. A file reference may not leave the document's folder: an
// absolute path, a scheme ("http:", "file:"), a drive letter or a ".."
// that climbs above the folder is refused; percent escapes are decoded.
//
// File references: the checks apply to the decoded URI, with a backslash
// taken as "/" (and written as "/" into the path). A colon in the first segment
// (a scheme or a drive, written or escaped) and a raw "?" or "#" (a query
// or fragment) are refused. "." segments and empty ones are dropped and
// each ".." takes back the segment before it, so the path handed out
// names the file directly ("a/../b.bin" gives "b.bin").
// Data URIs: the base64 must come in padded groups of 4 ("=" or "==" only
// at the end); any other character, white space included, is refused.
#pragma once

#include "VoGltfDoc.h"

namespace Vo3d {
namespace gltf {

// Whether sUri is a data: URI.
bool isDataUri(const string& sUri);
// Decodes a "data:[<mime>][;base64],<data>" URI; only base64 data is read.
// sMime gets the media type ("" when none). False with a reason in sWhy.
bool decodeDataUri(const string& sUri, std::vector<uint8_t>& out, string& sMime, string& sWhy);
// The path of the file a relative URI names: sFolder (ending in "/" or
// empty) + the decoded URI. False with a reason in sWhy when the URI leaves
// the folder, is empty or holds a NUL or a bad percent escape.
bool resolveFileUri(const string& sUri, const string& sFolder, string& sPath, string& sWhy);

} // namespace gltf
} // namespace Vo3d
