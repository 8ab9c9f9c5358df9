// VoEng engine classes: vector helpers, mesh generation, the engine facade,
// scene objects, camera, lights, scenes, models, and the application,
// window-manager and window classes an application subclasses.
//
// Threads: the library creates none. Everything that reaches windows, scenes,
// resources or the render engine runs on the host's rendering thread, which
// holds the OpenGL ES context. Device objects (meshes, textures) are made when
// their resource is constructed, so build models after the engine started.
#pragma once

#include "VoRenderAdp.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Vo3d {

//==========================================================================
// Vector helpers
//==========================================================================

// Rotation turning direction v0 into direction v1 (normally unit vectors).
// The angle is the one between the two directions, so rounding that pushes
// the dot product of unit vectors outside -1..1 has no effect (never NaN),
// and lengths other than 1 do not change the result. Equal directions give
// the identity; opposite ones a half turn about an axis perpendicular to v0;
// a zero or non-finite input gives the identity.
VOENG_API TQuat quatFromVecs(const TVec3& v0, const TVec3& v1);
// Three or four numbers separated by blanks, commas or tabs; alpha defaults to 1.
VOENG_API bool s2color(const string& s, TColor& c);
VOENG_API bool s2vec(const string& s, TVec2& d);
VOENG_API bool s2vec(const string& s, TVec3& d);
VOENG_API bool s2vec(const string& s, TVec4& d);
VOENG_API string toStr(const TVec2& v);
VOENG_API string toStr(const TVec3& v);
VOENG_API string toStr(const TVec4& v);
VOENG_API string toStr(const TQuat& q); // x,y,z,w
VOENG_API TVec2 vecConv(const TPos& d);

//==========================================================================
// Mesh data with generators
//==========================================================================

class VOENG_API VoMeshData : public TMeshData {
public:
    struct TCfg {
        bool m_isWindingCCR = true; // winding flag passed to every addQuad
    } m_cfg;

    VoMeshData() {}

    // Generators build correct meshes on an empty VoMeshData.
    // sz: half edge lengths; ofst: centre. A negative component adds nothing.
    void createCube(const TVec3& sz, const TVec3& ofst);
    void createPlaneXZ(const TRect& rect, const TRect& texRect);
    // Counts below 1 leave the mesh unchanged.
    void createGridXZ(const TRect& rect, int N_x, int N_y, const TRect& texRect);
    // Axis z; a radius of 0 still gets unit normals.
    void createSphere(float R, int N_stack, int N_slice);
    // Closed shapes along z (from -h/2 to +h/2), like the sphere, with normals
    // and texture coordinates; a non-positive or non-finite radius or height
    // adds nothing.
    // 24 segments around the axis. Cylinder: a side of two rings (smooth
    // normals, s = 0..1 around from +x towards +y, t = 1 at the bottom, 0 at
    // the top) and two flat caps. Cone: base ring to the apex at +h/2 (one
    // apex vertex per segment, with that segment's middle normal) and a flat
    // base cap. Caps map the disc onto the unit square. Unlike the other
    // generators these two number from the arrays' current sizes, so they
    // may be appended to a mesh that already holds elements.
    void createCylinder(float R, float h);
    void createCone(float R, float h);

    // Appends faces faceStrt..faceStrt+N-1 and the elements they use,
    // renumbered from 0 in order of first use. mesh should be empty. Faces
    // past the end are skipped (the range never wraps around); an index that
    // refers to no element still gets its own new index and a zero vector.
    // O(1) per corner, linear in N.
    void getSubMesh(TMeshData& mesh, size_t faceStrt, size_t N) const;
    // Logs the positions, texture coordinates and normals at debug level.
    void dbgPrint() const;
};

//==========================================================================
// Drawable resources and models
//==========================================================================

class VOENG_API VoMesh {
public:
    VoMesh();
    // Builds the device mesh through the current render adapter (none when
    // the engine has not started). The mesh data is not kept.
    explicit VoMesh(const TMeshData& rMshd);
    // The same from triangles indexing another record's arrays (see
    // TMeshTris), without a compact copy on the way.
    explicit VoMesh(const TMeshTris& tris);
    virtual ~VoMesh() {}
    void draw() const;

