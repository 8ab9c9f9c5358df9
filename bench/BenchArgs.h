// The benchmarks' own "--vo_NAME=VALUE" options, taken out of the argument
// list so that Google Benchmark (where used) reads only its own.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vobench {

// Takes "--NAME=VALUE" out of args; empty when absent.
inline std::string takeArg(std::vector<char*>& args, const std::string& sName)
{
    const std::string sPre = "--" + sName + "=";
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (std::strncmp(*it, sPre.c_str(), sPre.size()) == 0) {
            const std::string v = *it + sPre.size();
            args.erase(it);
            return v;
        }
    }
    return std::string();
}

// A count option: dflt when absent, at least 1 when given.
inline int takeCountArg(std::vector<char*>& args, const std::string& sName, int dflt)
{
    const std::string s = takeArg(args, sName);
    return s.empty() ? dflt : std::max(1, std::atoi(s.c_str()));
}

} // namespace vobench
