// A JSON value under construction and its text: null, booleans, integers,
// floats, doubles, strings, arrays, objects whose members keep the order in
// which they were added, and raw text written verbatim (for files that tests
// break on purpose). Floats and doubles are written with the fewest digits
// that read back to the same value; strings are escaped.
// Used by the glTF writer; depends on the standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace voasset {

class CJson {
public:
    enum class EKind { Null, Bool, Int, Float, Double, String, Array, Object, Raw };

    CJson() = default;
    CJson(bool b) : m_kind(EKind::Bool), m_int(b ? 1 : 0) {}
    template <typename T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, int> = 0>
    CJson(T v) : m_kind(EKind::Int), m_int((int64_t)v)
    {
    }
    CJson(float f) : m_kind(EKind::Float), m_num(f) {}
    CJson(double d) : m_kind(EKind::Double), m_num(d) {}
    CJson(const char* s) : m_kind(EKind::String), m_str(s) {}
    CJson(std::string s) : m_kind(EKind::String), m_str(std::move(s)) {}

    static CJson array() { return CJson(EKind::Array); }
    static CJson object() { return CJson(EKind::Object); }
    // Text written as it is, valid JSON or not.
    static CJson raw(std::string sText);
    // An array of numbers written as floats.
    static CJson floats(const float* p, size_t n);

    EKind kind() const { return m_kind; }
    // Elements of an array, members of an object; 0 for other kinds.
    size_t size() const { return m_items.size(); }

    // The member named sKey, added (null) at the end when missing. A value of
    // another kind becomes an empty object first.
    CJson& operator[](const std::string& sKey);
    const CJson* find(const std::string& sKey) const;
    bool erase(const std::string& sKey);
    // Element i of an array (i < size()).
    CJson& at(size_t i) { return m_items.at(i); }
    const CJson& at(size_t i) const { return m_items.at(i); }
    // Name of member i of an object (i < size()).
    const std::string& key(size_t i) const { return m_keys.at(i); }
    // Appends to an array (a value of another kind becomes an empty array
    // first); returns the index of the new element.
    size_t push(CJson v);

    double number() const { return m_kind == EKind::Int ? (double)m_int : m_num; }
    const std::string& str() const { return m_str; }

    // The text: compact, or indented by two spaces per level with arrays of
    // numbers, strings and booleans kept on one line.
    std::string dump(bool isPretty = false) const;

private:
    explicit CJson(EKind k) : m_kind(k) {}
    void write(std::string& s, bool isPretty, int depth) const;
    void writeArray(std::string& s, bool isPretty, int depth) const;
    void writeObject(std::string& s, bool isPretty, int depth) const;

    EKind m_kind = EKind::Null;
    int64_t m_int = 0;
    double m_num = 0;
    std::string m_str;              // string, raw text
    std::vector<std::string> m_keys; // object member names, beside m_items
    std::vector<CJson> m_items;      // array elements, object member values
};

// s with quotes, JSON escapes for '"', '\\' and control characters; other
// bytes (UTF-8) as they are.
std::string jsonQuote(const std::string& s);
// The shortest "%.Ng" text that reads back to f (at most 9 digits), or to d
// (at most 17); "-0.0" for minus zero. Non-finite numbers have no JSON
// form: "null".
std::string jsonFloat(float f);
std::string jsonDouble(double d);

} // namespace voasset
