// Reference geometry posed by an animation (see TinyGltfPose.h).
#include "TinyGltfPose.h"

#include "TinyGltfAnimation.h"
#include "TinyGltfDeform.h"

#include <utility>

namespace votest {

namespace {

using tinygltf::Model;

// The walk's transforms and positions under an evaluated animation.
class CAnimatedPose : public CScenePose {
public:
    explicit CAnimatedPose(std::vector<TNodeAnim> nodes) : m_nodes(std::move(nodes)) {}

    // nodeLocalMatrix() takes a node's matrix over its TRS: a node with a
    // matrix keeps it.
    TMat4 localMatrix(const Model& model, int node) const override
    {
        tinygltf::Node n = model.nodes[(size_t)node];
        const TNodeAnim& a = m_nodes[(size_t)node];
        n.translation = a.m_t.empty() ? n.translation : a.m_t;
        n.rotation = a.m_r.empty() ? n.rotation : a.m_r;
        n.scale = a.m_s.empty() ? n.scale : a.m_s;
        return nodeLocalMatrix(n);
    }

    bool worldPositions(const Model& model, int node, const tinygltf::Primitive& p, const TMat4& world,
                        const TNodeWorlds& worlds, std::vector<double>& out, std::string& sErr) const override
    {
        const tinygltf::Node& n = model.nodes[(size_t)node];
        if (!readPositions(model, p, out, sErr) ||
            !morphPositions(model, p, morphWeights(model, node, m_nodes[(size_t)node].m_weights), out, sErr))
            return false;
        if (n.skin >= 0)
            return skinPositions(model, n.skin, p, worlds, out, sErr);
        transformPoints(world, out);
        return true;
    }

private:
    std::vector<TNodeAnim> m_nodes; // one per node of the model
};

} // namespace

TWorldScene tinyGltfPose(const Model& model, int animation, double t)
{
    std::vector<TNodeAnim> nodes(model.nodes.size());
    TWorldScene scene;
    if (animation != -1 && !animateNodes(model, animation, t, nodes, scene.m_sErr))
        return scene;
    return walkScene(model, CAnimatedPose(std::move(nodes)));
}

TWorldScene tinyGltfPose(const std::string& sFile, int animation, double t)
{
    Model model;
    TWorldScene scene;
    if (!loadTinyGltf(sFile, model, scene.m_sErr))
        return scene;
    return tinyGltfPose(model, animation, t);
}

} // namespace votest
