// Text, file-name and whole-file helpers, and the text forms of the 2D
// value types.
#include <ctl.h>

#include "ctlFileIn.h"

#include <cctype>
#include <fstream>
#include <new>

namespace ctl {

// Holds the output delimiter too, so text written by v2s2d can be read back by s2v2d.
const string K_sDelimeterIn = ", ;\n\r\t";
const string K_sDelimeterOut = ",";

// A run of delimiters counts as one, and those at either end are dropped, so no token is empty:
// "1,, 2;" gives "1" and "2". Text made of delimiters alone gives an empty list.
vector<string> s2tokens(const string& s, const string& sDelimeter)
{
    vector<string> tokens;
    size_t i = s.find_first_not_of(sDelimeter);
    while (i != string::npos) {
        size_t iEnd = s.find_first_of(sDelimeter, i);
        tokens.push_back(s.substr(i, iEnd == string::npos ? string::npos : iEnd - i));
        if (iEnd == string::npos)
            break;
        i = s.find_first_not_of(sDelimeter, iEnd);
    }
    return tokens;
}

// Replaces the first occurrence only. An empty key is found at position 0, so sRepl is then put in
// front and the result is true.
bool sReplace(string& s, const string& sKey, const string& sRepl)
{
    size_t i = s.find(sKey);
    if (i == string::npos)
        return false;
    s.replace(i, sKey.size(), sRepl);
    return true;
}

string s2lower(const string& s)
{
    string r(s);
    // tolower is defined for unsigned char values and EOF. A negative char passed without the cast
    // would be outside that range.
    for (char& c : r)
        c = (char)std::tolower((unsigned char)c);
    return r;
}

string s2upper(const string& s)
{
    string r(s);
    for (char& c : r)
        c = (char)std::toupper((unsigned char)c);
    return r;
}

// The dot is not part of the result: "a.tar.gz" gives "gz".
string sFileExt(const string& sFile)
{
    size_t i = sFile.rfind('.');
    return i == string::npos ? string() : sFile.substr(i + 1);
}

// Keeps the closing separator, so this result followed by sFileNoPath gives the full name again.
string sFilePath(const string& sFile)
{
    size_t i = sFile.find_last_of("/\\");
    return i == string::npos ? string() : sFile.substr(0, i + 1);
}

string sFileNoPath(const string& sFile)
{
    size_t i = sFile.find_last_of("/\\");
    return i == string::npos ? sFile : sFile.substr(i + 1);
}

string sFileBase(const string& sFile)
{
    // The folder goes first, so that a dot in a folder name cannot cut the result: "dir.x/name"
    // gives "name".
    string sName = sFileNoPath(sFile);
    size_t i = sName.rfind('.');
    return i == string::npos ? sName : sName.substr(0, i);
}

string sFromFile(const string& sFile, bool& isReadOK)
{
    string s;
    isReadOK = readWholeFile(sFile, s) == TE_fileRead::OK;
    if (!isReadOK)
        logFileErr(sFile);
    return s;
}

bool s2file(const string& sFile, const string& s)
{
    std::ofstream os(sFile, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!os.is_open()) {
        logFileErr(sFile);
        return false;
    }
    os.write(s.data(), (std::streamsize)s.size());
    // Closing flushes the stream's buffer, so a write error may show only now. The test must
    // therefore come after it.
    os.close();
    if (os.fail()) {
        logErr("Fail to write file [" + sFile + "]");
        return false;
    }
    return true;
}

string v2s2d(const TSize& sz) { return v2s(sz.w) + K_sDelimeterOut + v2s(sz.h); }

string v2s2d(const TPos& pos) { return v2s(pos.x) + K_sDelimeterOut + v2s(pos.y); }

// Four numbers, x and y of pos0 and then of pos1, the order in which s2v2d reads them.
string v2s2d(const TRect& r) { return v2s2d(r.pos0) + K_sDelimeterOut + v2s2d(r.pos1); }

namespace {

// Reads the first N tokens of s into pOut[0..N-1], each only if the one
// before succeeded. Fewer than N tokens: false and nothing written.
bool s2floats(const string& s, float* const pOut[], size_t N)
{
    vector<string> tokens = s2tokens(s, K_sDelimeterIn);
    if (tokens.size() < N)
        return false;
    // A bad token stops the loop but does not undo earlier writes: "5,x" returns false with 5
    // already in the first target. Tokens after the Nth are ignored.
    for (size_t i = 0; i < N; i++)
        if (!s2v(tokens[i], *pOut[i]))
            return false;
    return true;
}

} // namespace

bool s2v2d(const string& s, TSize& sz)
{
    float* const p[] = {&sz.w, &sz.h};
    return s2floats(s, p, 2);
}

bool s2v2d(const string& s, TPos& pos)
{
    float* const p[] = {&pos.x, &pos.y};
    return s2floats(s, p, 2);
}

bool s2v2d(const string& s, TRect& r)
{
    float* const p[] = {&r.pos0.x, &r.pos0.y, &r.pos1.x, &r.pos1.y};
    return s2floats(s, p, 4);
}

} // namespace ctl