    string name; // the mesh data's name
    Sp<const CRenderAdp::CMeshAdp> m_renderAdp;
};

class VOENG_API VoMaterial : public TMaterial {
public:
    VoMaterial();
    // Diffuse c, specular 0.4 c, ambient 0.1 c.
    explicit VoMaterial(const TColor& c);
    void draw() const;

    string m_sName;
};

class VOENG_API VoTexture {
public:
    VoTexture(); // the engine's shared 64 x 64 white texture
    explicit VoTexture(const string& sFile);
    explicit VoTexture(const VoImg& rImg);
    // The texture of the image file sFile from its picture decoded earlier,
    // e.g. on another thread (null: it did not decode, the texture draws
    // white): what VoTexture(sFile) makes, without reading the file.
    VoTexture(const string& sFile, const VoImg* pDecoded);
    // An empty texture of size pixels (truncated) for a scene to draw into
    // (VoScene::setTargetTexture), with a depth buffer of its own. Any size
    // from 1 up to the driver's limit works: the texture is clamped to its
    // edges and has no mipmaps. Another size logs an error and gives an
    // invalid texture (isValid() false) that no scene draws into.
    explicit VoTexture(const TSize& size);
    virtual ~VoTexture() {}
    // Binds the texture for the draws that follow; one whose image did not
    // load (or upload) binds the default white texture instead, so the
    // material's own colour shows.
    virtual void draw() const;
    // Whether the device texture is valid (decoded and uploaded): false when
    // there is no device texture or its image did not load.
    bool isValid() const;
    // Pixel size of the device texture; (0, 0) without one.
    TSize getSize() const;

    Sp<const CRenderAdp::CTexAdp> m_pRenderAdp;
    bool m_isValid = false; // isValid() as it was at construction
};

class VOENG_API VoModel {
public:
    // How loadFile reads an OBJ file. Strict: triangles of "v/t/n" or "v//n"
    // corners only, the first unsupported line stops the reading, the last
    // "usemtl" of an object colours all of it. Full: what common exporters
    // write (polygons, every corner form, relative indices, per-face
    // materials, texture-map options, see VoModelLoaderFull.h).
    enum class TObjMode { Strict, Full };

    VoModel();
    explicit VoModel(Sp<const VoMesh> pMsh);
    explicit VoModel(const VoMeshData& mshd);
    // As VoModel(), then loadFile(sFile). A constructor has no result: the
    // models read before any failure are there; getChildModels() tells.
    explicit VoModel(const string& sFile);
    VoModel(const string& sFile, TObjMode mode);
    // Exactly these resources; like the setters, an empty pointer leaves the
    // model without that resource (it then draws with the device state left
    // by earlier draws).
    VoModel(Sp<const VoMesh> pMsh, Sp<const VoTexture> pTex, Sp<const VoMaterial> pMat);
    virtual ~VoModel() {}

    // Material, texture, mesh, then every child model.
    virtual void draw() const;

    void setMesh(Sp<const VoMesh> p) { m_pMesh = std::move(p); }
    void setMaterial(Sp<const VoMaterial> p) { m_pMat = std::move(p); }
    void setTexture(Sp<const VoTexture> p) { m_pTex = std::move(p); }
    void addChildModel(Sp<const VoModel> p) { m_childModels.add(std::move(p)); }
    Sp<const VoMesh> getMesh() const { return m_pMesh; }
    Sp<const VoMaterial> getMaterial() const { return m_pMat; }
    Sp<const VoTexture> getTexture() const { return m_pTex; }
    const SpAry<const VoModel>& getChildModels() const { return m_childModels; }
    const string& getName() const { return m_sName; }
    void setName(const string& sName) { m_sName = sName; }

