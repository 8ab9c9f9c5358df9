// A tiny application built against the installed VoEng package: it uses only
// the installed headers and library, the way a user's program would.
#include <Vo3d.h>
#include <ctl.h>

#include <cstdio>

using namespace ctl;
using namespace Vo3d;

class AppInstallCheck : public VoApp {
public:
    string onCmd(const string& sCmd) override { return "echo:" + sCmd; }
};

int main()
{
    AppInstallCheck app;
    VoApp::setInstance(&app);
    if (app.onCmd("x") != "echo:x")
        return 1;

    VoMeshData cube;
    cube.createCube(TVec3(1, 1, 1), TVec3(0, 0, 0));
    if (cube.m_verts.size() != 8 || cube.m_faces.size() != 12)
        return 2;

    bool isReadOK = false;
    string sVert = sFromFile(string(SHADER_DIR) + "VoShaderVert.vsh", isReadOK);
    if (!isReadOK || sVert.find("a_vert") == string::npos)
        return 3;

    logInfo("install-app OK");
    std::printf("install-app OK\n");
    return 0;
}
