// ctl: the foundation library of VoEng.
//
// Shared-pointer containers, 2D value types, number/text conversions, logging
// with a replaceable sink, string and file helpers, a checked byte buffer and
// an RGBA8 image with PNG input and output. Nothing here throws: operations
// report failure through their result and a log line.
#pragma once

#include "VoEngApi.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ctl {

using std::string;
using std::vector;

template <class T> using Sp = std::shared_ptr<T>;

// Creates a T and the Sp owning it in one allocation.
template <class T, class... A> Sp<T> makeSp(A&&... args)
{
    return std::make_shared<T>(std::forward<A>(args)...);
}

typedef unsigned char TByte;

//==========================================================================
// Logging
//==========================================================================

// A log sink. The current sink of the process receives every log line; a
// host installs its own by deriving from LogHandler, overriding logMsgBase()
// and calling setCurHandler(). Sinks are objects of static storage duration
// and are never deleted through a LogHandler pointer.
class VOENG_API LogHandler {
public:
    enum TE_logLevel { L_DBG = 0, L_INFO = 1, L_WARN = 2, L_ERR = 3 };

    constexpr LogHandler() : m_curLogLvl(L_INFO) {}

    // Drops lines below the threshold, then hands
    // "ctl:" + level name + ":" + sMsg + "\n" to logMsgBase().
    virtual void logMsg(TE_logLevel lvl, const string& sMsg);
    // Writes one finished line. The base writes it to standard output and
    // flushes, so log lines keep their order relative to other output.
    virtual void logMsgBase(const string& sMsg);

    // Threshold of this sink (L_INFO for every new sink).
    TE_logLevel getLogLevel() const { return m_curLogLvl; }
    void setLogLevel(TE_logLevel lvl) { m_curLogLvl = lvl; }

    static LogHandler* getCurHandler();
    // Makes p the current sink; the previous one is not destroyed. A null p
    // is ignored (the current sink stays), so logging always has a target.
    static void setCurHandler(LogHandler* p);

protected:
    static LogHandler* m_pLogHandler;
    TE_logLevel m_curLogLvl;
};

typedef LogHandler::TE_logLevel TE_logLevel;
constexpr TE_logLevel L_DBG = LogHandler::L_DBG;
constexpr TE_logLevel L_INFO = LogHandler::L_INFO;
constexpr TE_logLevel L_WARN = LogHandler::L_WARN;
constexpr TE_logLevel L_ERR = LogHandler::L_ERR;

struct VOENG_API LogHelper {
    // "DEBUG", "INFO", "WARN", "ERROR"; "" for any other value.
    string getLvlName(TE_logLevel lvl) const;
};

VOENG_API void logMsg(TE_logLevel lvl, const string& sMsg);
inline void logDbg(const string& sMsg) { logMsg(L_DBG, sMsg); }
inline void logInfo(const string& sMsg) { logMsg(L_INFO, sMsg); }
inline void logWarn(const string& sMsg) { logMsg(L_WARN, sMsg); }
inline void logErr(const string& sMsg) { logMsg(L_ERR, sMsg); }
// logErr("Fail to open file [" + sFile + "]")
VOENG_API void logFileErr(const string& sFile);

//==========================================================================
// Containers. A bad index or key yields an empty pointer or false, never a
// failure. A callable passed to runAll() must not add to, remove from or
// clear the container it visits (SafeAry's may change the elements).
//==========================================================================

