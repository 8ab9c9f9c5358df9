// Reading a glTF file: container, JSON, checks, buffers, meshes, materials
// and pictures into a TGltfRead, without the engine and without GL.
#include "VoGltfRead.h"

#include "VoGltfAccessor.h"
#include "VoGltfAnimRead.h"
#include "VoGltfBounds.h"
#include "VoGltfGlb.h"
#include "VoGltfImages.h"
#include "VoGltfMaterial.h"
#include "VoGltfNodes.h"
#include "VoGltfParse.h"
#include "VoGltfPrimitive.h"
#include "ctl/ctlFileIn.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace Vo3d {
namespace gltf {

namespace {

// Larger files are refused before they are read.
constexpr size_t K_maxFile = sizeof(size_t) >= 8 ? (size_t)1 << 30 : (size_t)512 << 20;

bool readBytes(const string& sFile, std::vector<unsigned char>& bytes, TFault& fault)
{
    // The limit is given in MiB by shifting out 20 bits: the 64-bit limit of 1 << 30 bytes prints
    // as 1024, the 32-bit one as 512.
    switch (readWholeFile(sFile, bytes, K_maxFile)) {
    case TE_fileRead::OK: return true;
    case TE_fileRead::CannotOpen: return fault.fail("", "cannot open the file");
    case TE_fileRead::NotRegular: return fault.fail("", "not a regular file");
    case TE_fileRead::TooLarge: return fault.fail("", "file too large (limit " + std::to_string(K_maxFile >> 20) + " MiB)");
    case TE_fileRead::ReadError: return fault.fail("", "cannot read the file");
    case TE_fileRead::OutOfMemory: return fault.fail("", "out of memory reading the file");
    }
    return false;
}

// The nodes under the scene's roots (the graph is a checked forest).
std::vector<bool> reachableNodes(const TDoc& doc, const std::vector<size_t>& roots)
{
    // An explicit stack replaces recursion, so a deep tree costs no call stack. The loop ends,
    // with each node taken once, only because checkNodeGraph() has already refused cycles, shared
    // children and roots listed twice.
    std::vector<bool> isIn(doc.m_nodes.size(), false);
    std::vector<size_t> todo(roots);
    while (!todo.empty()) {
        const size_t n = todo.back();
        todo.pop_back();
        isIn[n] = true;
        todo.insert(todo.end(), doc.m_nodes[n].m_children.begin(), doc.m_nodes[n].m_children.end());
    }
    return isIn;
}

// The texture reference whose coordinates primitive prim reads; null for none.
const TTexRef* primTexRef(const TDoc& doc, const TPrimitive& prim)
{
    // The result points into doc, so the materials must stay where they are while it is in use. A
    // material without a base texture gives null just as no material does, and buildPrimitive()
    // then takes coordinate set 0 untransformed.
    if (prim.m_material != K_none && doc.m_materials[prim.m_material].m_baseTex.m_texture != K_none)
        return &doc.m_materials[prim.m_material].m_baseTex;
    return nullptr;
}

// Does one read and is then thrown away: the members are filled step by step by run() and never
// reset. The constructor arguments are kept as references and must outlive the reader.
class CReader {
public:
    CReader(const string& sFile, const TReadCfg& cfg, TGltfRead& out, TFault& fault)
        : m_sFile(sFile), m_cfg(cfg), m_out(out), m_fault(fault)
    {
    }
    // The file, or bytes given for it (its folder still holds what it names).
    bool run();
    bool run(std::vector<unsigned char>&& bytes);

private:
    bool parse();
    void markUsed();
    bool markSkins();
    bool checkMeshBytes();
    bool readMeshes();
    bool readMesh(size_t m);
    void readMaterials();
    void readNodes();
    bool readImagesAndMeshes();
    void warn(const string& s) const { logWarn("VoGltf::read() [" + m_sFile + "]: " + s); }

