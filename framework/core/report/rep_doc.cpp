#include "rep_doc.h"

#include "framework/core/files/private_files.h"
#include "framework/core/translation.h"

#include "framework/core/progress.h"
#include "framework/core/report/rep_long_page.h"
#include "framework/core/report/rep_screen_page.h"
#include "framework/core/sql/data_moment.h"
#include "framework/core/sql_connection.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <optional>

namespace {
// What the last build of each report document learned of a busy office (a
// save reached what it read): while saves keep coming, the next build of that
// report starts from copies at once instead of spending a try on the data as
// they change. A build that no save reached forgets it.
QMutex busyMutex;
QHash<const CRepDoc*, CxDataMoment::Office> busyOffices;
// How much of a page kept in a file is read at once when it is saved.
constexpr qint64 kCopyBytes = 1 << 20;
} // namespace

CRepDoc::CRepDoc(QObject* parent) : CxFormDocument(parent) {}
CRepDoc::~CRepDoc() {
    const QMutexLocker lock(&busyMutex);
    busyOffices.remove(this);
}

int CRepDoc::OnProcessURL(const QString& url) {
    static const char* const kCommands[] = {"opendoc:", "sqledit:", "command:", "messagebox:"};
    for (const char* prefix : kCommands) {
        if (url.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            CTarvikApp::AddAppQuery(url);
            return 1;
        }
    }
    return 0;
}

int CRepDoc::ProcessRepViewCommand(unsigned, int) {
    return 0;
}

void CRepDoc::Build(CvProgress* progress) {
    TakeRunValues();
    RunBuild(progress);
}

void CRepDoc::RunBuild(CvProgress* progress) {
    m_checkTitle.clear();
    m_checkText.clear();
    m_stopped = false;
    // The page before this build, for a build that ends without one.
    const PageCopy before = CopyPage();
    // The progress belongs to the caller: it is forgotten however the build
    // ends.
    struct Running {
        CRepDoc* doc;
        ~Running() {
            if (doc->m_progress)
                doc->m_progress->EndProgress();
            doc->m_progress = nullptr;
        }
    } running{this};
    m_progress = progress;
    if (progress)
        progress->BeginProgress(GetReportTitle(), -1);
    // The build reads the data statement by statement, each as it stands
    // when the statement starts, so that no save waits for it. The counts of
    // the data's changes tell whether the tables it read stood still
    // meanwhile; a build that a change reached builds again from copies of
    // what it reads taken at one moment (CxDataMoment), and one that never
    // gets a still moment even for the copying says so instead of showing a
    // page of two.
    CxSQL* sql = GetSQL();
    CxDataMoment moment(sql);
    bool frozen = false;
    std::optional<CxDataMoment::Office> busy;
    {
        const QMutexLocker lock(&busyMutex);
        const auto known = busyOffices.constFind(this);
        if (known != busyOffices.constEnd())
            busy = *known;
    }
    // Tables that cannot be listed now: the live try says why.
    QString unlisted;
    frozen = busy && moment.Seed(*busy, &unlisted);
    const auto learn = [this, &moment] {
        const QMutexLocker lock(&busyMutex);
        if (moment.Reached())
            busyOffices.insert(this, moment.Learned());
        else
            busyOffices.remove(this);
    };
    for (int attempt = 1;; ++attempt) {
        m_errorPage = false;
        m_html.Empty();
        m_pageFile.reset();
        m_textMade = false;
        QString why;
        bool still = true;
        const bool begun = frozen ? moment.Freeze(&still, &why) : moment.BeginLive(&why);
        QStringList changed;
        bool known = begun;
        if (begun && still) {
            QSet<QString> read;
            {
                const CxDataReads reads(sql);
                OnInitHTML(m_html);
                read = reads.Names();
            }
            // An error page shows no figures to keep apart.
            known = m_errorPage || moment.End(read, &changed, &why);
            if (known && !m_errorPage && !moment.NewlyCountedAt().isEmpty())
                OnTablesCounted(moment.NewlyCountedAt());
        }
        // Stopped: what the report wrote on its way out (a page that it was
        // stopped) is no report, and the figures the user had stay. Refused
        // by a check that only says why: the same.
        m_stopped = progress && progress->IsCancelled();
        if (m_stopped || (!m_checkText.isEmpty() && m_html.GetLength() == 0)) {
            RestorePage(before);
            return;
        }
        if (!known) {
            RefuseBuild(CxTr()("Отчет «%1» не сформирован: не удалось узнать, менялись ли "
                               "данные во время его формирования.",
                               "CRepDoc::MomentUnknown")
                            .arg(GetReportTitle()),
                        why);
            return;
        }
        if (still && (m_errorPage || changed.isEmpty())) {
            learn();
            break;
        }
        if (attempt == kMomentAttempts) {
            learn();
            const QString message =
                CxTr()("Отчет «%1» не сформирован: данные, из которых он строится, менялись "
                       "(их сохраняли или удаляли в этой или другой копии программы) во время "
                       "каждой попытки его сформировать, и он показал бы не одно их состояние, "
                       "а смесь разных. Сформируйте отчет снова.",
                       "CRepDoc::MomentChanged")
                    .arg(GetReportTitle());
            RefuseBuild(message, QString());
            CTarvikApp::AddErrorMessage(message);
            return;
        }
        frozen = true;
        if (progress)
            progress->Step(CxTr()("Данные изменились во время формирования отчета; отчет "
                                  "формируется снова",
                                  "CRepDoc::MomentRetry"),
                           0);
    }
    m_text = m_html.ToString();
    m_textMade = true;
}