    static Sp<const VoModel> createCube(const TVec3& sz, const TVec3& ofst, const TColor& color);
    // Reads a Wavefront OBJ file (and the MTL files and images it names, from
    // its folder): one child model per object, appended after the children
    // already there; the name becomes the file name without its folder. True
    // unless the file could not be opened (or is not a regular file), a line
    // stopped the reading or a number did not convert; models made before a
    // failure are kept. Build after the engine has started (device objects).
    bool loadFile(const string& sFile);
    // loadFile(sFile) in Strict mode; in Full mode bad lines are skipped
    // and the reading goes on (the result is still false), and an object
    // whose faces use several materials becomes one child model per
    // material, each named after the object.
    // Both are VoModelFile::read then build on the calling thread; to read
    // on another thread, use VoModelFile.
    bool loadFile(const string& sFile, TObjMode mode);

protected:
    SpAry<const VoModel> m_childModels;
    Sp<const VoMesh> m_pMesh;
    Sp<const VoMaterial> m_pMat;
    Sp<const VoTexture> m_pTex;
    string m_sName;
};

//==========================================================================
// Model files in two stages: read anywhere, build on the GL thread
//==========================================================================

class VoModelLoader;
struct TPartRead;

// Reads a Wavefront OBJ file, its MTL files and the pictures they name
// without the engine and without a GL call, so on any thread (a loading
// screen's worker); build() then makes the device objects on the GL thread.
// VoModel::loadFile(sFile, mode) is read + build on one thread: the same
// children, names, materials, textures, results and log lines. One object
// is read by one thread at a time; build() may run while no read() does.
class VOENG_API VoModelFile {
public:
    struct TCfg {
        VoModel::TObjMode m_mode = VoModel::TObjMode::Strict;
        // Threads read() uses in all, the calling one included. 1: none of
        // its own. 2 or more: the distinct textures are decoded on threads
        // of their own beside the text (their log lines then come in the
        // order they finish); from 3 on, in either mode, one of them parses
        // the text too (VoEng::TCfg::m_isLoadThreaded).
        int m_threads = 1;
    };

    VoModelFile();
    ~VoModelFile();
    VoModelFile(const VoModelFile&) = delete;
    VoModelFile& operator=(const VoModelFile&) = delete;

    // Reads the OBJ file, its MTL files and decodes every image they name,
    // on the calling thread (any thread, no engine needed, no GL call).
    // onProgress (may be empty) gets the fraction done, 0..1, growing, at
    // most about 100 times, on the calling thread; returning false before
    // the final 1 cancels the reading: read then returns false and logs
    // "VoModelFile::read() cancelled [" + sFile + "]". Otherwise the result
    // is loadFile's. A new read replaces what an earlier one read.
    bool read(const string& sFile);
    bool read(const string& sFile, const TCfg& cfg);
    bool read(const string& sFile, const TCfg& cfg, std::function<bool(float)> onProgress);
    // On the GL thread with the engine running: the device objects. The
    // model is what VoModel::loadFile(sFile, mode) makes; an empty model
    // (named after the file) when nothing was read.
    Sp<VoModel> build() const;

private:
    friend class VoModel;
    // onPart (may be empty): each part is handed over at its cut, not kept.
    bool readWith(const string& sFile, const TCfg& cfg, bool isPipe, std::function<bool(float)> onProgress,
                  std::function<void(const TPartRead&)> onPart = nullptr);
    // Adds the children to model and names it.
    void buildInto(VoModel& model) const;
    // read + build in one pass on the GL thread (VoModel::loadFile): each
    // part becomes a child at its cut.
    bool loadInto(VoModel& model, const string& sFile, const TCfg& cfg, bool isPipe);

    std::unique_ptr<VoModelLoader> m_pLoader;
    string m_sName;
};

//==========================================================================
// glTF 2.0 scenes
//==========================================================================

class VoObject;
class VoLight;
namespace gltf {
struct TGltfRead;
class CAnimPlayer;
}

