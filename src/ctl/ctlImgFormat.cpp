// Image file formats: the extension registry and VoImg::loadFile/saveFile.
#include "ctlImgStb.h"

#include <ctl.h>

namespace ctl {

namespace {
// Extension key to adapter, from library load to unload.
CExtFormatAdpMng l_extAdpMng;

// The adapter for a file name: its lower-cased extension, else the "*" key.
Sp<VoImg::CFormatAdp> findAdp(const string& sExt)
{
    Sp<VoImg::CFormatAdp> p = l_extAdpMng.lookup(sExt);
    return p ? p : l_extAdpMng.lookup("*");
}

void logNoAdp(const string& sFile, const string& sExt)
{
    logFileErr(sFile);
    logErr("Image format not supported for '" + sExt + "'");
}
} // namespace

bool VoImg::CFormatAdp::loadFile(VoImg&, const string&) { return false; }

bool VoImg::CFormatAdp::saveFile(const VoImg&, const string&) const { return false; }

void CExtFormatAdpMng::addAdp(const string& sExtList, Sp<VoImg::CFormatAdp> p)
{
    for (const string& sExt : s2tokens(sExtList, " ,;\t"))
        m_map.store(sExt, p);
}

Sp<VoImg::CFormatAdp> CExtFormatAdpMng::lookup(const string& sExt) { return m_map.lookup(sExt); }

void VoImg::addFormatAdp(const string& sExtList, Sp<CFormatAdp> pAdp) { l_extAdpMng.addAdp(sExtList, std::move(pAdp)); }

namespace {
// The built-in readers: PNG (replacing a reader registered earlier, as it
// always has), then JPEG, BMP and TGA for each extension that has none.
bool registerBuiltIn()
{
    VoImg::addFormatAdp("png", makeSp<CFormatAdp_png>());
    Sp<VoImg::CFormatAdp> pStb = makeSp<CFormatAdp_stb>();
    for (const string& sExt : s2tokens(CFormatAdp_stb::extensions(), " "))
        if (!l_extAdpMng.lookup(sExt))
            VoImg::addFormatAdp(sExt, pStb);
    return true;
}
} // namespace

void VoImg::checkSysInit()
{
    // Runs the registration once; the static's initialisation is thread-safe.
    static const bool m_hasInit = registerBuiltIn();
    (void)m_hasInit;
}

void VoImg::checkSysInitPlatform() {}

bool VoImg::loadFile(const string& sFile)
{
    checkSysInit();
    logInfo("Load VoImg [" + sFile + "]...");
    string sExt = s2lower(sFileExt(sFile));
    Sp<CFormatAdp> pAdp = findAdp(sExt);
    if (!pAdp) {
        logNoAdp(sFile, sExt);
        return false;
    }
    bool isOK = pAdp->loadFile(*this, sFile);
    logInfo(string("Load VoImg ") + (isOK ? "Done." : "Failed."));
    return isOK;
}

bool VoImg::saveFile(const string& sFile) const
{
    checkSysInit();
    logInfo("Save VoImg [" + sFile + "]...");
    string sExt = s2lower(sFileExt(sFile));
    Sp<CFormatAdp> pAdp = findAdp(sExt);
    if (!pAdp) {
        logNoAdp(sFile, sExt);
        return false;
    }
    bool isOK = pAdp->saveFile(*this, sFile);
    logInfo(string("Save VoImg ") + (isOK ? "Done." : "Failed."));
    return isOK;
}

} // namespace ctl