template <class T> class SpAry {
public:
    struct CallBK {
        virtual void run(size_t idx, Sp<T> p) = 0;
    };
    typedef std::function<void(size_t idx, Sp<T> p)> TFunc;

    SpAry() {}
    virtual ~SpAry() {}

    void add(Sp<T> p) { m_ary.push_back(std::move(p)); }
    size_t size() const { return m_ary.size(); }
    void clear() { m_ary.clear(); }
    Sp<T> operator[](size_t idx) const { return idx < m_ary.size() ? m_ary[idx] : Sp<T>(); }
    const vector<Sp<T>>& all() const { return m_ary; }
    vector<Sp<T>>& getAry() { return m_ary; }

    void runAll(TFunc f) const
    {
        for (size_t i = 0; i < m_ary.size(); i++)
            f(i, m_ary[i]);
    }
    bool run(size_t idx, TFunc f) const
    {
        if (idx >= m_ary.size())
            return false;
        f(idx, m_ary[idx]);
        return true;
    }
    void runAll(CallBK& cbk) const
    {
        for (size_t i = 0; i < m_ary.size(); i++)
            cbk.run(i, m_ary[i]);
    }
    bool run(size_t idx, CallBK& cbk) const
    {
        if (idx >= m_ary.size())
            return false;
        cbk.run(idx, m_ary[idx]);
        return true;
    }

protected:
    vector<Sp<T>> m_ary;
};

template <class T> class SpMap {
public:
    struct CallBK {
        virtual void run(const string& sKey, Sp<T> p) = 0;
    };
    typedef std::function<void(const string& sKey, Sp<T> p)> TFunc;

    SpMap() {}
    virtual ~SpMap() {}

    void store(const string& sKey, Sp<T> p) { m_map[sKey] = std::move(p); }
    size_t size() const { return m_map.size(); }
    void clear() { m_map.clear(); }
    Sp<T> lookup(const string& sKey) const
    {
        auto it = m_map.find(sKey);
        return it == m_map.end() ? Sp<T>() : it->second;
    }
    const std::map<string, Sp<T>>& all() const { return m_map; }

    void runAll(TFunc f) const
    {
        for (const auto& kv : m_map)
            f(kv.first, kv.second);
    }
    bool run(const string& sKey, TFunc f) const
    {
        auto it = m_map.find(sKey);
        if (it == m_map.end())
            return false;
        f(it->first, it->second);
        return true;
    }
    void runAll(CallBK& cbk) const
    {
        for (const auto& kv : m_map)
            cbk.run(kv.first, kv.second);
    }
    bool run(const string& sKey, CallBK& cbk) const
    {
        auto it = m_map.find(sKey);
        if (it == m_map.end())
            return false;
        cbk.run(it->first, it->second);
        return true;
    }
    // Replaces the content of keys with all keys in ascending order.
    void getKeys(vector<string>& keys) const
    {
        keys.clear();
        for (const auto& kv : m_map)
            keys.push_back(kv.first);
    }

protected:
    std::map<string, Sp<T>> m_map;
};

template <class T> class SafeAry {
public:
    typedef std::function<void(size_t idx, T& d)> TFunc;

    SafeAry() {}
    virtual ~SafeAry() {}
    // Moving hands the elements over (the virtual destructor would otherwise
    // turn every move into a copy).
    SafeAry(const SafeAry&) = default;
    SafeAry(SafeAry&&) noexcept = default;
    SafeAry& operator=(const SafeAry&) = default;
    SafeAry& operator=(SafeAry&&) noexcept = default;

    void add(const T& d) { m_ary.push_back(d); }
    size_t size() const { return m_ary.size(); }
    void clear() { m_ary.clear(); }
    // Copies element idx into d; false (d untouched) when idx is out of range.
    bool getAt(size_t idx, T& d) const
    {
        if (idx >= m_ary.size())
            return false;
        d = m_ary[idx];
        return true;
    }
    // Overwrites element idx; false (nothing changed) when idx is out of range.
    bool setAt(size_t idx, const T& d)
    {
        if (idx >= m_ary.size())
            return false;
        m_ary[idx] = d;
        return true;
    }
    // Calls f(i, element) for every element in index order; f may change it.
    void runAll(TFunc f)
    {
        for (size_t i = 0; i < m_ary.size(); i++)
            f(i, m_ary[i]);
    }
    vector<T>& getAry() { return m_ary; }
    const vector<T>& getAry() const { return m_ary; }

protected:
    vector<T> m_ary;
};

//==========================================================================
// Scalar text conversions
//==========================================================================

