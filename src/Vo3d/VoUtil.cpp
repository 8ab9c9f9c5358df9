// Vector helpers: text conversions of the glm types and the rotation that
// turns one direction into another.
#include "Vo3d.h"
#include "VoFinite.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Vo3d {

namespace {

const char* const K_sVecSeparators = " ,\t";

// Reads up to n tokens into d[0..n-1], stopping at the first failure; the
// components after a failure keep their values.
template <class TV> bool readComponents(const vector<string>& tokens, TV& d, int n)
{
    for (int i = 0; i < n; i++)
        if (!s2v(tokens[(size_t)i], d[i]))
            return false;
    return true;
}

template <class TV> bool s2vecN(const string& s, TV& d)
{
    const int n = (int)TV::length();
    const vector<string> tokens = s2tokens(s, K_sVecSeparators);
    if (tokens.size() < (size_t)n)
        return false;
    return readComponents(tokens, d, n);
}

template <class TV> string vec2s(const TV& v)
{
    string s;
    for (int i = 0; i < (int)TV::length(); i++) {
        if (i > 0)
            s += ",";
        s += v2s(v[i]);
    }
    return s;
}

typedef glm::dvec3 TDVec3;

// A unit vector perpendicular to v (v not zero).
TDVec3 perpendicularTo(const TDVec3& v)
{
    const TDVec3 a = glm::abs(v);
    // Cross with the base axis least aligned with v: never near-parallel.
    TDVec3 e(0.0, 0.0, 1.0);
    if (a.x <= a.y && a.x <= a.z)
        e = TDVec3(1.0, 0.0, 0.0);
    else if (a.y <= a.z)
        e = TDVec3(0.0, 1.0, 0.0);
    return glm::normalize(glm::cross(v, e));
}

} // namespace

TQuat quatFromVecs(const TVec3& v0, const TVec3& v1)
{
    const TQuat qIdentity(1.0f, 0.0f, 0.0f, 0.0f);
    if (!isFinite(v0) || !isFinite(v1))
        return qIdentity;
    // Products of floats are exact in double, so the axis stays perpendicular
    // to both inputs even when they are almost parallel or opposite.
    const TDVec3 d0(v0), d1(v1);
    const TDVec3 axis = glm::cross(d0, d1);
    const double sinScaled = glm::length(axis);
    const double cosScaled = glm::dot(d0, d1);
    const double scale = glm::length(d0) * glm::length(d1);
    if (scale == 0.0)
        return qIdentity;
    if (sinScaled <= 1e-12 * scale) {
        if (cosScaled >= 0.0)
            return qIdentity;
        const TDVec3 n = perpendicularTo(d0); // half turn: w = cos(pi/2) = 0
        return TQuat(0.0f, (float)n.x, (float)n.y, (float)n.z);
    }
    // Equals acos(v0 . v1) for unit inputs, without its loss of precision
    // near 0 and pi and without leaving the domain through rounding.
    const double angle = std::atan2(sinScaled, cosScaled);
    const TVec3 unitAxis(axis / sinScaled);
    const TMat4 m = glm::rotate(TMat4(1.0f), (float)angle, unitAxis);
    return glm::quat_cast(m);
}

bool s2color(const string& s, TColor& c)
{
    const vector<string> tokens = s2tokens(s, K_sVecSeparators);
    if (tokens.size() < 3)
        return false;
    bool isOK = true;
    for (size_t i = 0; i < 3; i++)
        isOK = s2v(tokens[i], c[(int)i]) && isOK; // all three are read
    c.a = 1.0f;
    if (tokens.size() > 3)
        isOK = s2v(tokens[3], c.a) && isOK;
    return isOK;
}

bool s2vec(const string& s, TVec2& d) { return s2vecN(s, d); }
bool s2vec(const string& s, TVec3& d) { return s2vecN(s, d); }
bool s2vec(const string& s, TVec4& d) { return s2vecN(s, d); }

string toStr(const TVec2& v) { return vec2s(v); }
string toStr(const TVec3& v) { return vec2s(v); }
string toStr(const TVec4& v) { return vec2s(v); }
string toStr(const TQuat& q) { return v2s(q.x) + "," + v2s(q.y) + "," + v2s(q.z) + "," + v2s(q.w); }

TVec2 vecConv(const TPos& d) { return TVec2(d.x, d.y); }

} // namespace Vo3d
