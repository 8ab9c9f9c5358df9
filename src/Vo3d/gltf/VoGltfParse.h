// The JSON of a glTF document into TDoc records. Checks every member the
// engine reads for its JSON type and range and every reference for an
// existing item; the first fault stops the reading with its JSON path.
// Members the engine does not read (extras, filters, accessor min/max,
// skin.skeleton) are not looked at.
#pragma once

#include "VoGltfJson.h"

namespace Vo3d {
namespace gltf {

// The extensions the engine reads; any other one in extensionsRequired
// refuses the file.
bool isExtensionSupported(const string& sName);

// The whole document. Fills doc; false with the fault.
bool parseDoc(const CJson& root, TDoc& doc);

// The pieces, in the order parseDoc calls them (each needs the item
// counts of the arrays it refers to, which parseDoc sizes first).
bool parseAsset(const CJson& root);
bool parseBuffers(const CJson& root, TDoc& doc);
bool parseAccessors(const CJson& root, TDoc& doc);
bool parseMeshes(const CJson& root, TDoc& doc);
bool parseMaterials(const CJson& root, TDoc& doc);
bool parseTextures(const CJson& root, TDoc& doc);
bool parseNodes(const CJson& root, TDoc& doc);
bool parseScenes(const CJson& root, TDoc& doc);
bool parseLightsCameras(const CJson& root, TDoc& doc);
// Skins and animations (VoGltfParseAnim.cpp): after the nodes.
bool parseSkins(const CJson& root, TDoc& doc);
bool parseAnimations(const CJson& root, TDoc& doc);

} // namespace gltf
} // namespace Vo3d