// A glTF 2.0 file (.gltf with its buffers and images beside it or in data:
// URIs, or .glb) as a tree of objects. Like VoModelFile in two stages:
// read() on any thread (no engine, no GL call), build() on the GL thread.
//
// Each node becomes a VoObject named as the node, with its translation,
// rotation and scale (a matrix is decomposed; one with shear or projection
// logs a warning and keeps the nearest translation, rotation and scale).
// A node's mesh becomes its VoModel, named as the mesh, with one child
// model per triangle primitive (strips and fans as triangles; points and
// lines are skipped with one warning per file). Nodes sharing a mesh share
// its model.
//
// Materials: diffuse = base colour x (1 - metallic), specular =
// mix(0.04, base colour, metallic), ambient = base colour (so that metals,
// without diffuse colour, still show under the scene's ambient light), shininess =
// 2 / max(roughness^4, 0.001) - 2 clamped to 1..256 (the Blinn-Phong
// exponent whose highlight matches the roughness), emission = emissive
// factor x KHR_materials_emissive_strength. Alpha: OPAQUE 1, BLEND the
// base colour alpha, MASK 1 or 0 as the base colour alpha reaches the
// cut-off (texture alpha is not cut). KHR_materials_unlit draws the base
// colour as emission. The base-colour texture is the model's texture, with
// its sampler's wrap modes; KHR_texture_transform is applied to the
// coordinates when reading. Texture coordinates keep the format's origin
// (top-left of the image), which is the engine's.
//
// Animations: channels on translation, rotation and scale (STEP, LINEAR
// with rotations along the shorter arc, CUBICSPLINE) and on morph weights.
// Skins (up to 4 joints a vertex, JOINTS_0 / WEIGHTS_0) and morph targets
// (positions and normals) are applied on the CPU: a node whose mesh has
// morph targets or is skinned gets device meshes of its own whose vertices
// are rewritten in place whenever an animation moves the pose (setAnimTime,
// playAnim, update of the root). There is no cap on the number of joints
// (nothing of the skin goes to the GPU) and the engine's one program draws
// them. Vertex normals go through the blended joint matrix and are
// renormalised. A skinned mesh is placed by its joints alone (its node's
// own transform does not move it).
//
// Bad files: read() returns false and logs one error line
// "VoGltf::read() failed [file]: <JSON path>: <reason>", e.g.
// "accessors[3].count: ..."; nothing of the file is kept.
class VOENG_API VoGltf {
public:
    struct TCfg {
        // Threads read() uses, the calling one included (at most 16): from
        // 2 on the pictures decode on threads of their own while the
        // geometry is read, and the calling thread joins them after it.
        int m_threads = 1;
    };

    VoGltf();
    ~VoGltf();
    VoGltf(const VoGltf&) = delete;
    VoGltf& operator=(const VoGltf&) = delete;

    // .gltf (JSON) or .glb, told apart by content. Reads the buffers and
    // decodes the pictures; any thread, no engine, no GL call. A new read
    // replaces what an earlier one read (and built).
    bool read(const string& sFile);
    bool read(const string& sFile, const TCfg& cfg);
    // GL thread, engine running: makes the objects under getRoot(). False
    // when nothing was read. The read data is released afterwards.
    bool build();
    bool loadFile(const string& sFile); // read + build
    // An object named after the file (no folder), identity transform; its
    // children are the scene's root nodes (the file's default scene, else
    // scene 0, else no children). Empty before build().
    Sp<VoObject> getRoot() const;
    // KHR_lights_punctual: after build(), one VoLight per node that carries
    // a light, placed and aimed by the node's world transform (at build
    // time), with light ids 0, 1, ... in node order. The engine adds none
    // by itself: an app that wants the file's lights adds these to its
    // scene (VoScene::addLight). Colour x intensity (clamped to 1) becomes
    // the diffuse and specular colours; a range r gives Kd2 = 4 / r^2 (half
    // strength at r / 2), none gives Kd2 = 0; spot cones become the spot
    // cone and cut-off angles.
    const SpAry<VoLight>& getLights() const;
    // Cameras of the file that nodes of the scene use (count only).
    size_t getCameraNum() const;

