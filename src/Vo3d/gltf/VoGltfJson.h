// A JSON value of a glTF document with its path ("meshes[2].primitives[0]"):
// typed getters that check the type and range of what they read and, on a
// fault, record the path and the reason in the shared TFault. Optional
// members left out keep the caller's default. A value knows its parent and
// its key or index; the path text is made only for a fault.
#pragma once

#include "VoGltfDoc.h"

#include <simdjson.h>

#include <functional>
#include <memory>

namespace Vo3d {
namespace gltf {

class CJson {
public:
    enum TE_need { Optional, Required };

    // The document's root.
    CJson(const simdjson::dom::element& el, TFault& fault) : m_el(el), m_fault(fault) {}
    // Member sKey of parent, or item idx of its array sKey (idx != K_none).
    CJson(const simdjson::dom::element& el, const CJson& parent, const char* sKey, size_t idx = K_none)
        : m_el(el), m_pParent(&parent), m_sKey(sKey), m_idx(idx), m_fault(parent.m_fault)
    {
    }
    CJson(const CJson&) = default;
    CJson& operator=(const CJson&) = delete;

    string path() const;
    TFault& fault() const { return m_fault; }
    bool isObject() const;
    bool has(const char* sKey) const;
    // Fails at this value's path unless it is an object.
    bool needObject() const;

    bool getStr(const char* sKey, string& out, TE_need need = Optional) const;
    bool getBool(const char* sKey, bool& out) const;
    // An item index: an integer 0 .. itemNum - 1 (integral numbers such as
    // 2.0 count as integers).
    bool getIdx(const char* sKey, size_t& out, size_t itemNum, TE_need need = Optional) const;
    // This value as an item index (faults as getIdx's, at this value's path).
    bool asIdx(size_t& out, size_t itemNum) const;
    // An integer within lo .. hi.
    bool getUInt(const char* sKey, uint64_t& out, uint64_t lo, uint64_t hi, TE_need need = Optional) const;
    // A finite number within lo .. hi.
    bool getNum(const char* sKey, float& out, float lo, float hi, TE_need need = Optional) const;
    // An array of exactly n finite numbers within lo .. hi.
    bool getNums(const char* sKey, float* out, size_t n, float lo, float hi, TE_need need = Optional) const;
    // An array of any length of finite numbers within lo .. hi.
    bool getNumList(const char* sKey, std::vector<float>& out, float lo, float hi, TE_need need = Optional) const;
    // An array of item indices (each below itemNum).
    bool getIdxList(const char* sKey, std::vector<size_t>& out, size_t itemNum, TE_need need = Optional) const;
    // Calls f for member sKey when it is an object (present set accordingly).
    bool withObject(const char* sKey, const std::function<bool(const CJson&)>& f, TE_need need = Optional) const;
    // Calls f(item, i) for each item of array sKey; an empty required array fails.
    bool forItems(const char* sKey, const std::function<bool(const CJson&, size_t)>& f, TE_need need = Optional) const;
    // Calls f(key, value) for each member of this object.
    bool forMembers(const std::function<bool(const string&, const CJson&)>& f) const;
    // Calls f for this value's "extensions"."sName" object when there is one.
    bool withExtension(const char* sName, const std::function<bool(const CJson&)>& f) const;
    // The length of array member sKey; 0 when it is absent or no array.
    size_t itemNum(const char* sKey) const;
    // An array of strings (extensionsUsed, extensionsRequired).
    bool getStrList(const char* sKey, std::vector<string>& out) const;

    bool fail(const string& sWhy) const { return m_fault.fail(path(), sWhy); }
    bool failAt(const char* sKey, const string& sWhy) const { return m_fault.fail(sub(sKey), sWhy); }

private:
    string sub(const char* sKey) const;
    // Member sKey as an array (isPresent false when absent and optional).
    bool numArray(const char* sKey, TE_need need, simdjson::dom::array& a, bool& isPresent) const;
    // The items of array a (member sKey) as numbers within lo .. hi.
    bool numsOf(const char* sKey, const simdjson::dom::array& a, float* out, float lo, float hi) const;
    // The member sKey: false when absent (a fault only when required).
    bool member(const char* sKey, TE_need need, simdjson::dom::element& out, bool& isPresent) const;

    simdjson::dom::element m_el;
    const CJson* m_pParent = nullptr;
    const char* m_sKey = nullptr;
    size_t m_idx = K_none;
    TFault& m_fault;
};

// Parses the JSON text of a document (depth at most K_maxJsonDepth). The
// parser must outlive every CJson made from the root.
class CJsonDoc {
public:
    static constexpr size_t K_maxJsonDepth = 64;
    CJsonDoc();
    ~CJsonDoc();
    // False with the fault (empty path, "JSON: <reason>").
    bool parse(const uint8_t* p, size_t n, TFault& fault);
    CJson root(TFault& fault) const;

private:
    std::unique_ptr<simdjson::dom::parser> m_pParser;
    std::unique_ptr<simdjson::dom::element> m_pRoot;
};

} // namespace gltf
} // namespace Vo3d
