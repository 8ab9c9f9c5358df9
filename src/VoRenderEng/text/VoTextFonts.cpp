// Font choice of text items: the available fonts, the default font and the
// font file a text is drawn with.
#include "VoTextFonts.h"

#include <dirent.h>

#include <algorithm>

namespace Vo3d {

namespace {

const char* const K_sFontDir = "fonts/";

const string& resDir()
{
    static const string l_sNone;
    const VoApp* pApp = VoApp::getInstance();
    return pApp ? pApp->m_cfg.m_sPathRes : l_sNone;
}

bool isFontFileName(const string& sName)
{
    const string sExt = s2lower(sFileExt(sName));
    return sExt == "ttf" || sExt == "otf";
}

// The font files of <res>/fonts/, sorted by name.
std::vector<string> listFontDir(const string& sDir)
{
    std::vector<string> names;
    DIR* pDir = opendir(sDir.c_str());
    if (!pDir)
        return names;
    while (const dirent* pEnt = readdir(pDir)) {
        const string sName = pEnt->d_name;
        if (isFontFileName(sName))
            names.push_back(sName);
    }
    closedir(pDir);
    std::sort(names.begin(), names.end());
    return names;
}

// Adds the resource folder's fonts once per resource folder.
void addResFonts(SpAry<const VoText::TFont>& fonts)
{
    static string l_sScanned;
    const string& sRes = resDir();
    if (sRes.empty() || sRes == l_sScanned)
        return;
    l_sScanned = sRes;
    for (const string& sName : listFontDir(sRes + K_sFontDir)) {
        auto p = makeSp<VoText::TFont>();
        p->m_sName = K_sFontDir + sName;
        fonts.add(p);
    }
}

} // namespace

SpAry<const VoText::TFont>& VoText::getAvailableFonts()
{
    static SpAry<const TFont> l_fonts;
    addResFonts(l_fonts);
    return l_fonts;
}

const VoText::TFont* dfltFont()
{
    SpAry<const VoText::TFont>& fonts = VoText::getAvailableFonts();
    return fonts.size() > 0 ? fonts[0].get() : nullptr;
}

const string& fontFile(const VoText::TFont* pFont)
{
    thread_local string tl_sFile;
    tl_sFile.clear();
    if (!pFont || pFont->m_sName.empty())
        return tl_sFile;
    if (pFont->m_sName[0] != '/')
        tl_sFile = resDir();
    tl_sFile += pFont->m_sName;
    return tl_sFile;
}

int fontPx(int px, const VoText::TFont* pFont)
{
    if (px > 0)
        return px;
    return pFont && pFont->m_fontSize > 0 ? pFont->m_fontSize : 0;
}

} // namespace Vo3d
