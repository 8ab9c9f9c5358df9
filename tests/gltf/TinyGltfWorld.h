// Reference geometry of a glTF file, read with tinygltf: what the engine's
// glTF reader is compared with.
//
// tinyGltfWorld() loads a .glb or .gltf file and walks its default scene
// (scene 0 when there is none) from the roots down, children in order;
// each node's local transform is its matrix, or T * R * S of its
// translation, rotation and scale. For each primitive of each node's mesh
// it gives the triangles' corners in world space: triangle lists, strips
// and fans expanded to triangles in the corner order of their topology;
// points and lines (and primitives without POSITION) left out. Accessors
// are decoded for every component type, normalized integers as floats,
// padded matrix columns skipped, sparse values applied, accessors without a
// buffer view read as zeros. Skins and morph targets are not applied.
//
// walkScene() is that walk on a loaded model with the local transforms and
// vertex positions of a CScenePose: the file's own by default, animated,
// skinned and morphed ones for tinyGltfPose() (TinyGltfPose.h).
#pragma once

#include "TinyGltfMath.h"

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace votest {

// The triangles of one primitive as one node draws it.
struct TWorldPrim {
    int m_node = -1, m_mesh = -1, m_prim = -1, m_material = -1;
    int m_mode = TINYGLTF_MODE_TRIANGLES;
    // The world transform's determinant is negative: front faces are the
    // clockwise ones.
    bool m_isMirrored = false;
    std::vector<TPos3> m_corners; // 3 per triangle
};

struct TWorldScene {
    bool m_isOK = false;
    std::string m_sErr; // tinygltf's error, or what could not be decoded
    int m_scene = -1;   // the scene walked; -1 when the file has none
    std::vector<TWorldPrim> m_prims;

    // Every triangle's corners, primitive after primitive.
    std::vector<TPos3> allCorners() const;
};

// World transforms of the nodes a walk reached (by the first path to each
// when a node has several).
struct TNodeWorlds {
    std::vector<TMat4> m_world; // per node; identity when not reached
    std::vector<bool> m_isReached;
};

// Where a walk takes each node's local transform and each primitive's
// vertex positions from; this base class takes them from the file as it is.
class CScenePose {
public:
    virtual ~CScenePose() = default;
    // nodeLocalMatrix() of the node.
    virtual TMat4 localMatrix(const tinygltf::Model& model, int node) const;
    // World-space positions (x, y, z per vertex) of primitive p, which has
    // POSITION, of node's mesh drawn with the world transform `world`; worlds
    // has every reached node's. Here: POSITION through `world`.
    virtual bool worldPositions(const tinygltf::Model& model, int node, const tinygltf::Primitive& p,
                                const TMat4& world, const TNodeWorlds& worlds, std::vector<double>& out,
                                std::string& sErr) const;
};

TWorldScene tinyGltfWorld(const std::string& sFile);
// The walk of model's default scene with the transforms and positions of pose.
TWorldScene walkScene(const tinygltf::Model& model, const CScenePose& pose);

// Loads sFile with tinygltf (GLB when it starts with "glTF"); images are
// not decoded. False with sErr on failure.
bool loadTinyGltf(const std::string& sFile, tinygltf::Model& model, std::string& sErr);

// The values of accessor a: count x components doubles, element after
// element (matrices column after column). False with sErr when the
// accessor, its views or its buffers are out of range or malformed.
bool readAccessor(const tinygltf::Model& model, int a, std::vector<double>& out, std::string& sErr);

TMat4 nodeLocalMatrix(const tinygltf::Node& node);

// The POSITION values of primitive p (x, y, z per vertex).
bool readPositions(const tinygltf::Model& model, const tinygltf::Primitive& p, std::vector<double>& out,
                   std::string& sErr);

} // namespace votest
