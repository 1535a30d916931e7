#include "rep_run.h"

#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "rep_doc.h"

namespace {
constexpr CxTr Tr;
} // namespace

CRepRun::CRepRun(CRepDoc* doc, QObject* parent) : CxJobRun(doc->GetSQL(), parent), m_doc(doc) {}

void CRepRun::Start() {
    // The options and the preset are read here, on the window's thread: the
    // build reads only its own connection.
    m_doc->TakeRunValues();
    CRepDoc* doc = m_doc;
    CxJobRun::Start(
        [doc](CxSQL* own, CvProgress* progress, CxJobLog*, QString* error) {
            // The page before the build, for a build whose connection is lost.
            const CRepDoc::PageCopy before = doc->CopyPage();
            QString refused;
            if (!PrepareBuildSession(own, &refused) && own->IsConnected()) {
                // A build at another isolation would lock what it reads and
                // wait for saves (or they for it) without a word: none runs.
                const QString message = Tr("Отчет «%1» не сформирован: соединение с базой данных "
                                           "для его формирования не удалось подготовить.",
                                           "CRepRun::SessionRefused")
                                            .arg(doc->GetReportTitle());
                doc->RefuseBuild(message, refused);
                // The server's reason is on the list already, from the failed
                // statement; this says what it cost.
                CTarvikApp::AddErrorMessage(message);
                return true;
            }
            bool built = false;
            doc->AttachRunConnection(own);
            try {
                doc->RunBuild(progress);
                built = true;
            } catch (...) {
                // A report must turn its failures into its page; one that did
                // not leaves the page it had begun.
                *error = Tr("Внутренняя ошибка при формировании отчета", "CRepView::OnBuild");
            }
            doc->AttachRunConnection(nullptr);
            if (!own->IsConnected() && !progress->IsCancelled()) {
                // What the build wrote on its way out (the statement that
                // failed) is no report.
                doc->RestorePage(before);
                *error = Tr("Соединение с сервером базы данных прервалось во время формирования "
                            "отчета, и отчет не сформирован. Сформируйте его снова, когда "
                            "соединение восстановится.",
                            "CRepRun::Lost");
                return false;
            }
            return built;
        },
        Tr("Не удалось открыть соединение с базой данных для формирования отчета",
           "CRepRun::Start"));
}

bool CRepRun::PrepareBuildSession(CxSQL* sql, QString* error) {
    // The build copies the saved data into work tables with INSERT … SELECT
    // and CREATE … SELECT. At the server's usual isolation those lock every
    // row they read until the statement ends, so a daily report saved
    // meanwhile, in this window or in another copy, would wait for the build
    // (tens of seconds on a large database), and the build for an unfinished
    // save. Read committed, each statement reads the data as it stood at its
    // start, without a lock; the report takes care that its page is of one
    // moment all the same.
    // A server that writes its binary log as statements (a replica's source)
    // refuses a write to an InnoDB table at that isolation: the temporary
    // tables a build fills (the chosen points, the visits of a report) are
    // Aria's, whose writes it logs as they are. The work tables name their
    // engines themselves (MyISAM, Aria).
    return RunSQL(sql, QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"),
                  nullptr, error) &&
           RunSQL(sql, QStringLiteral("SET SESSION default_tmp_storage_engine=Aria"), nullptr,
                  error);
}

void CRepRun::Abandon() {
    CxJobRun::Abandon(m_doc);
}
