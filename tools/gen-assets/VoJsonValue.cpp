// JSON values and their text (see VoJsonValue.h).
#include "VoJsonValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace voasset {

namespace {

// Depth counts levels, not spaces: depth 2 gives a line break and four spaces. Items are placed
// with depth + 1 and the closing bracket with depth, so the bracket lines up with the line that
// opened it.
void newLine(std::string& s, int depth)
{
    s += '\n';
    s.append((size_t)depth * 2, ' ');
}

// Decides whether an array may stay on one line. Raw counts as non-scalar because its text can
// hold anything, nested values and line breaks included; null counts as scalar.
bool isScalar(const CJson& v)
{
    return v.kind() != CJson::EKind::Array && v.kind() != CJson::EKind::Object && v.kind() != CJson::EKind::Raw;
}

} // namespace

std::string jsonQuote(const std::string& s)
{
    std::string r = "\"";
    for (const char c : s) {
        switch (c) {
        case '"': r += "\\\""; break;
        case '\\': r += "\\\\"; break;
        case '\b': r += "\\b"; break;
        case '\f': r += "\\f"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        default:
            if ((unsigned char)c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", (unsigned)(unsigned char)c);
                r += b;
            } else {
                r += c;
            }
        }
    }
    return r + "\"";
}

std::string jsonFloat(float f)
{
    if (!std::isfinite(f))
        return "null";
    if (f == 0 && std::signbit(f))
        return "-0.0"; // "-0" reads as the integer 0
    char b[32];
    // Tries one more digit each round until the text reads back to the same float; 9 digits are
    // enough for any finite one. 0.1f stops at once with "0.1", and 100 becomes "1e+02", which is
    // valid JSON. NaN equals nothing, itself included, so it has to be gone before this loop.
    for (int digits = 1; digits <= 9; digits++) {
        std::snprintf(b, sizeof b, "%.*g", digits, (double)f);
        if (std::strtof(b, nullptr) == f)
            break;
    }
    return b;
}

std::string jsonDouble(double d)
{
    if (!std::isfinite(d))
        return "null";
    if (d == 0 && std::signbit(d))
        return "-0.0";
    char b[40];
    for (int digits = 1; digits <= 17; digits++) {
        std::snprintf(b, sizeof b, "%.*g", digits, d);
        if (std::strtod(b, nullptr) == d)
            break;
    }
    return b;
}

CJson CJson::raw(std::string sText)
{
    CJson v(EKind::Raw);
    v.m_str = std::move(sText);
    return v;
}

CJson CJson::floats(const float* p, size_t n)
{
    CJson v = array();
    for (size_t i = 0; i < n; i++)
        v.push(p[i]);
    return v;
}

// The search is linear and the first match wins, so a name occurs once. The returned reference
// points into m_items: adding another member to the same object can move the storage and leave it
// dangling.
CJson& CJson::operator[](const std::string& sKey)
{
    if (m_kind != EKind::Object)
        *this = object();
    for (size_t i = 0; i < m_keys.size(); i++)
        if (m_keys[i] == sKey)
            return m_items[i];
    m_keys.push_back(sKey);
    m_items.emplace_back();
    return m_items.back();
}

// Unlike operator[], adds nothing and converts nothing. Values other than objects have no keys, so
// they give nullptr.
const CJson* CJson::find(const std::string& sKey) const
{
    for (size_t i = 0; i < m_keys.size(); i++)
        if (m_keys[i] == sKey)
            return &m_items[i];
    return nullptr;
}

bool CJson::erase(const std::string& sKey)
{
    for (size_t i = 0; i < m_keys.size(); i++) {
        if (m_keys[i] == sKey) {
            // A name and its value share one index in two vectors, so both must lose the same
            // position. Later members move down by one.
            m_keys.erase(m_keys.begin() + (std::ptrdiff_t)i);
            m_items.erase(m_items.begin() + (std::ptrdiff_t)i);
            return true;
        }
    }
    return false;
}

// Taking v by value means the copy exists before this value is reset or its storage grows, so even
// an element of this same array can be passed.
size_t CJson::push(CJson v)
{
    if (m_kind != EKind::Array)
        *this = array();
    m_items.push_back(std::move(v));
    return m_items.size() - 1;
}

std::string CJson::dump(bool isPretty) const
{
    std::string s;
    write(s, isPretty, 0);
    return s;
}

void CJson::write(std::string& s, bool isPretty, int depth) const
{
    switch (m_kind) {
    case EKind::Null: s += "null"; break;
    case EKind::Bool: s += m_int ? "true" : "false"; break;
    case EKind::Int: s += std::to_string(m_int); break;
    // m_num holds the float widened to double, so casting back loses nothing. Going through
    // jsonDouble instead would turn 0.1f into 0.10000000149011612.
    case EKind::Float: s += jsonFloat((float)m_num); break;
    case EKind::Double: s += jsonDouble(m_num); break;
    case EKind::String: s += jsonQuote(m_str); break;
    case EKind::Raw: s += m_str; break;
    case EKind::Array: writeArray(s, isPretty, depth); break;
    case EKind::Object: writeObject(s, isPretty, depth); break;
    }
}

void CJson::writeArray(std::string& s, bool isPretty, int depth) const
{
    // One nested array, object or raw item puts every element on a line of its own; an empty array
    // stays flat and gives "[]". The result only matters for pretty text.
    bool isFlat = true; // scalars only: one line
    for (const CJson& v : m_items)
        isFlat = isFlat && isScalar(v);
    s += '[';
    for (size_t i = 0; i < m_items.size(); i++) {
        if (i > 0)
            s += isPretty && isFlat ? ", " : ",";
        if (isPretty && !isFlat)
            newLine(s, depth + 1);
        m_items[i].write(s, isPretty, depth + 1);
    }
    if (isPretty && !isFlat && !m_items.empty())
        newLine(s, depth);
    s += ']';
}

void CJson::writeObject(std::string& s, bool isPretty, int depth) const
{
    s += '{';
    for (size_t i = 0; i < m_items.size(); i++) {
        if (i > 0)
            s += ',';
        if (isPretty)
            newLine(s, depth + 1);
        s += jsonQuote(m_keys[i]);
        s += isPretty ? ": " : ":";
        // The value starts on the line of its name, while depth + 1 makes a nested closing bracket
        // line up with that name.
        m_items[i].write(s, isPretty, depth + 1);
    }
    if (isPretty && !m_items.empty())
        newLine(s, depth);
    s += '}';
}

} // namespace voasset