    // The file's animations, after read() (and build()).
    size_t getAnimNum() const;
    string getAnimName(size_t i) const;    // the file's name, or empty
    float getAnimDuration(size_t i) const; // seconds: the largest key time of its channels
    // After build(), on the GL thread. Poses the objects (and skinned and
    // morphed meshes) at time t of animation i; t is clamped to
    // 0..duration. Channels of other animations keep the pose they set.
    // An index past the animations does nothing.
    void setAnimTime(size_t i, float t);
    // Plays animation i from 0 (posed at once): each update(deltaT) of
    // getRoot() advances it, looping or stopping at its last pose. Several
    // may play at once; playing one again restarts it.
    void playAnim(size_t i, bool isLoop);
    // After read() (and build()): a world-space box around the scene's
    // meshes, every node transform applied (each mesh's own box
    // transformed, so it may be a little larger than the meshes); false
    // when the scene has no triangles.
    bool getBounds(TVec3& vMin, TVec3& vMax) const;

private:
    struct TAnimInfo {
        string m_sName;
        float m_duration = 0.0f;
    };
    std::unique_ptr<gltf::TGltfRead> m_pRead;
    Sp<VoObject> m_pRoot;
    Sp<gltf::CAnimPlayer> m_pPlayer;
    std::vector<TAnimInfo> m_anims;
    SpAry<VoLight> m_lights;
    size_t m_cameraNum = 0;
    TVec3 m_boundsMin = TVec3(0.0f), m_boundsMax = TVec3(0.0f);
    bool m_hasBounds = false;
};

//==========================================================================
// Engine facade
//==========================================================================

class VOENG_API VoEng {
public:
    struct TCfg {
        // VoModel::loadFile reads an OBJ file, in either mode, with one
        // worker thread beside the calling one (see VoModelLoader.h and
        // VoModelLoaderFull.h): same models, same log lines in the same
        // order, every GL call still on the calling thread.
        // Off by default: the engine otherwise creates no threads.
        bool m_isLoadThreaded = false;
        // Restore after a context loss: meshes, textures (from files, images
        // or render targets) and models read from files made while it is on
        // come back by themselves in the next GL context, at their first
        // draw there, on the GL thread; render targets come back empty and
        // are drawn into again. Objects dropped by the application are gone
        // and not restored. The cost: meshes keep their vertex records in
        // memory, image textures their pixels, file textures their file name
        // (read again at the restore). Takes effect at the next initEng or
        // frame start. Off by default: nothing is kept.
        bool m_isAutoRestore = false;
    } m_cfg;

    VoEng();
    virtual ~VoEng() {}
    static Sp<VoEng> getInstance();

    bool initEng(const string& sPathShader);
    void releaseEng();
    // The host has a new drawing surface (and with it a new GL context): the
    // objects of the old context make no GL call any more, the default
    // texture and the render adapter are dropped and drawing stays off until
    // the next initEng (with m_isAutoRestore the default texture is kept and
    // restored like the others). Called by VoWinMng::initWindows().
    void onSurfaceNew();
    // The engine remembers the GL state it set and skips calls that would
    // set it again. Host code that makes GL calls of its own (its own
    // drawing, a UI toolkit, a video decoder) on the engine's context must
    // call this afterwards, before the engine draws again.
    void invalidateGLState();
    Sp<const CRenderAdp::CTexAdp> getDfltTexAdp();
    void onFrameStart();
    void onFrameEnd();
    void clearScreen(const TColor& bkColor);
    Sp<CRenderAdp> getCurRenderAdp();
    bool hasInit() const { return m_hasInit; }
    bool isEnabled() const { return m_isEnabled; }

protected:
    // Lets the default texture go, unless objects are restored.
    void dropDfltTexAdp();
    Sp<const CRenderAdp::CTexAdp> m_pDfltTexAdp;
    std::atomic<bool> m_hasInit;
    std::atomic<bool> m_isEnabled;
};

