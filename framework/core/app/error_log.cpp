#include "error_log.h"

CxErrorLog* CxErrorLog::Instance() {
    // Never destroyed: messages may come during program exit.
    static auto* log = new CxErrorLog;
    return log;
}

namespace {
thread_local QObject* t_linkOwner = nullptr;
} // namespace

CxErrorLinkOwner::CxErrorLinkOwner(QObject* owner) : m_previous(t_linkOwner) {
    t_linkOwner = owner;
}

CxErrorLinkOwner::~CxErrorLinkOwner() {
    t_linkOwner = m_previous;
}

QObject* CxErrorLinkOwner::Current() {
    return t_linkOwner;
}
