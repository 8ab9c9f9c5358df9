// VoGltf: a glTF file read on any thread, built on the GL thread.
#include "VoGltfAnimPlayer.h"
#include "VoGltfBuild.h"

namespace Vo3d {

VoGltf::VoGltf() {}

VoGltf::~VoGltf() {}

bool VoGltf::read(const string& sFile) { return read(sFile, TCfg()); }

bool VoGltf::read(const string& sFile, const TCfg& cfg)
{
    // Everything from an earlier file goes first, so a failed read leaves no old objects, lights,
    // animations or bounds behind.
    m_pRoot.reset();
    m_pPlayer.reset();
    m_anims.clear();
    m_lights.clear();
    m_cameraNum = 0;
    m_hasBounds = false;
    // The file is read into a local that replaces m_pRead only on success; a failure drops m_pRead
    // too, so build() then returns false.
    std::unique_ptr<gltf::TGltfRead> pRead(new gltf::TGltfRead());
    gltf::TReadCfg rc;
    rc.m_threads = cfg.m_threads;
    gltf::TFault fault;
    if (!gltf::readGltf(sFile, rc, *pRead, fault)) {
        m_pRead.reset();
        logErr("VoGltf::read() failed [" + sFile + "]: " + fault.text());
        return false;
    }
    m_pRead = std::move(pRead);
    // Bounds and animation names are copied out because build() frees m_pRead; they are available
    // before build(), while the camera count stays 0 until then.
    m_boundsMin = m_pRead->m_boundsMin;
    m_boundsMax = m_pRead->m_boundsMax;
    m_hasBounds = m_pRead->m_hasBounds;
    for (const gltf::TAnimRead& a : m_pRead->m_anims)
        m_anims.push_back(TAnimInfo{a.m_sName, a.m_duration});
    return true;
}

bool VoGltf::build()
{
    // A second build() without a new read() also ends here and keeps the objects already built.
    if (!m_pRead)
        return false;
    m_pRoot = gltf::buildObjects(*m_pRead, m_pPlayer);
    m_lights = gltf::buildLights(*m_pRead);
    m_cameraNum = m_pRead->m_cameras.size();
    m_pRead.reset(); // the device holds the meshes and pictures now
    return true;
}

bool VoGltf::loadFile(const string& sFile) { return read(sFile) && build(); }

Sp<VoObject> VoGltf::getRoot() const { return m_pRoot; }

const SpAry<VoLight>& VoGltf::getLights() const { return m_lights; }

size_t VoGltf::getCameraNum() const { return m_cameraNum; }

size_t VoGltf::getAnimNum() const { return m_anims.size(); }

string VoGltf::getAnimName(size_t i) const { return i < m_anims.size() ? m_anims[i].m_sName : string(); }

float VoGltf::getAnimDuration(size_t i) const { return i < m_anims.size() ? m_anims[i].m_duration : 0.0f; }

void VoGltf::setAnimTime(size_t i, float t)
{
    // read() drops the player and only build() can supply one, so calls in between do nothing.
    if (m_pPlayer)
        m_pPlayer->setTime(i, t);
}

void VoGltf::playAnim(size_t i, bool isLoop)
{
    if (m_pPlayer)
        m_pPlayer->play(i, isLoop);
}

bool VoGltf::getBounds(TVec3& vMin, TVec3& vMax) const
{
    // Without bounds, vMin and vMax keep the caller's values.
    if (!m_hasBounds)
        return false;
    vMin = m_boundsMin;
    vMax = m_boundsMax;
    return true;
}

} // namespace Vo3d
