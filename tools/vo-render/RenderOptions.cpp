/*
 * Turns the command line into a RenderOptions in one left-to-right pass, then checks what depends
 * on several options and fills in the resource folder. Small helpers accept a value only if the
 * whole text fits. The first error stops the parse with a message, and fields set before it keep
 * their new values, so opt is meant for use only after a true return.
 */
#include "RenderOptions.h"

#include <ctl.h>

#include <cstdlib>
#include <cstring>

namespace vorender {

namespace {

const int K_maxSide = 8192;
const int K_maxFrames = 100000;

// A whole decimal number in [lo, hi], nothing else.
bool parseInt(const std::string& s, int lo, int hi, int& out)
{
    // Nine digits at most keep the value within a 32-bit int, so strtol cannot overflow. Signs and
    // spaces fail the digit test below, while leading zeros pass: "007" gives 7.
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi)
        return false;
    out = (int)v;
    return true;
}

bool parseSize(const std::string& s, int& w, int& h)
{
    // Splits at the first 'x': "800x480" gives 800 and 480, while "800x480x2" fails because
    // "480x2" is not a number.
    size_t x = s.find('x');
    if (x == std::string::npos)
        return false;
    return parseInt(s.substr(0, x), 1, K_maxSide, w) && parseInt(s.substr(x + 1), 1, K_maxSide, h);
}

// Value of an option given as "--name value" or "--name=value".
bool takeValue(int argc, char** argv, int& i, const std::string& sArg, std::string& sVal)
{
    // Only the first '=' separates, so a value may hold more of them; "--out=" yields an empty
    // value, which the caller rejects.
    size_t eq = sArg.find('=');
    if (eq != std::string::npos) {
        sVal = sArg.substr(eq + 1);
        return true;
    }
    if (i + 1 >= argc)
        return false;
    // Moves the caller's loop index too, so the value is not parsed again as an argument of its
    // own.
    sVal = argv[++i];
    return true;
}

} // namespace

const char* usageText()
{
    return "usage: vo-render [MODEL] [options]\n"
           "  Renders the built-in demo scene, or MODEL (.obj, .gltf or .glb) framed by the\n"
           "  camera with every node transform applied, to PNG.\n"
           "  --size WxH        picture size in pixels (default 800x480)\n"
           "  --frames N        frames to draw before the picture is taken (default 1)\n"
           "  --turntable N     write N pictures around the model, numbered OUT_0001.png ...\n"
           "  --out FILE.png    output file (default vo-render.png)\n"
           "  --anim N|NAME     play the glTF model's animation N (from 0) or the one so\n"
           "                    named: looping over --frames (at 60 frames a second), or\n"
           "                    spread over the --turntable pictures (first to last pose)\n"
           "  --strict          read MODEL.obj in the strict mode (triangles of v/t/n or\n"
           "                    v//n corners only); by default it is read in the full mode\n"
           "  --res DIR         resource folder with VoShader/ and samples/ (default: the\n"
           "                    project's res/ folder)\n"
           "  --help            this text\n";
}

bool parseOptions(int argc, char** argv, RenderOptions& opt, std::string& sErr)
{
    for (int i = 1; i < argc; i++) {
        std::string sArg = argv[i];
        // Without an '=' find returns npos and the name is the whole argument.
        std::string sName = sArg.substr(0, sArg.find('='));
        std::string sVal;
        if (sArg == "--help" || sArg == "-h") {
            // Parsing goes on after this, so a bad option later in the line still fails.
            opt.isHelp = true;
        } else if (sArg == "--strict") {
            opt.isStrict = true;
        } else if (sName == "--size" || sName == "--frames" || sName == "--turntable" || sName == "--out" ||
                   sName == "--res" || sName == "--anim") {
            if (!takeValue(argc, argv, i, sArg, sVal)) {
                sErr = "option " + sName + " needs a value";
                return false;
            }
            bool isOK = true;
            if (sName == "--size")
                isOK = parseSize(sVal, opt.width, opt.height);
            else if (sName == "--frames")
                isOK = parseInt(sVal, 1, K_maxFrames, opt.frames);
            else if (sName == "--turntable")
                isOK = parseInt(sVal, 1, K_maxFrames, opt.turntable);
            else if (sName == "--out")
                isOK = !sVal.empty() && ctl::s2lower(ctl::sFileExt(sVal)) == "png";
            else
                isOK = !sVal.empty();
            // Text values are stored only after this check; the number parsers have already
            // written theirs into opt.
            if (!isOK) {
                sErr = "bad value '" + sVal + "' for " + sName;
                return false;
            }
            if (sName == "--out")
                opt.sOut = sVal;
            else if (sName == "--res")
                opt.sResDir = sVal;
            else if (sName == "--anim")
                opt.sAnim = sVal;
        } else if (!sArg.empty() && sArg[0] == '-') {
            sErr = "unknown option '" + sArg + "'";
            return false;
        } else if (opt.sModel.empty()) {
            opt.sModel = sArg;
        } else {
            sErr = "more than one model given ('" + opt.sModel + "', '" + sArg + "')";
            return false;
        }
    }
    // Checked after the loop because the model may come after --anim. With no model the extension
    // matches neither, so the demo scene refuses --anim too.
    const std::string sExt = ctl::s2lower(ctl::sFileExt(opt.sModel));
    if (!opt.sAnim.empty() && sExt != "gltf" && sExt != "glb") {
        sErr = "--anim needs a glTF model (.gltf or .glb)";
        return false;
    }
    if (opt.sResDir.empty())
        opt.sResDir = VORENDER_DEFAULT_RES;
    // Paths are built by plain joining, as in sResDir + "VoShader/", so the folder must end in a
    // slash. The default is filled in first because back() needs a non-empty string.
    if (opt.sResDir.back() != '/')
        opt.sResDir += "/";
    return true;
}

} // namespace vorender
