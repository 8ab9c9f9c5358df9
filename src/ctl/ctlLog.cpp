// Logging: the process-wide sink pointer, the default standard-output sink
// and the free log functions.
#include <ctl.h>

#include <cstdint>
#include <iostream>
#include <mutex>

namespace ctl {

namespace {
// Constant-initialised (constexpr constructor), so it is the valid current
// sink before any dynamic initialiser of the library runs.
LogHandler l_dflt_logHandler;

// Lines may come from several threads (models read on workers): they reach
// the sink one at a time, and the sink is not swapped under a line.
// Recursive, so that a sink may log itself; made on first use and never
// destroyed, so that it exists for static initialisers and destructors
// that log.
std::recursive_mutex& logMutex()
{
    static std::recursive_mutex* const s_pMtx = new std::recursive_mutex();
    return *s_pMtx;
}
} // namespace

LogHandler* LogHandler::m_pLogHandler = &l_dflt_logHandler;

LogHandler* LogHandler::getCurHandler()
{
    std::lock_guard<std::recursive_mutex> lk(logMutex());
    return m_pLogHandler;
}

void LogHandler::setCurHandler(LogHandler* p)
{
    // A null sink would leave the next log call without a target: ignore it.
    if (p == nullptr)
        return;
    {
        std::lock_guard<std::recursive_mutex> lk(logMutex());
        m_pLogHandler = p;
    }
    logDbg("LogHandler set to [0x" + v2hex(reinterpret_cast<std::uintptr_t>(p)) + "]");
}

void LogHandler::logMsg(TE_logLevel lvl, const string& sMsg)
{
    if (lvl < m_curLogLvl)
        return;
    logMsgBase("ctl:" + LogHelper().getLvlName(lvl) + ":" + sMsg + "\n");
}

void LogHandler::logMsgBase(const string& sMsg)
{
    // Makes sure the standard streams exist even when a static initialiser
    // of another file logs before this file's own initialisers ran.
    static std::ios_base::Init s_streamInit;
    std::cout << sMsg << std::flush;
}

string LogHelper::getLvlName(TE_logLevel lvl) const
{
    switch (lvl) {
    case L_DBG: return "DEBUG";
    case L_INFO: return "INFO";
    case L_WARN: return "WARN";
    case L_ERR: return "ERROR";
    }
    return "";
}

void logMsg(TE_logLevel lvl, const string& sMsg)
{
    std::lock_guard<std::recursive_mutex> lk(logMutex());
    LogHandler::getCurHandler()->logMsg(lvl, sMsg);
}

void logFileErr(const string& sFile) { logErr("Fail to open file [" + sFile + "]"); }

} // namespace ctl
