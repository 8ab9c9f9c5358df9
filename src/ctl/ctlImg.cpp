// VoImg: RGBA8 pixel storage, pixel access, filling and resampling.
#include <ctl.h>

#include <cmath>
#include <cstdint>

namespace ctl {

namespace {

// A dimension as a whole pixel count, truncated toward zero. False for
// negative, NaN or unrepresentable values.
bool toPixelCount(float f, size_t& n)
{
    if (!(f >= 0.0f) || (double)f >= (double)SIZE_MAX)
        return false;
    n = (size_t)f;
    return true;
}

// Byte count of a w x h RGBA8 picture; false when it does not fit a size_t.
bool imgByteCount(size_t w, size_t h, size_t& nBytes)
{
    if (w != 0 && h > SIZE_MAX / 4 / w)
        return false;
    nBytes = w * h * 4;
    return true;
}

// Whole-pixel dimensions and byte count of a size; false when unusable.
bool imgDims(const TSize& size, size_t& w, size_t& h, size_t& nBytes)
{
    return toPixelCount(size.w, w) && toPixelCount(size.h, h) && imgByteCount(w, h, nBytes);
}

// Clamps a coordinate into 0..n-1 (n > 0); NaN gives false.
bool clampCoord(float f, size_t n, size_t& i)
{
    if (std::isnan(f))
        return false;
    if (f < 0.0f)
        i = 0;
    else if ((double)f >= (double)n)
        i = n - 1;
    else
        i = (size_t)f;
    return true;
}

} // namespace

VoImg::VoImg() {}

VoImg::VoImg(const TSize& size) { setSize(size); }

VoImg::~VoImg() {}

bool VoImg::setSize(const TSize& size)
{
    size_t w = 0, h = 0, nBytes = 0;
    if (!imgDims(size, w, h, nBytes)) {
        m_buf.clear();
        return false;
    }
    if (!m_buf.setSize(nBytes))
        return false;
    m_size = TSize((float)w, (float)h);
    return true;
}

bool VoImg::takePixels(BinBuf&& buf, const TSize& size)
{
    size_t w = 0, h = 0, nBytes = 0;
    if (!imgDims(size, w, h, nBytes) || (float)w != size.w || (float)h != size.h || buf.size() != nBytes)
        return false;
    m_buf = std::move(buf);
    m_size = size;
    return true;
}

bool VoImg::setPx(const TPos& pos, const TPixel& c)
{
    if (!(pos.x >= 0.0f && pos.x < m_size.w && pos.y >= 0.0f && pos.y < m_size.h))
        return false;
    size_t w = (size_t)m_size.w;
    size_t i = ((size_t)pos.y * w + (size_t)pos.x) * 4;
    const TByte px[4] = {c.r, c.g, c.b, c.a};
    return m_buf.fill(px, i, 4) == 4;
}

bool VoImg::getPx(const TPos& pos, TPixel& c) const
{
    size_t w = 0, h = 0, nBytes = 0;
    if (!imgDims(m_size, w, h, nBytes) || w == 0 || h == 0 || m_buf.size() < nBytes)
        return false;
    size_t x = 0, y = 0;
    if (!clampCoord(pos.x, w, x) || !clampCoord(pos.y, h, y))
        return false;
    size_t i = (y * w + x) * 4;
    c = TPixel(m_buf[i], m_buf[i + 1], m_buf[i + 2], m_buf[i + 3]);
    return pos.x >= 0.0f && pos.x < m_size.w && pos.y >= 0.0f && pos.y < m_size.h;
}

void VoImg::fillColor(const TPixel& c)
{
    TByte* p = m_buf.getBuf();
    size_t n = m_buf.size() / 4;
    for (size_t i = 0; i < n; i++, p += 4) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
}

void VoImg::scaleTo(const TSize& size)
{
    size_t w = 0, h = 0, nBytes = 0, wn = 0, hn = 0, nBytesNew = 0;
    if (!imgDims(m_size, w, h, nBytes) || w == 0 || h == 0 || m_buf.size() < nBytes)
        return;
    if (!imgDims(size, wn, hn, nBytesNew) || wn == 0)
        return;
    // Both images are obtained before any work, so a size that cannot be
    // held leaves this picture as it was.
    VoImg img1, imgOut;
    if (!img1.setSize(TSize((float)wn, (float)h)) || !imgOut.setSize(size))
        return;

    float scl = (float)wn / (float)w;
    for (size_t x = 0; x < wn; x++) {
        float f = (float)x / scl;
        size_t x0 = (size_t)f;
        float t = f - (float)x0;
        for (size_t y = 0; y < h; y++) {
            TPixel p0, p1;
            getPx(TPos((float)x0, (float)y), p0);
            getPx(TPos((float)(x0 + 1), (float)y), p1);
            img1.setPx(TPos((float)x, (float)y), ImgHelper::interpolateColor(p0, p1, t));
        }
    }

    scl = (float)hn / (float)h;
    for (size_t y = 0; y < hn; y++) {
        float f = (float)y / scl;
        size_t y0 = (size_t)f;
        float t = f - (float)y0;
        for (size_t x = 0; x < wn; x++) {
            TPixel p0, p1;
            img1.getPx(TPos((float)x, (float)y0), p0);
            img1.getPx(TPos((float)x, (float)(y0 + 1)), p1);
            imgOut.setPx(TPos((float)x, (float)y), ImgHelper::interpolateColor(p0, p1, t));
        }
    }
    m_buf = std::move(imgOut.m_buf);
    m_size = imgOut.m_size;
}

VoImg::TPixel ImgHelper::interpolateColor(const VoImg::TPixel& c0, const VoImg::TPixel& c1, float t)
{
    return VoImg::TPixel(interpolateColorByte(c0.r, c1.r, t), interpolateColorByte(c0.g, c1.g, t),
                         interpolateColorByte(c0.b, c1.b, t), interpolateColorByte(c0.a, c1.a, t));
}

TByte ImgHelper::interpolateColorByte(TByte c0, TByte c1, float t)
{
    float v = (float)c0 * (1.0f - t) + (float)c1 * t;
    // Truncation toward zero; values outside a byte (t outside 0..1, NaN)
    // are clamped so the conversion stays defined.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return (TByte)v;
}

} // namespace ctl
