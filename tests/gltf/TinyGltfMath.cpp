// Matrices of the reference geometry (see TinyGltfMath.h).
#include "TinyGltfMath.h"

namespace votest {

TMat4 identityMat4() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

TMat4 mulMat4(const TMat4& a, const TMat4& b)
{
    // Starts at zero because the loops add up. Row r of column c is m[c * 4 + r].
    TMat4 m{};
    for (size_t c = 0; c < 4; c++)
        for (size_t r = 0; r < 4; r++)
            for (size_t k = 0; k < 4; k++)
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

TPos3 transformPoint(const TMat4& m, double x, double y, double z)
{
    // The point has w = 1, so the translation applies; the bottom row is ignored and nothing is
    // divided by w.
    return {{m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
             m[2] * x + m[6] * y + m[10] * z + m[14]}};
}

void transformPoints(const TMat4& m, std::vector<double>& xyz)
{
    for (size_t i = 0; i + 3 <= xyz.size(); i += 3) {
        // All three results are computed before any is stored, since each needs the old x, y and
        // z.
        const TPos3 p = transformPoint(m, xyz[i], xyz[i + 1], xyz[i + 2]);
        xyz[i] = p[0];
        xyz[i + 1] = p[1];
        xyz[i + 2] = p[2];
    }
}

double det3(const TMat4& m)
{
    // A scale of (-1, 1, 1) gives -1, and a flattened axis gives 0.
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

} // namespace votest