//==========================================================================
// Scene objects, camera, lights
//==========================================================================

class VOENG_API VoObject {
public:
    VoObject();
    explicit VoObject(Sp<const VoModel> pModel);
    virtual ~VoObject() {}
    virtual void draw() const;
    virtual void update(float deltaT);

    void setModel(Sp<const VoModel> p) { m_pModel = std::move(p); }
    Sp<const VoModel> getModel() const { return m_pModel; }
    void setPos(const TVec3& v) { m_pos = v; }
    TVec3 getPos() const { return m_pos; }
    void setScale(const TVec3& v) { m_scale = v; }
    TVec3 getScale() const { return m_scale; }
    void setQuat(const TQuat& q) { m_quat = q; }
    TQuat getQuat() const { return m_quat; }
    void setName(const string& s) { m_sName = s; }
    string getName() const { return m_sName; }
    void addChildObj(Sp<VoObject> p) { m_childObjs.add(std::move(p)); }
    const SpAry<VoObject>& getChildObjs() const { return m_childObjs; }
    void clearChildObjs() { m_childObjs.clear(); }
    // Translation x rotation x scale.
    TMat4 calcMat() const;

protected:
    Sp<const VoModel> m_pModel;
    TVec3 m_pos;
    TVec3 m_scale;
    TQuat m_quat;
    string m_sName;
    SpAry<VoObject> m_childObjs;
};

struct VOENG_API CameraHelper {
    static TMat4 setFrustum_LRBT(float left, float right, float bottom, float top, float zNear, float zFar);
    // glm::ortho; offered to applications, unused by the engine.
    static TMat4 setOrtho_LRBT(float left, float right, float bottom, float top, float zNear, float zFar);
};

class VOENG_API VoCamera : public VoObject {
public:
    struct TCfg {
        float m_FOV = 50.0f; // full horizontal field of view, degrees
        float m_zNear = 0.1f;
        float m_zFar = 1000.0f;
    };

    VoCamera();
    ~VoCamera() override {}

    // A zero width or height leaves the projection unchanged.
    void setFrustum(const TSize& viewSize, const TCfg& cfg);
    void lookAt(const TVec3& pos, const TVec3& vUp);
    void updateViewMat();
    TMat4 getViewMat() const { return m_matView; }
    TMat4 getProjMat() const { return m_matProj; }
    void drawObj(const VoObject& rootObj) const;
    // A label: str drawn like a VoText in the default font (the first of
    // VoText::getAvailableFonts(), else the built-in one) at 16 pixels (or
    // that font's m_fontSize), its first baseline starting at the point
    // where pos (world space) projects into the current viewport. Nothing
    // when pos is behind the camera. Call it while the scene draws (for
    // example from an object's draw or the scene's onDraw): it is drawn
    // with the scene's texts.
    void drawText(const string& str, const TColor& c, const TVec3& pos);

protected:
    void drawObjTree(const VoObject& obj, const TMat4& matModelParent) const;

    TMat4 m_matProj;
    TMat4 m_matView;
};

class VOENG_API VoLight : public VoObject {
public:
    VoLight(); // light 0
    explicit VoLight(int lightId);
    ~VoLight() override {}

    int getLightId() const { return m_lightId; }
    TLight& getPara() { return m_para; }
    const TLight& getPara() const { return m_para; }
    void setPara(const TLight& para) { m_para = para; }
    TVec3 getDir() const;
    // Aims from the current position at pos; a zero direction keeps the
    // previous orientation.
    void pointAt(const TVec3& pos);
    void setSpotPara(float Kd2, float coneAngle, float cutOff);
    void setLightColor(const TColor& c);

    const TVec3 K_dfltPointAt;

protected:
    int m_lightId;
    TLight m_para;

private:
    void onInit();
};

//==========================================================================
// Text and scenes
//==========================================================================

