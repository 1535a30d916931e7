#include "tarvik_app.h"

#include "framework/core/app/error_log.h"
#include "framework/core/app/russian_language.h"
#include "framework/core/job_run.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/xml/cfg_base.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>

CTarvikApp* CTarvikApp::s_instance = nullptr;

namespace {
QMutex g_errorMutex;
QList<CxErrorLine> g_errors;
quint64 g_errorsAdded = 0;           // lines ever added; the list keeps the newest
constexpr int kMaxErrorLines = 1000; // a runaway loop must not eat memory
std::unique_ptr<xCfgBase2> g_config;

quint64 AddErrorLine(CxErrorLine line) {
    {
        QMutexLocker lock(&g_errorMutex);
        if (g_errors.size() >= kMaxErrorLines)
            g_errors.removeFirst();
        line.number = ++g_errorsAdded;
        g_errors << line;
    }
    // The window shows the list; its lines may quote a client's data, which
    // must not end up in the desktop session's log. A program without a
    // window (a tool run by hand, a test) echoes them on its console as
    // information: they are the user's messages, not the program's warnings.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication"))
        qInfo().noquote() << line.text;
    emit CxErrorLog::Instance()->messageAdded(line.text, line.html,
                                              line.owned ? line.owner.data() : nullptr, line.owned);
    return line.number;
}

QStringList Texts(const QList<CxErrorLine>& lines) {
    QStringList texts;
    texts.reserve(lines.size());
    for (const CxErrorLine& line : lines)
        texts << line.text;
    return texts;
}
} // namespace

CTarvikApp::CTarvikApp() {
    s_instance = this;
    InstallRussianLanguage();
}

CTarvikApp::~CTarvikApp() {
    if (s_instance == this)
        s_instance = nullptr;
}

// A line may quote what a user typed or a file held: a direction mark in it
// would turn the rest of the line round, a control character hide it.
quint64 CTarvikApp::AddErrorMessage(const QString& text, int code) {
    const QString shown = VisibleControls(text);
    return AddErrorLine(
        {code ? QStringLiteral("%1 (%2)").arg(shown).arg(code) : shown, false, nullptr, false});
}

void CTarvikApp::AddErrorHtml(const QString& html, QObject* owner) {
    if (!owner)
        owner = CxErrorLinkOwner::Current();
    AddErrorLine({VisibleControls(html), true, owner, owner != nullptr});
}

QStringList CTarvikApp::GetErrorMessages() {
    QMutexLocker lock(&g_errorMutex);
    return Texts(g_errors);
}

QList<CxErrorLine> CTarvikApp::GetErrorLines() {
    QMutexLocker lock(&g_errorMutex);
    return g_errors;
}

QString CTarvikApp::TakeErrorMessages() {
    QMutexLocker lock(&g_errorMutex);
    QString text = Texts(g_errors).join(u'\n');
    g_errors.clear();
    return text;
}

void CTarvikApp::ClearErrorMessages() {
    QMutexLocker lock(&g_errorMutex);
    g_errors.clear();
}

void CTarvikApp::WithdrawErrorMessages(const QList<quint64>& numbers) {
    {
        QMutexLocker lock(&g_errorMutex);
        const qsizetype before = g_errors.size();
        g_errors.removeIf(
            [&numbers](const CxErrorLine& line) { return numbers.contains(line.number); });
        if (g_errors.size() == before)
            return;
    }
    emit CxErrorLog::Instance()->messagesWithdrawn();
}

quint64 CTarvikApp::ErrorMessageMark() {
    QMutexLocker lock(&g_errorMutex);
    return g_errorsAdded;
}

QStringList CTarvikApp::ErrorMessagesSince(quint64 mark) {
    QMutexLocker lock(&g_errorMutex);
    // By number: lines may have been taken back meanwhile.
    QList<CxErrorLine> newer;
    for (const CxErrorLine& line : std::as_const(g_errors))
        if (line.number > mark)
            newer << line;
    return Texts(newer);
}

xCfgBase2* CTarvikApp::GetConfig() {
    return g_config.get();
}

void CTarvikApp::SetConfig(xCfgBase2* config) {
    CxJobRun::CheckSharedChange("configuration");
    if (config != g_config.get())
        g_config.reset(config);
}
