// URIs of glTF buffers and images: base64 "data:" URIs and relative file
// references. A file reference may not leave the document's folder: an
// absolute path, a scheme ("http:", "file:"), a drive letter or a ".."
// that climbs above the folder is refused; percent escapes are decoded.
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
