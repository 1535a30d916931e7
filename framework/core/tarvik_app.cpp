#include "tarvik_app.h"

#include "framework/core/app/error_log.h"
#include "framework/core/app/russian_language.h"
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

void AddErrorLine(const CxErrorLine& line) {
    {
        QMutexLocker lock(&g_errorMutex);
        if (g_errors.size() >= kMaxErrorLines)
            g_errors.removeFirst();
        g_errors << line;
        ++g_errorsAdded;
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
void CTarvikApp::AddErrorMessage(const QString& text, int code) {
    const QString shown = VisibleControls(text);
    AddErrorLine(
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

quint64 CTarvikApp::ErrorMessageMark() {
    QMutexLocker lock(&g_errorMutex);
    return g_errorsAdded;
}

QStringList CTarvikApp::ErrorMessagesSince(quint64 mark) {
    QMutexLocker lock(&g_errorMutex);
    const quint64 newer = g_errorsAdded > mark ? g_errorsAdded - mark : 0;
    const qsizetype count = qMin<qsizetype>(qsizetype(newer), g_errors.size());
    return Texts(g_errors.mid(g_errors.size() - count));
}

xCfgBase2* CTarvikApp::GetConfig() {
    return g_config.get();
}

void CTarvikApp::SetConfig(xCfgBase2* config) {
    if (config != g_config.get())
        g_config.reset(config);
}