// The text an output string stream in its default state writes for d.
template <class T> string v2s(T d)
{
    std::ostringstream os;
    os << d;
    return os.str();
}

// Stream extraction of one value; false when it failed. Leading blanks are
// skipped and anything after the number is ignored.
template <class T> bool s2v(const string& s, T& d)
{
    std::istringstream is(s);
    is >> d;
    return !is.fail();
}

// Hexadecimal text: integers as lower-case digits without prefix; pointers
// keep the stream's pointer form ("0x..."). Log lines that print an address
// after a literal "0x" pass it as an integer (uintptr_t).
template <class T> string v2hex(T d)
{
    std::ostringstream os;
    os << std::hex << d;
    return os.str();
}

// Degrees to radians, computed in double and rounded to float.
inline float deg2rad(float d) { return (float)((double)d * 3.141592653589793 / 180.0); }

//==========================================================================
// 2D value types. Text form: the numbers joined by "," (as v2s2d writes).
//==========================================================================

template <class T> struct TPosT {
    T x, y;
    TPosT() : x(0), y(0) {}
    TPosT(T xi, T yi) : x(xi), y(yi) {}
    TPosT(const TPosT&) = default;
    TPosT& operator=(const TPosT&) = default;
    virtual ~TPosT() {}

    bool operator==(const TPosT& o) const { return x == o.x && y == o.y; }
    TPosT operator+(const TPosT& o) const { return TPosT(x + o.x, y + o.y); }
    TPosT operator-(const TPosT& o) const { return TPosT(x - o.x, y - o.y); }
    TPosT& operator+=(const TPosT& o) { x += o.x; y += o.y; return *this; }
    TPosT& operator-=(const TPosT& o) { x -= o.x; y -= o.y; return *this; }
    TPosT& operator*=(const T& k) { x *= k; y *= k; return *this; }
    // Scales in place and returns a reference to this position.
    TPosT& operator*(const T& k) { return (*this) *= k; }
    string toStr() const { return v2s(x) + "," + v2s(y); }
};

template <class T> struct TSizeT {
    T w, h;
    TSizeT() : w(0), h(0) {}
    TSizeT(T wi, T hi) : w(wi), h(hi) {}
    TSizeT(const TSizeT&) = default;
    TSizeT& operator=(const TSizeT&) = default;
    virtual ~TSizeT() {}

    bool operator==(const TSizeT& o) const { return w == o.w && h == o.h; }
    string toStr() const { return v2s(w) + "," + v2s(h); }
};

template <class T> struct TRectT {
    TPosT<T> pos0, pos1;
    TRectT() {}
    TRectT(const TPosT<T>& pos, const TSizeT<T>& size) : pos0(pos), pos1(pos.x + size.w, pos.y + size.h) {}
    TRectT(const TPosT<T>& p0, const TPosT<T>& p1) : pos0(p0), pos1(p1) {}
    // The two corners: (x0, y0) and (x1, y1).
    TRectT(T x0, T y0, T x1, T y1) : pos0(x0, y0), pos1(x1, y1) {}
    TRectT(const TRectT&) = default;
    TRectT& operator=(const TRectT&) = default;
    virtual ~TRectT() {}

    bool operator==(const TRectT& o) const { return pos0 == o.pos0 && pos1 == o.pos1; }
    TSizeT<T> getSize() const
    {
        return TSizeT<T>(pos0.x > pos1.x ? pos0.x - pos1.x : pos1.x - pos0.x,
                         pos0.y > pos1.y ? pos0.y - pos1.y : pos1.y - pos0.y);
    }
    TPosT<T> getCenter() const { return TPosT<T>((pos0.x + pos1.x) / 2, (pos0.y + pos1.y) / 2); }
    string toStr() const { return pos0.toStr() + "," + pos1.toStr(); }
};

typedef TPosT<float> TPos;
typedef TSizeT<float> TSize;
typedef TRectT<float> TRect;

//==========================================================================
// Strings and files
//==========================================================================

