// The glTF reader's JSON access on simdjson's DOM (error codes, no
// exceptions).
#include "VoGltfJson.h"

#include <simdjson.h>

#include <cmath>

namespace Vo3d {
namespace gltf {

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

// Wraps simdjson elements in values that know their parent, so that a fault can name the full path
// of what was wrong. The getters first look the member up, which tells absent from present, then
// check its type, then its range, and write the result last. All values made from one root share
// its fault record, and an absent optional member counts as success only while that record is
// unset. Child values live on the stack during a callback and point to their parent, so callbacks
// must not keep them. The document object owns the parser whose memory the elements refer to.
const char* typeName(element_type t)
{
    switch (t) {
    case element_type::ARRAY: return "an array";
    case element_type::OBJECT: return "an object";
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE: return "a number";
    case element_type::STRING: return "a string";
    case element_type::BOOL: return "a boolean";
    case element_type::NULL_VALUE: return "null";
    }
    return "unknown";
}

string wrongType(const element& el, const char* sWant) { return string("expected ") + sWant + ", got " + typeName(el.type()); }

bool isNumber(const element& el)
{
    // simdjson picks the type from the text: 2 is INT64, 2.0 is DOUBLE, and an integer too big for
    // int64_t is UINT64.
    const element_type t = el.type();
    return t == element_type::INT64 || t == element_type::UINT64 || t == element_type::DOUBLE;
}

// The value of a number element as a double (always finite: the parser
// refuses numbers out of range).
double numOf(const element& el)
{
    // The unchecked reads rely on the type; the default branch takes the element for a DOUBLE, so
    // callers test isNumber first.
    switch (el.type()) {
    case element_type::INT64: return (double)int64_t(el.get_int64().value_unsafe());
    case element_type::UINT64: return (double)uint64_t(el.get_uint64().value_unsafe());
    default: return el.get_double().value_unsafe();
    }
}

// An integral number as an unsigned integer; false for negatives, fractions
// and values past 2^63.
bool uintOf(const element& el, uint64_t& out)
{
    switch (el.type()) {
    case element_type::UINT64: out = el.get_uint64().value_unsafe(); return true;
    case element_type::INT64: {
        const int64_t v = el.get_int64().value_unsafe();
        // Written even for a negative value, so callers pass a local and use it only after a true
        // result.
        out = (uint64_t)v;
        return v >= 0;
    }
    case element_type::DOUBLE: {
        const double d = el.get_double().value_unsafe();
        // The bound stays under 2^63, about 9.22e18, which keeps the cast defined. 2.0 passes as
        // 2, while 2.5 fails the floor test.
        if (!(d >= 0.0 && d < 9.2e18) || std::floor(d) != d)
            return false;
        out = (uint64_t)d;
        return true;
    }
    default: return false;
    }
}

// "" with out set when el is an item index below itemNum, else the reason.
string idxFault(const element& el, size_t itemNum, size_t& out)
{
    uint64_t u = 0;
    // -1 gives "expected an index, got a number that is not one"; a string gives "expected an
    // index, got a string".
    if (!isNumber(el) || !uintOf(el, u))
        return "expected an index, got " + (isNumber(el) ? string("a number that is not one") : typeName(el.type()));
    // With 3 items, index 3 is refused; with none, every index is. out is left alone on a fault.
    if (u >= itemNum)
        return "index " + std::to_string(u) + " out of range (" + std::to_string(itemNum) + " items)";
    out = (size_t)u;
    return "";
}

string rangeText(double lo, double hi)
{
    // Nine significant digits are enough to tell any two floats apart, and two such numbers with
    // the text fit well within 96 characters.
    char s[96];
    std::snprintf(s, sizeof s, "out of range (%.9g .. %.9g)", lo, hi);
    return s;
}

} // namespace

// Climbs to the root by recursion through sub(), then appends this value's key and, for an array
// item, its index. The parents must still be alive when it runs.
string CJson::path() const
{
    if (!m_pParent)
        return "";
    const string sKeyPath = m_pParent->sub(m_sKey);
    return m_idx == K_none ? sKeyPath : pathAt(sKeyPath, m_idx);
}

string CJson::sub(const char* sKey) const
{
    const string s = path();
    // The root's path is empty, so its members get no leading dot: "meshes", not ".meshes".
    return s.empty() ? string(sKey) : s + "." + sKey;
}

bool CJson::isObject() const { return m_el.type() == element_type::OBJECT; }

bool CJson::needObject() const { return isObject() || fail(wrongType(m_el, "an object")); }

bool CJson::has(const char* sKey) const
{
    // get() returns an error code, zero on success, hence the negation. A member whose value is
    // null counts as present.
    element v;
    return isObject() && !m_el.get_object().value_unsafe().at_key(sKey).get(v);
}

// The common first step of the getters. It returns false only when a required member is missing,
// so callers must also look at isPresent before they touch out.
bool CJson::member(const char* sKey, TE_need need, element& out, bool& isPresent) const
{
    // A value that is not an object is treated as having no members, so a required one is reported
    // missing instead of read unchecked.
    isPresent = isObject() && !m_el.get_object().value_unsafe().at_key(sKey).get(out);
    if (!isPresent && need == Required)
        return failAt(sKey, "required member missing");
    return true;
}

bool CJson::getStr(const char* sKey, string& out, TE_need need) const
{
    element v;
    bool isPresent = false;
    if (!member(sKey, need, v, isPresent) || !isPresent)
        return isPresent || !m_fault.isSet();
    if (v.type() != element_type::STRING)
        return failAt(sKey, wrongType(v, "a string"));
    const std::string_view sv = v.get_string().value_unsafe();
    // Copied because the view points into the parser's memory.
    out.assign(sv.data(), sv.size());
    return true;
}

bool CJson::getBool(const char* sKey, bool& out) const
{
    element v;
    bool isPresent = false;
    // An optional lookup cannot fail, so the one case here is an absent member, which leaves out
    // as it was.
    if (!member(sKey, Optional, v, isPresent) || !isPresent)
        return true;
    if (v.type() != element_type::BOOL)
        return failAt(sKey, wrongType(v, "a boolean"));
    out = v.get_bool().value_unsafe();
    return true;
}

bool CJson::getUInt(const char* sKey, uint64_t& out, uint64_t lo, uint64_t hi, TE_need need) const
{
    element v;
    bool isPresent = false;
    if (!member(sKey, need, v, isPresent) || !isPresent)
        return !m_fault.isSet();
    if (!isNumber(v))
        return failAt(sKey, wrongType(v, "an integer"));
    uint64_t u = 0;
    // The value stays in the local u until it passes, so a fault keeps the caller's default.
    if (!uintOf(v, u) || u < lo || u > hi)
        return failAt(sKey, "expected an integer within " + std::to_string(lo) + " .. " + std::to_string(hi));
    out = u;
    return true;
}

bool CJson::getIdx(const char* sKey, size_t& out, size_t itemNum, TE_need need) const
{
    element v;
    bool isPresent = false;
    if (!member(sKey, need, v, isPresent) || !isPresent)
        return !m_fault.isSet();
    const string sWhy = idxFault(v, itemNum, out);
    return sWhy.empty() || failAt(sKey, sWhy);
}

bool CJson::asIdx(size_t& out, size_t itemNum) const
{
    const string sWhy = idxFault(m_el, itemNum, out);
    return sWhy.empty() || fail(sWhy);
}

bool CJson::getNum(const char* sKey, float& out, float lo, float hi, TE_need need) const
{
    element v;
    bool isPresent = false;
    if (!member(sKey, need, v, isPresent) || !isPresent)
        return !m_fault.isSet();
    if (!isNumber(v))
        return failAt(sKey, wrongType(v, "a number"));
    const double d = numOf(v);
    // Compared as a double, before the cast: with hi = 1, 1.00000001 is refused although it would
    // round to 1 as a float. The negated form would also refuse a NaN.
    if (!(d >= lo && d <= hi))
        return failAt(sKey, rangeText(lo, hi));
    out = (float)d;
    return true;
}

bool CJson::numArray(const char* sKey, TE_need need, simdjson::dom::array& a, bool& isPresent) const
{
    element v;
    if (!member(sKey, need, v, isPresent) || !isPresent)
        return !m_fault.isSet();
    if (v.type() != element_type::ARRAY)
        return failAt(sKey, wrongType(v, "an array of numbers"));
    a = v.get_array().value_unsafe();
    return true;
}

bool CJson::getNums(const char* sKey, float* out, size_t n, float lo, float hi, TE_need need) const
{
    simdjson::dom::array a;
    bool isPresent = false;
    if (!numArray(sKey, need, a, isPresent) || !isPresent)
        return !m_fault.isSet();
    // The count is checked before anything is written, since out is only promised to hold n
    // floats.
    if (a.size() != n)
        return failAt(sKey, "expected " + std::to_string(n) + " numbers, got " + std::to_string(a.size()));
    return numsOf(sKey, a, out, lo, hi);
}

bool CJson::getNumList(const char* sKey, std::vector<float>& out, float lo, float hi, TE_need need) const
{
    simdjson::dom::array a;
    bool isPresent = false;
    if (!numArray(sKey, need, a, isPresent) || !isPresent)
        return !m_fault.isSet();
    out.resize(a.size());
    return numsOf(sKey, a, out.data(), lo, hi);
}

// Faults name the item, as in "weights[3]". Items before the faulty one have already been written
// to out.
bool CJson::numsOf(const char* sKey, const simdjson::dom::array& a, float* out, float lo, float hi) const
{
    size_t i = 0;
    for (element x : a) {
        if (!isNumber(x))
            return m_fault.fail(pathAt(sub(sKey), i), wrongType(x, "a number"));
        const double d = numOf(x);
        if (!(d >= lo && d <= hi))
            return m_fault.fail(pathAt(sub(sKey), i), rangeText(lo, hi));
        out[i++] = (float)d;
    }
    return true;
}

bool CJson::getIdxList(const char* sKey, std::vector<size_t>& out, size_t itemNum, TE_need need) const
{
    // Indices are appended: out is not cleared first, duplicates are kept, and those read before a
    // fault remain.
    return forItems(
        sKey,
        [&](const CJson& item, size_t) {
            uint64_t u = 0;
            if (!isNumber(item.m_el) || !uintOf(item.m_el, u))
                return item.fail("expected an index");
            if (u >= itemNum)
                return item.fail("index " + std::to_string(u) + " out of range (" + std::to_string(itemNum) + " items)");
            out.push_back((size_t)u);
            return true;
        },
        need);
}

bool CJson::withObject(const char* sKey, const std::function<bool(const CJson&)>& f, TE_need need) const
{
    element v;
    bool isPresent = false;
    if (!member(sKey, need, v, isPresent) || !isPresent)
        return !m_fault.isSet();
    if (v.type() != element_type::OBJECT)
        return failAt(sKey, wrongType(v, "an object"));
    // The child is a temporary that ends with this call. A false from f is passed on as it is, so
    // f has to record its own fault.
    return f(CJson(v, *this, sKey));
}

bool CJson::forItems(const char* sKey, const std::function<bool(const CJson&, size_t)>& f, TE_need need) const
{
    element v;
    bool isPresent = false;
    if (!member(sKey, need, v, isPresent) || !isPresent)
        return !m_fault.isSet();
    if (v.type() != element_type::ARRAY)
        return failAt(sKey, wrongType(v, "an array"));
    const simdjson::dom::array a = v.get_array().value_unsafe();
    // An optional empty array succeeds without calling f.
    if (need == Required && a.size() == 0)
        return failAt(sKey, "empty array");
    size_t i = 0;
    for (element x : a) {
        // The first false ends the walk, so later items are not visited.
        if (!f(CJson(x, *this, sKey, i), i))
            return false;
        i++;
    }
    return true;
}

bool CJson::forMembers(const std::function<bool(const string&, const CJson&)>& f) const
{
    if (!needObject())
        return false;
    const simdjson::dom::object obj = m_el.get_object().value_unsafe();
    for (simdjson::dom::key_value_pair kv : obj) {
        // The key is a view, while CJson keeps a plain C string pointer; this copy supplies the
        // terminator and lives through the call to f.
        const string sKey(kv.key.data(), kv.key.size());
        if (!f(sKey, CJson(kv.value, *this, sKey.c_str())))
            return false;
    }
    return true;
}

bool CJson::withExtension(const char* sName, const std::function<bool(const CJson&)>& f) const
{
    // Both levels are optional, so a value without "extensions", or without sName in it, succeeds
    // and f is not called.
    return withObject("extensions", [&](const CJson& ext) { return ext.withObject(sName, f); });
}

size_t CJson::itemNum(const char* sKey) const
{
    element v;
    bool isPresent = false;
    // No fault is recorded for a member of the wrong type; it just counts as 0 items.
    if (!member(sKey, Optional, v, isPresent) || !isPresent || v.type() != element_type::ARRAY)
        return 0;
    return v.get_array().value_unsafe().size();
}

bool CJson::getStrList(const char* sKey, std::vector<string>& out) const
{
    // Strings are appended to out, so those already in it stay.
    return forItems(sKey, [&](const CJson& item, size_t) {
        if (item.m_el.type() != element_type::STRING)
            return item.fail(wrongType(item.m_el, "a string"));
        const std::string_view sv = item.m_el.get_string().value_unsafe();
        out.emplace_back(sv.data(), sv.size());
        return true;
    });
}

CJsonDoc::CJsonDoc() : m_pParser(new simdjson::dom::parser()), m_pRoot(new element()) {}

CJsonDoc::~CJsonDoc() {}

bool CJsonDoc::parse(const uint8_t* p, size_t n, TFault& fault)
{
    // simdjson would copy the text from p (null for an empty file) first.
    if (n == 0)
        return fault.fail("", "JSON: empty document");
    // Allocating first is what sets the depth limit; nesting beyond it then makes the parse fail.
    if (m_pParser->allocate(n, K_maxJsonDepth) != simdjson::SUCCESS)
        return fault.fail("", "JSON: out of memory for " + std::to_string(n) + " bytes");
    // The elements refer to the parser's memory, so parsing again invalidates every value taken
    // from the earlier document.
    const simdjson::error_code err = m_pParser->parse(p, n).get(*m_pRoot);
    if (err != simdjson::SUCCESS)
        return fault.fail("", string("JSON: ") + simdjson::error_message(err));
    if (m_pRoot->type() != element_type::OBJECT)
        return fault.fail("", "JSON: the document is not an object");
    return true;
}

// Call it only after parse() has succeeded, since until then the root element refers to no
// document. The fault is kept by reference and must outlive the values.
CJson CJsonDoc::root(TFault& fault) const { return CJson(*m_pRoot, fault); }

} // namespace gltf
} // namespace Vo3d