// A line (or lines, split at "\n") of UTF-8 text that a scene draws after its
// objects, over them: alpha-blended in m_color, without depth test, lights
// or fog.
//
// m_pos is the left end of the first line's baseline in pixels from the
// bottom-left corner of the scene's viewport, y up (the window's pixels for a
// scene covering the window; the texture's for a scene drawing into one).
// m_fontSize is the pixel height from the font's lowest descender to its
// highest ascender; 0 or less takes the font's m_fontSize, else 16; at most
// 256.
//
// Fonts are TrueType files, rasterised when a glyph is first needed (any
// script the file covers; a character it lacks shows its missing-glyph box).
// TFont::m_sName is the file: a name starting with "/" is used as it is,
// any other is relative to the application's resource folder (for example
// "fonts/DejaVuSans.ttf"). Without a font (m_pFont empty) the first of
// getAvailableFonts() is used; when there is none, or the file does not
// load (logged once), the built-in font draws: printable ASCII in simple
// strokes, other characters as "?", sized in steps of 12 pixels per line.
// Unchanged text costs no upload and no allocation per frame.
class VOENG_API VoText {
public:
    struct TFont {
        string m_sName;    // font file, see above
        TSize m_size;      // unused
        int m_fontSize = 0; // size for texts that give none; 0: 16
    };

    VoText(); // empty text, opaque white, at (0, 0), font size 0, no font
    VoText(const string& sText, const TVec2& pos, const TColor& color, int fontSize, Sp<const TFont> pFont);
    virtual ~VoText() {}
    virtual void onDraw() const;
    // The fonts a program may choose from: those the application added and,
    // from the first call after the resource folder is known, the ".ttf" and
    // ".otf" files of its "fonts/" folder (in name order). The first entry is
    // the default font.
    static SpAry<const TFont>& getAvailableFonts();

    Sp<const TFont> m_pFont;
    string m_sText;
    TColor m_color;
    TVec2 m_pos;
    int m_fontSize;
};

class VOENG_API VoScene {
public:
    typedef std::function<void(float)> TFuncOnUpdate;
    struct TCfg {
        TRect m_viewRect;
        VoCamera::TCfg m_camCfg;
        TFogPara m_fogPara;
        // What a scene with a target texture clears the texture to.
        TColor m_targetBkColor = TColor(0.0f, 0.0f, 0.0f, 1.0f);
    } m_cfg;

    VoScene();
    virtual ~VoScene() {}
    virtual void onUpdate(double deltaT);
    virtual void onDraw();
    virtual void onWindowSize(const TSize& winSize);

    void addObj(Sp<VoObject> p);
    void clearObjs();
    void addText(Sp<VoText> p);
    void addLight(Sp<VoLight> p);
    SpAry<VoLight>& getLights() { return m_lights; }
    Sp<VoCamera> getCamera() { return m_pCamera; }
    void addSubScn(Sp<VoScene> p);
    void setOnUpdatCallBack(TFuncOnUpdate f);
    // Makes the scene draw into the texture (made with VoTexture(const
    // TSize&)) instead of the window: each draw clears it to
    // m_cfg.m_targetBkColor, draws the scene and its sub-scenes, then puts
    // back the framebuffer, viewport and clear colour that were in use.
    // The viewport and the camera's frustum become the texture's size, and
    // window sizes no longer change them. A texture that cannot be drawn
    // into logs an error once and the scene draws nothing.
    // Order: a material showing the texture shows this frame's picture when
    // the scene drew before it: sub-scenes with a target texture draw at the
    // start of their parent's draw, before its objects; a scene added to a
    // window must come before the scenes that show its texture. An empty
    // pointer makes the scene draw to the window again (from the next
    // window size on it follows the window).
    void setTargetTexture(Sp<VoTexture> p);
    bool hasTargetTexture() const { return m_pTargetTex != nullptr; }
    size_t getFrameCount() const { return m_frmCnt; }
    bool hasInit() const { return m_hasInit; }

protected:
    virtual void onInit();
    void renderObjRecur(const VoCamera& cam, const VoObject& obj, const TMat4& matModelParent) const;
    void drawLights();
    // The draw step proper: viewport, fog, lights, objects, texts, then the
    // sub-scenes without a target texture.
    void drawContent();
    void drawSubScenes(bool withTarget);
    bool beginTarget();

