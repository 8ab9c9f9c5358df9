// Command-line options of vo-render.
#pragma once

#include <string>

namespace vorender {

struct RenderOptions {
    std::string sModel;             // OBJ file; empty renders the built-in demo scene
    int width = 800;
    int height = 480;
    int frames = 1;                 // frames drawn before the picture is taken
    int turntable = 0;              // > 0: that many pictures around the model
    std::string sOut = "vo-render.png";
    std::string sResDir;            // resource folder holding VoShader/ and samples/
    bool isStrict = false;          // OBJ files read in the strict mode (default: full)
    std::string sAnim;              // glTF animation to play (index or name); empty: none
    bool isHelp = false;
};

// Parses argv into opt. On a bad option returns false with a message in sErr.
bool parseOptions(int argc, char** argv, RenderOptions& opt, std::string& sErr);
const char* usageText();

} // namespace vorender