void CRepDoc::RefuseBuild(const QString& message, const QString& reason) {
    m_checkTitle.clear();
    m_checkText.clear();
    m_stopped = false;
    m_html.Empty();
    m_pageFile.reset();
    m_textMade = false;
    OnBuildRefused(message, reason);
    m_errorPage = true;
}

void CRepDoc::OnTablesCounted(const DataChangeCounts&) {}

void CRepDoc::OnBuildRefused(const QString& message, const QString& reason) {
    m_html.Add(QStringLiteral("<p><b>") + SafeHTML(message) + QStringLiteral("</b></p><p>") +
               SafeHTML(reason, kSafeHTMLBreaks) + QStringLiteral("</p>"));
}

QString CRepDoc::GetHTML() const {
    if (!m_textMade) {
        m_text = m_html.ToString();
        m_textMade = true;
    }
    return m_text;
}

void CRepDoc::SetHTML(const QString& html) {
    m_errorPage = false;
    m_pageFile.reset();
    m_html.Empty();
    m_html.Add(html);
    m_text = html;
    m_textMade = true;
}

void CRepDoc::RestorePage(const PageCopy& page) {
    SetHTML(page.text);
    m_pageFile = page.file;
    m_errorPage = page.error;
}

bool CRepDoc::SetLongPage(const QString& head, CRepLongText& body, const QString& tail,
                          QString* error) {
    m_html.Empty();
    m_textMade = false;
    m_pageFile.reset();
    if (!body.InFile()) {
        m_html.Add(head + body.Beginning() + tail);
        return true;
    }
    std::shared_ptr<const CRepPageFile> file = CRepPageFile::Make(head, body, tail, error);
    if (!file)
        return false;
    m_html.Add(CRepScreenPage::BeginningOf(head + body.Beginning(), file->Rows()));
    m_pageFile = std::move(file);
    return true;
}

int CRepDoc::RepCheckTrue(bool condition, const QString& text, const QString& title) {
    if (!condition) {
        m_checkTitle = title;
        m_checkText = text;
    }
    return condition ? 1 : 0;
}

void CRepDoc::SetProgessMessage(const QString& text, int) {
    if (m_progress)
        m_progress->Step(text, 0);
}

CxSQL* CRepDoc::GetSQL() const {
    if (CxSQL* run = m_runSql.load(); run && m_runThread.load() == QThread::currentThread())
        return run;
    return m_sql ? m_sql : g_pBaseSQLConnection.get();
}

void CRepDoc::AttachRunConnection(CxSQL* sql) {
    m_runThread.store(sql ? QThread::currentThread() : nullptr);
    m_runSql.store(sql);
}

QString CRepDoc::StandalonePage(const QString& html) {
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (charset.match(html).hasMatch())
        return html;
    const QString meta = QStringLiteral("<meta charset=\"utf-8\">");
    static const QRegularExpression head(QStringLiteral("<head[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(html);
    if (m.hasMatch()) {
        QString page = html;
        page.insert(m.capturedEnd(), meta);
        return page;
    }
    static const QRegularExpression htmlTag(QStringLiteral("<html[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch h = htmlTag.match(html);
    if (h.hasMatch()) {
        QString page = html;
        page.insert(h.capturedEnd(), QStringLiteral("<head>") + meta + QStringLiteral("</head>"));
        return page;
    }
    return QStringLiteral("<!DOCTYPE html>\n<html><head>") + meta +
           QStringLiteral("</head><body>") + html + QStringLiteral("</body></html>");
}

bool CRepDoc::SaveHTML(const QString& path, QString* error) const {
    // A saved page holds clients' data: the owner's alone.
    CxPrivateSaveFile file(path);
    QString why;
    if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
    } else if (m_pageFile) {
        // The report's own page declares its encoding.
        QFile page(m_pageFile->Path());
        if (!page.open(QIODevice::ReadOnly))
            why = page.errorString();
        while (why.isEmpty() && !page.atEnd()) {
            const QByteArray bytes = page.read(kCopyBytes);
            if (bytes.isEmpty())
                why = page.errorString();
            else if (file.write(bytes) != bytes.size())
                why = file.errorString();
        }
    } else {
        file.write(StandalonePage(GetHTML()).toUtf8());
    }
    if (why.isEmpty() && !file.commit())
        why = file.errorString();
    if (why.isEmpty())
        return true;
    file.cancelWriting();
    if (error)
        *error = CxTr()("Не удалось записать файл {file}: {error}", "CRepDoc::SaveHTML")
                     .replace(QLatin1String("{file}"), path)
                     .replace(QLatin1String("{error}"), why);
    return false;
}