extern VOENG_API const string K_sDelimeterIn;  // ", ;\n\r\t": separators read by s2v2d
extern VOENG_API const string K_sDelimeterOut; // ",": separator written by v2s2d

// Every maximal run of characters not in sDelimeter, in order.
VOENG_API vector<string> s2tokens(const string& s, const string& sDelimeter);
// Replaces the first occurrence of sKey; false when there is none.
VOENG_API bool sReplace(string& s, const string& sKey, const string& sRepl);
VOENG_API string s2lower(const string& s);
VOENG_API string s2upper(const string& s);
VOENG_API string sFileExt(const string& sFile);    // after the last ".", or ""
VOENG_API string sFilePath(const string& sFile);   // up to and including the last "/" or "\\"
VOENG_API string sFileNoPath(const string& sFile); // after the last "/" or "\\"
VOENG_API string sFileBase(const string& sFile);   // sFileNoPath cut before its last "."
// Whole file, byte for byte. Logs "Fail to open file [...]" when the file
// cannot be opened or read (a folder, say) and returns "" with isReadOK false.
VOENG_API string sFromFile(const string& sFile, bool& isReadOK);
// Creates or truncates the file and writes s byte for byte. False with
// "Fail to open file [...]" when it cannot be opened, with
// "Fail to write file [...]" when the write fails (disk full).
VOENG_API bool s2file(const string& sFile, const string& s);

VOENG_API string v2s2d(const TSize& sz);
VOENG_API string v2s2d(const TPos& pos);
VOENG_API string v2s2d(const TRect& r);
VOENG_API bool s2v2d(const string& s, TSize& sz);
VOENG_API bool s2v2d(const string& s, TPos& pos);
VOENG_API bool s2v2d(const string& s, TRect& r);

//==========================================================================
// Byte buffer: an exclusively owned byte block with checked access.
//==========================================================================

class VOENG_API BinBuf {
public:
    // Blocks come from malloc and go back through free, so that a block a
    // decoder made with malloc can be taken over (adopt) without a copy.
    struct CBlockFree {
        void operator()(TByte* p) const noexcept;
    };
    typedef std::unique_ptr<TByte[], CBlockFree> TBlock;

    // Called on a rejected access: isWrite is true for setAt, false for [].
    typedef std::function<void(const BinBuf& buf, size_t idx, bool isWrite)> TErrFuncCB;

    BinBuf();
    // A buffer of N bytes (empty if they cannot be had); content unspecified.
    explicit BinBuf(size_t N);
    // A buffer holding a copy of N bytes from p (empty for N <= 0 or null p).
    BinBuf(const TByte* p, int N);
    // Copies the bytes, not the callback.
    BinBuf(const BinBuf& bbuf);
    BinBuf& operator=(const BinBuf& bbuf);
    // Take over the block of bbuf (left empty); callbacks stay where they are.
    BinBuf(BinBuf&& bbuf) noexcept;
    BinBuf& operator=(BinBuf&& bbuf) noexcept;
    virtual ~BinBuf();

    // New block of N bytes, content unspecified; false (size 0) if it cannot
    // be had.
    bool setSize(size_t N);
    // Takes over p, a block of N bytes from malloc (released with free);
    // the old block is released. A null p gives an empty buffer.
    void adopt(TByte* p, size_t N);
    void clear();
    size_t size() const { return m_size; }
    TByte* getBuf() const { return m_pBuf.get(); }

    TByte operator[](size_t i) const; // 0xEE outside the buffer
    bool setAt(size_t i, TByte d);
    size_t fill(const TByte* pBuf, size_t iStart, size_t N);
    size_t pick(TByte* pBufOut, size_t iStart, size_t N) const;
    bool copy(const BinBuf& bbuf);
    bool append(const BinBuf& d);
    // Whole file, binary. Unopenable: "Failed load file [...]", false, the
    // buffer unchanged. Opened but not read completely (a folder, a read
    // error, too large to hold): the same line, false and an empty buffer.
    bool loadFile(const string& sFile);
    // Creates or truncates the file; true when every byte was written.
    bool saveFile(const string& sFile) const;
    void setFuncCB(TErrFuncCB f) { m_pFuncErrCB = std::move(f); }

protected:
    size_t m_size;
    TBlock m_pBuf;
    TErrFuncCB m_pFuncErrCB;
};

