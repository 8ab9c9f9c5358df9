// Figures of benchmark rounds: medians and the machine's load average.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vobench {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// "1.02 0.87 0.65": the 1, 5 and 15 minute load averages; "?" unknown.
inline std::string loadAvg()
{
    double a[3] = {0, 0, 0};
    if (getloadavg(a, 3) != 3)
        return "?";
    char s[64];
    std::snprintf(s, sizeof s, "%.2f %.2f %.2f", a[0], a[1], a[2]);
    return s;
}

} // namespace vobench
