// Whole-frame image comparison against reference PNGs (see ImageRef.h).
#include "ImageRef.h"

#include <core/VoRenderEng.h>

#include <lodepng.h>

#include <cstddef>
#include <cstdlib>
#include <sys/stat.h>

namespace votest {

namespace {

// The directory and name are joined with no separator, so VOENG_SCENE_REF_DIR has to end in a
// slash.
std::string refPath(const std::string& name) { return std::string(VOENG_SCENE_REF_DIR) + name + ".png"; }

std::string outDir()
{
    const char* p = std::getenv("VOENG_TEST_OUT");
    std::string dir = std::string(p ? p : "./") + "scene/";
    // Only the last level is created, so the parent must exist; when the directory is already
    // there mkdir fails and the result is ignored.
    mkdir(dir.c_str(), 0755);
    return dir;
}

bool updateRequested()
{
    const char* p = std::getenv("VOENG_UPDATE_REFS");
    // Only the exact value "1" counts; unset, "0" or "true" leave the references alone.
    return p && std::string(p) == "1";
}

// Returns lodepng's error code, 0 on success; rgba must hold w * h * 4 bytes, top row first.
unsigned savePng(const std::string& file, const std::vector<unsigned char>& rgba, int w, int h)
{
    return lodepng::encode(file, rgba, (unsigned)w, (unsigned)h);
}

} // namespace

TFrame readFrame(int w, int h)
{
    TFrame f;
    f.w = w;
    f.h = h;
    std::vector<unsigned char> raw((size_t)w * (size_t)h * 4);
    Vo3d::VoRenderEng::getInstance()->readFramePixel(w, h, raw.data());
    f.rgba.resize(raw.size());
    const size_t row = (size_t)w * 4;
    // GL hands rows over bottom first, so they are copied in reverse: with h = 120, output row 0
    // comes from raw row 119.
    for (int y = 0; y < h; y++)
        std::copy(raw.begin() + (std::ptrdiff_t)((size_t)(h - 1 - y) * row),
                  raw.begin() + (std::ptrdiff_t)((size_t)(h - y) * row), f.rgba.begin() + (std::ptrdiff_t)((size_t)y * row));
    for (size_t i = 3; i < f.rgba.size(); i += 4)
        f.rgba[i] = 255;
    return f;
}

TRgb pixelAt(const TFrame& f, int x, int y)
{
    // Four bytes per pixel: in a frame 200 wide, (3, 2) starts at byte (400 + 3) * 4 = 1612.
    // Nothing checks the range, so x and y must lie inside the frame.
    size_t i = ((size_t)y * (size_t)f.w + (size_t)x) * 4;
    return TRgb{f.rgba[i], f.rgba[i + 1], f.rgba[i + 2]};
}

::testing::AssertionResult matchesRef(const std::string& name, const TFrame& f)
{
    // Returns before any comparison, so an update run passes whatever the frame shows.
    if (updateRequested()) {
        if (unsigned err = savePng(refPath(name), f.rgba, f.w, f.h))
            return ::testing::AssertionFailure() << "cannot write " << refPath(name) << ": " << lodepng_error_text(err);
        return ::testing::AssertionSuccess() << "reference " << refPath(name) << " rewritten";
    }
    std::vector<unsigned char> ref;
    unsigned rw = 0, rh = 0;
    // By default lodepng decodes to 8-bit RGBA, the same layout as TFrame.
    if (unsigned err = lodepng::decode(ref, rw, rh, refPath(name)))
        return ::testing::AssertionFailure() << "cannot read " << refPath(name) << ": " << lodepng_error_text(err)
                                             << " (VOENG_UPDATE_REFS=1 writes it)";
    TFrame want;
    want.w = (int)rw;
    want.h = (int)rh;
    want.rgba = std::move(ref);
    return matchesFrame(name, want, f);
}

::testing::AssertionResult matchesFrame(const std::string& name, const TFrame& want, const TFrame& f)
{
    const std::vector<unsigned char>& ref = want.rgba;
    // Must come first: the loop below indexes ref with offsets taken from f.
    if (want.w != f.w || want.h != f.h || ref.size() != f.rgba.size())
        return ::testing::AssertionFailure() << name << ": reference is " << want.w << "x" << want.h << ", frame is "
                                             << f.w << "x" << f.h;

    std::vector<unsigned char> diff(f.rgba.size(), 255);
    size_t bad = 0;
    int maxDiff = 0;
    for (size_t p = 0; p < f.rgba.size(); p += 4) {
        // The largest of the three channel differences, so a pixel counts as bad at most once.
        int worst = 0;
        for (int c = 0; c < 3; c++) {
            int d = std::abs((int)f.rgba[p + (size_t)c] - (int)ref[p + (size_t)c]);
            worst = std::max(worst, d);
            // Scaled by 4 to make small differences visible: 8 shows as 32, and 64 or more as 255.
            diff[p + (size_t)c] = (unsigned char)std::min(255, d * 4);
        }
        maxDiff = std::max(maxDiff, worst);
        if (worst > K_chanTol) {
            bad++;
            diff[p] = 255, diff[p + 1] = 0, diff[p + 2] = 255; // magenta: over tolerance
        }
    }
    // Rounded down: 256 x 256 allows 327 bad pixels, 10 x 10 allows none.
    const size_t allowed = (size_t)(K_badFraction * (double)(f.w * f.h));
    if (bad <= allowed)
        return ::testing::AssertionSuccess();

    const std::string dir = outDir();
    savePng(dir + name + "-actual.png", f.rgba, f.w, f.h);
    savePng(dir + name + "-diff.png", diff, f.w, f.h);
    return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ by more than " << K_chanTol
                                         << " (allowed " << allowed << "), largest difference " << maxDiff
                                         << "; see " << dir << name << "-actual.png and -diff.png";
}

} // namespace votest