    const string& m_sFile;
    const TReadCfg& m_cfg;
    TGltfRead& m_out;
    TFault& m_fault;
    // The JSON and BIN chunks found by parse() are views into this array, so it must not be
    // changed or moved while they are in use.
    std::vector<unsigned char> m_bytes;
    TDoc m_doc;
    CBufferStore m_bufs;
    // Indexed by the document's node, mesh and image numbers; filled by markUsed(), which must run
    // before any step that asks what the scene shows.
    std::vector<bool> m_isNodeIn, m_isMeshUsed, m_isImgUsed;
    std::vector<size_t> m_meshJointNum; // per mesh: fewest joints of the skins showing it (0: none)
    bool m_hasSkippedPrims = false;
};

bool CReader::parse()
{
    // Without the GLB magic the whole file is taken as JSON text; otherwise splitGlb() narrows the
    // view to the JSON chunk.
    TBytes json{m_bytes.data(), m_bytes.size()}, bin;
    if (isGlb(m_bytes.data(), m_bytes.size()) && !splitGlb(m_bytes.data(), m_bytes.size(), json, bin, m_fault))
        return false;
    CJsonDoc jdoc;
    // The order matters: parseDoc() proves that every index names an item, and checkNodeGraph()
    // follows those indices. The parser may go at the end of this function because m_doc holds
    // plain records, not JSON values.
    if (!jdoc.parse(json.m_p, json.m_n, m_fault) || !parseDoc(jdoc.root(m_fault), m_doc) ||
        !checkNodeGraph(m_doc, m_fault))
        return false;
    return m_bufs.load(m_doc, sFilePath(m_sFile), bin, m_fault);
}

// Use is passed down from shown nodes to meshes, then to materials, then to images. A material
// found only on lines or points stays unused, so its picture is not decoded for it.
void CReader::markUsed()
{
    m_out.m_roots = sceneRoots(m_doc);
    m_isNodeIn = reachableNodes(m_doc, m_out.m_roots);
    m_isMeshUsed.assign(m_doc.m_meshes.size(), false);
    m_isImgUsed.assign(m_doc.m_images.size(), false);
    std::vector<bool> isMatUsed(m_doc.m_materials.size(), false);
    for (size_t n = 0; n < m_doc.m_nodes.size(); n++) {
        const size_t m = m_doc.m_nodes[n].m_mesh;
        if (!m_isNodeIn[n] || m == K_none)
            continue;
        m_isMeshUsed[m] = true;
        for (const TPrimitive& p : m_doc.m_meshes[m].m_prims)
            if (p.m_material != K_none && isTriangleMode(p.m_mode))
                isMatUsed[p.m_material] = true;
    }
    for (size_t i = 0; i < isMatUsed.size(); i++) {
        const size_t t = m_doc.m_materials[i].m_baseTex.m_texture;
        if (isMatUsed[i] && t != K_none && m_doc.m_textures[t].m_source != K_none)
            m_isImgUsed[m_doc.m_textures[t].m_source] = true;
    }
}

// Skins shown in the scene: their joints are in it, and each mesh they
// skin learns how many joints its vertices may name.
bool CReader::markSkins()
{
    m_meshJointNum.assign(m_doc.m_meshes.size(), 0);
    for (size_t n = 0; n < m_doc.m_nodes.size(); n++) {
        const TNode& node = m_doc.m_nodes[n];
        if (!m_isNodeIn[n] || node.m_skin == K_none)
            continue;
        if (!checkSkinJoints(m_doc, node.m_skin, m_isNodeIn, m_fault))
            return false;
        size_t& num = m_meshJointNum[node.m_mesh];
        const size_t joints = m_doc.m_skins[node.m_skin].m_joints.size();
        // The smallest skin decides, since the same vertices are drawn with each of them: with
        // skins of 40 and 25 joints the mesh gets 25, as joint 30 would not exist in the second. A
        // 0 means no skin was seen yet, so it must not enter the minimum.
        num = num == 0 ? joints : std::min(num, joints);
    }
    return true;
}

bool CReader::readMesh(size_t m)
{
    const TMesh& mesh = m_doc.m_meshes[m];
    TMeshRead& out = m_out.m_meshes[m];
    out.m_sName = mesh.m_sName;
    for (size_t p = 0; p < mesh.m_prims.size(); p++) {
        const TPrimitive& prim = mesh.m_prims[p];
        if (!isTriangleMode(prim.m_mode)) {
            m_hasSkippedPrims = true;
            continue;
        }
        const TTexRef* pTex = primTexRef(m_doc, prim);
        TPrimRead pr;
        pr.m_material = prim.m_material;
        // The path uses the document's primitive number p. It can differ from the place in
        // out.m_prims, where skipped primitives leave no entry.
        const string sPath = pathAt("meshes", m) + pathAt(".primitives", p);
        if (!buildPrimitive(m_doc, m_bufs, prim, sPath, pTex, pr.m_mesh, m_fault) ||
            !readDeform(m_doc, m_bufs, m, p, m_meshJointNum[m], pr.m_deform, m_fault))
            return false;
        pr.m_mesh.m_sName = mesh.m_sName;
        out.m_prims.push_back(std::move(pr));
    }
    meshBounds(out); // here, beside the pictures' decoding, not after it
    return true;
}

// The meshes in use and the animations, together, within
// cfg.m_maxMeshBytes: checked on the accessors' counts before any is read
// (meshes are read once, however many nodes show them).
bool CReader::checkMeshBytes()
{
    uint64_t total = 0;
    for (size_t m = 0; m < m_doc.m_meshes.size(); m++)
        for (size_t p = 0; m_isMeshUsed[m] && p < m_doc.m_meshes[m].m_prims.size(); p++) {
            const TPrimitive& prim = m_doc.m_meshes[m].m_prims[p];
            if (!isTriangleMode(prim.m_mode))
                continue;
            total += primitiveBytes(m_doc, prim, primTexRef(m_doc, prim)) +
                     deformBytes(m_doc, prim, m_meshJointNum[m] > 0);
            // Testing after each primitive lets the fault name the one that passes the limit: with
            // 512 MiB allowed and primitives of 300, 200 and 100 MiB, the third is refused. A
            // total equal to the limit is accepted.
            if (total > m_cfg.m_maxMeshBytes)
                return m_fault.fail(pathAt("meshes", m) + pathAt(".primitives", p),
                                    "the meshes would take more than " + std::to_string(m_cfg.m_maxMeshBytes >> 20) +
                                        " MiB");
        }
    if (total + animBytes(m_doc) > m_cfg.m_maxMeshBytes)
        return m_fault.fail("animations", "the meshes and animations would take more than " +
                                              std::to_string(m_cfg.m_maxMeshBytes >> 20) + " MiB");
    return true;
}

bool CReader::readMeshes()
{
    // Unused meshes keep an empty entry, so the mesh numbers in the nodes stay valid without
    // renumbering.
    m_out.m_meshes.resize(m_doc.m_meshes.size());
    for (size_t m = 0; m < m_doc.m_meshes.size(); m++)
        if (m_isMeshUsed[m] && !readMesh(m))
            return false;
    return true;
}

void CReader::readMaterials()
{
    // Materials and textures are all copied, used or not, and in order: primitives and materials
    // refer to them by the document's numbers.
    for (const TMaterialDef& def : m_doc.m_materials) {
        TMatRead mr;
        mr.m_sName = def.m_sName;
        mr.m_mat = engineMaterial(def);
        mr.m_texture = def.m_baseTex.m_texture;
        m_out.m_mats.push_back(std::move(mr));
    }
    for (const TTexture& t : m_doc.m_textures) {
        TTexRead tr;
        tr.m_image = t.m_source;
        if (t.m_sampler != K_none) {
            tr.m_wrapS = m_doc.m_samplers[t.m_sampler].m_wrapS;
            tr.m_wrapT = m_doc.m_samplers[t.m_sampler].m_wrapT;
        }
        m_out.m_texs.push_back(tr);
    }
}

void CReader::readNodes()
{
    size_t nNotTRS = 0, firstNotTRS = 0;
    m_out.m_nodes.resize(m_doc.m_nodes.size());
    for (size_t i = 0; i < m_doc.m_nodes.size(); i++) {
        const TNode& n = m_doc.m_nodes[i];
        TNodeRead& o = m_out.m_nodes[i];
        o.m_sName = n.m_sName;
        // nodeTRS() must stay first in the condition, because it also fills the transform of nodes
        // outside the scene. Only shown nodes are counted: if nodes 4 and 9 fail, firstNotTRS is 4
        // and nNotTRS is 2, giving a single warning.
        if (!nodeTRS(n, o.m_pos, o.m_quat, o.m_scale) && m_isNodeIn[i] && nNotTRS++ == 0)
            firstNotTRS = i;
        o.m_mesh = n.m_mesh;
        o.m_light = n.m_light;
        o.m_skin = n.m_skin;
        // A node's own weights win over its mesh's defaults. The resize below then gives one
        // weight per morph target, so a mesh with three targets and no weights anywhere gets three
        // zeros.
        if (n.m_hasWeights)
            o.m_weights = n.m_weights;
        else if (n.m_mesh != K_none)
            o.m_weights = m_doc.m_meshes[n.m_mesh].m_weights;
        if (n.m_mesh != K_none)
            o.m_weights.resize(m_doc.m_meshes[n.m_mesh].targetNum(), 0.0f);
        o.m_children = n.m_children;
        // A camera is added once for each shown node that carries it, in node order, so two nodes
        // sharing one give two entries.
        if (n.m_camera != K_none && m_isNodeIn[i])
            m_out.m_cameras.push_back(m_doc.m_cameras[n.m_camera]);
    }
    if (nNotTRS > 0)
        warn(pathAt("nodes", firstNotTRS) + ".matrix is not a translation, rotation and scale (" +
             std::to_string(nNotTRS) + " such nodes): the nearest one is used");
}

// Joins a thread when leaving the scope, also on an exception.
struct CJoiner {
    std::thread m_t;
    ~CJoiner()
    {
        // Destroying a std::thread that is still joinable ends the program. Entries whose thread
        // never started are not joinable and are passed over.
        if (m_t.joinable())
            m_t.join();
    }
};

// Pictures decode on threads of their own (m_threads - 1 of them) while
// the meshes are read; this thread joins them once the meshes are done.
bool CReader::readImagesAndMeshes()
{
    std::vector<TImgSource> srcs;
    if (!findImageSources(m_doc, m_bufs, sFilePath(m_sFile), m_isImgUsed, srcs, m_fault))
        return false;
    // The queue refers to srcs and the workers refer to the queue. Locals are destroyed in reverse
    // order, so the workers, declared last, are joined before either goes away; keep this order.
    CImageQueue queue(srcs, m_cfg.m_maxImageBytes, m_out.m_imgs);
    // The calling thread counts as one: m_threads of 4 starts 3 workers, 1 or less starts none,
    // and 100 is cut to 16 and starts 15.
    std::vector<CJoiner> workers((size_t)std::max(0, std::min(m_cfg.m_threads, 16) - 1));
    for (CJoiner& w : workers) {
        try {
            w.m_t = std::thread([&queue] { queue.work(); });
        } catch (const std::exception&) {
            break; // no more threads to be had: this one decodes what is left
        }
    }
    const bool isOk = readMeshes();
    // After a mesh fault the remaining pictures would be wasted work. Those already being decoded
    // are still finished before the join, and the work() call below finds nothing left to take.
    if (!isOk)
        queue.stop();
    queue.work();
    return isOk;
}

bool CReader::run()
{
    std::vector<unsigned char> bytes;
    return readBytes(m_sFile, bytes, m_fault) && run(std::move(bytes));
}

// Each step needs the ones before it: markSkins() and readNodes() use the node marks of
// markUsed(), and checkMeshBytes() and readMesh() use the joint counts of markSkins().
bool CReader::run(std::vector<unsigned char>&& bytes)
{
    m_out.m_sName = sFileNoPath(m_sFile);
    m_bytes = std::move(bytes);
    if (!parse())
        return false;
    markUsed();
    if (!markSkins())
        return false;
    readMaterials();
    readNodes();
    m_out.m_lights = m_doc.m_lights;
    // The short circuit keeps the size check ahead of every mesh and animation allocation. When
    // readImagesAndMeshes() returns, its workers are joined, so m_out is no longer written by
    // other threads.
    if (!checkMeshBytes() || !readImagesAndMeshes() || !readSkins(m_doc, m_bufs, m_out.m_skins, m_fault) ||
        !readAnimations(m_doc, m_bufs, m_out.m_anims, m_fault))
        return false;
    findBounds(m_out);
    if (m_hasSkippedPrims)
        warn("points and lines are not drawn: those primitives are skipped");
    return true;
}

} // namespace

namespace {

// The reader appends to out's arrays, so out must start empty; it is emptied again on failure so
// that no half-read result remains. Only running out of memory becomes a fault, and other
// exceptions pass through to the caller.
template <class F> bool guarded(TGltfRead& out, TFault& fault, F f)
{
    out = TGltfRead();
    try {
        if (f())
            return true;
    } catch (const std::bad_alloc&) {
        // The reader inside f has been destroyed by now, which frees its memory before these
        // strings are made. A fault recorded earlier is kept.
        fault.fail("", "out of memory");
    }
    out = TGltfRead();
    return false;
}

} // namespace

bool readGltf(const string& sFile, const TReadCfg& cfg, TGltfRead& out, TFault& fault)
{
    return guarded(out, fault, [&] { return CReader(sFile, cfg, out, fault).run(); });
}

// sFile is not opened for the document itself here; it gives the result's name, the folder for
// files the document names, and the text of warnings.
bool readGltfBytes(std::vector<unsigned char>&& bytes, const string& sFile, const TReadCfg& cfg, TGltfRead& out,
                   TFault& fault)
{
    return guarded(out, fault, [&] { return CReader(sFile, cfg, out, fault).run(std::move(bytes)); });
}

} // namespace gltf
} // namespace Vo3d