    Sp<VoCamera> m_pCamera;
    VoObject m_rootObj;
    SpAry<VoLight> m_lights;
    SpAry<VoText> m_texts;
    SpAry<VoScene> m_subScns;
    size_t m_frmCnt;
    std::atomic<bool> m_hasInit;
    TFuncOnUpdate m_pCallBk_onUpdate;
    Sp<VoTexture> m_pTargetTex;
    bool m_isTargetErrLogged = false;
};

//==========================================================================
// Application, window manager and windows
//==========================================================================

class VoWinMng;
class VoWindow;

class VOENG_API VoApp {
public:
    struct TCfg {
        string m_sPathRes; // resource folder, with a trailing "/"
        string m_sPathDoc; // document folder, with a trailing "/"
    } m_cfg;

    VoApp();
    // Unregisters the application if it is the registered one.
    virtual ~VoApp();
    virtual void onInit();
    virtual void onRelease();
    virtual string onCmd(const string& sCmd);
    // Command-line hosts are not supported: does nothing and returns 0.
    virtual int runCmdLine(int argc, char** argv, const string& sCmd);

    static void setInstance(VoApp* pApp);
    static VoApp* getInstance();
    Sp<VoWinMng> getWinMng();
    void addWindow(Sp<VoWindow> pWin);
};

class VOENG_API VoWinMng {
public:
    struct TCfg {
        bool m_quitOnKeyEsc = true;
    } m_cfg;

    VoWinMng();
    virtual ~VoWinMng() {}
    virtual void addWindow(Sp<VoWindow> pWin);
    virtual TSize getScreenSize();
    virtual bool onScreenSize(const TSize& screenSize);
    virtual void drawUpdate(float deltaT);
    virtual void initWindows();
    virtual void releaseWindows();
    virtual void startMainLoop();
    virtual Sp<VoWindow> getWindow(int idx);
    virtual void onQuit();
    virtual bool initMng(int argc, char** argv);

    static Sp<VoWinMng> getInstance();
    static void setInstance(Sp<VoWinMng> p);

protected:
    TSize m_screenSize;
    SpAry<VoWindow> m_winAry;
    static Sp<VoWinMng> m_pInstance;
};

class VOENG_API VoWindow {
public:
    enum TE_MouseButton { L = 0, M = 1, R = 2, NONE = 3 };
    struct TCfg {
        TColor m_bkColor = TColor(0.0f, 0.0f, 0.0f, 1.0f); // opaque black
        TSize m_size;
        TPos m_pos;
    } m_cfg;

    VoWindow();
    virtual ~VoWindow() {}

    // One frame: the first after construction or initWindow() runs onInit()
    // only; later ones start the frame, clear, update and draw every scene.
    // Frames of one window run one after the other (draw mutex); a call made
    // from inside this window's own frame, e.g. by a scene hook, is ignored
    // with a warning instead of deadlocking.
    virtual void onDrawUpdate(float deltaT);
    virtual void onWindowSize(const TSize& size);
    virtual void onKeyboard(unsigned char key);
    virtual void onMouseClick(TE_MouseButton btn, bool isUp, int x, int y);
    virtual void onMouseMove(int x, int y);

    void addScene(Sp<VoScene> pScn);
    void removeAllScene();
    SpAry<VoScene>& getScnAry() { return m_scnAry; }
    void initWindow();
    void releaseWindow();
    bool hasInit() const { return m_hasInit; }

protected:
    // Starts the engine from the application's resource folder + "VoShader/".
    // Without a registered application it logs an error and leaves the
    // engine stopped, so scenes do not draw.
    virtual void onInit();
    virtual void onRelease();

    SpAry<VoScene> m_scnAry;
    std::mutex m_mtx_draw;
    std::atomic<bool> m_isDrawing;
    std::atomic<bool> m_hasInit;
};

} // namespace Vo3d
