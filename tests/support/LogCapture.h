// Test helper: a log sink that records every finished line while it is
// current, and puts the previous sink back when it goes out of scope.
#pragma once

#include <ctl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace votest {

class LogCapture : public ctl::LogHandler {
public:
    LogCapture() : m_pPrev(ctl::LogHandler::getCurHandler()) { ctl::LogHandler::setCurHandler(this); }
    ~LogCapture() { ctl::LogHandler::setCurHandler(m_pPrev); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void logMsgBase(const std::string& sMsg) override { m_lines.push_back(sMsg); }

    // Finished lines, each "ctl:LEVEL:message\n".
    const std::vector<std::string>& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    // The whole log as one text.
    std::string text() const
    {
        std::string s;
        for (const auto& l : m_lines)
            s += l;
        return s;
    }
    // Whether some line contains sPart.
    bool has(const std::string& sPart) const
    {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& l) { return l.find(sPart) != std::string::npos; });
    }
    // Number of lines that contain sPart.
    size_t count(const std::string& sPart) const
    {
        return (size_t)std::count_if(m_lines.begin(), m_lines.end(),
                                     [&](const std::string& l) { return l.find(sPart) != std::string::npos; });
    }

private:
    ctl::LogHandler* m_pPrev;
    std::vector<std::string> m_lines;
};

} // namespace votest