//==========================================================================
// RGBA8 image
//==========================================================================

class VOENG_API VoImg {
public:
    struct TPixel {
        TByte r, g, b, a;
        TPixel() : r(0), g(0), b(0), a(0) {}
        TPixel(TByte ri, TByte gi, TByte bi, TByte ai) : r(ri), g(gi), b(bi), a(ai) {}
    };

    // File-format adapter, chosen by the file name's lower-cased extension.
    struct CFormatAdp {
        virtual ~CFormatAdp() {}
        virtual bool loadFile(VoImg& img, const string& sFile);
        virtual bool saveFile(const VoImg& img, const string& sFile) const;
    };

    VoImg();
    explicit VoImg(const TSize& size);
    virtual ~VoImg();

    // New buffer of w x h x 4 unspecified bytes. Fractional sizes are
    // truncated (m_size holds the whole numbers). A negative or NaN size, one
    // whose byte count overflows size_t, or one that cannot be allocated
    // gives false, an empty buffer and the old m_size; pixel access then
    // answers false.
    bool setSize(const TSize& size);
    // Takes over buf (left empty) as the pixels of a picture of the given
    // size, without a copy. False, and nothing changes, unless buf holds
    // exactly w x h x 4 bytes for whole-number w and h.
    bool takePixels(BinBuf&& buf, const TSize& size);
    TSize size() const { return m_size; }
    BinBuf& getBuf() { return m_buf; }
    const BinBuf& getBuf() const { return m_buf; }

    // False (nothing written) outside the image.
    bool setPx(const TPos& pos, const TPixel& c);
    // Inside the image: the pixel and true. Outside: the nearest edge pixel
    // (clamped position) and false, so enlarging keeps the edge colour. Never
    // reads outside the pixel bytes; an empty image leaves c untouched.
    bool getPx(const TPos& pos, TPixel& c) const;
    void fillColor(const TPixel& c);
    // Separable linear resampling, left edges aligned. An empty image, a
    // target width of 0, or a target that cannot be held (negative, NaN,
    // overflowing, unallocatable) leaves the image unchanged.
    void scaleTo(const TSize& size);

    bool loadFile(const string& sFile);
    bool saveFile(const string& sFile) const;

    static void addFormatAdp(const string& sExtList, Sp<CFormatAdp> pAdp);
    // Registers the built-in PNG adapter under "png" on the first call.
    static void checkSysInit();
    // Hook for platform adapters; empty, nothing calls it.
    static void checkSysInitPlatform();

protected:
    BinBuf m_buf;
    TSize m_size;
};

struct VOENG_API ImgHelper {
    static VoImg::TPixel interpolateColor(const VoImg::TPixel& c0, const VoImg::TPixel& c1, float t);
    static TByte interpolateColorByte(TByte c0, TByte c1, float t);
};

// PNG through lodepng as RGBA8. Files are untrusted: the header is checked
// first and pictures wider or taller than 16384 pixels or above 256 MiB of
// RGBA are refused ("Load VoImg Failed: --image too large ..."); the inflated
// data is bounded by what the header's picture needs. Saving refuses empty
// pictures and sides above 16384 ("Save VoImg Failed: --image size [...] out
// of range"), so every saved file is a PNG that loads again.
class VOENG_API CFormatAdp_png : public VoImg::CFormatAdp {
public:
    bool loadFile(VoImg& img, const string& sFile) override;
    bool saveFile(const VoImg& img, const string& sFile) const override;
};

struct VOENG_API CExtFormatAdpMng {
    SpMap<VoImg::CFormatAdp> m_map;
    void addAdp(const string& sExtList, Sp<VoImg::CFormatAdp> p);
    Sp<VoImg::CFormatAdp> lookup(const string& sExt);
};

} // namespace ctl
