#include "exchange_wizards.h"

#include "framework/core/exchange/exchange_package.h"
#include "framework/core/exchange/sql_export_wizard.h"
#include "framework/core/exchange/sql_import_wizard.h"
#include "framework/core/files/file_look.h"
#include "framework/core/files/user_folders.h"
#include "framework/core/sql_connection.h"
#include "framework/core/table/table_captions.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/wizard/wizard_file_pane.h"
#include "framework/widgets/wizard/wizard_pane.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>

#include <memory>

namespace {
constexpr CxTr TrE("CSQLExportWizardDlg");
constexpr CxTr TrI("CSQLImportWizardDlg");

const QString kFileVar = QLatin1String(ExchangeWizards::kFileVar);

QString LastFolder() {
    return CxUserFolders::Last(QLatin1String(ExchangeWizards::kFolderSection),
                               QLatin1String(ExchangeWizards::kFolderEntry));
}

void RememberFolder(const QString& path) {
    CxUserFolders::Remember(QLatin1String(ExchangeWizards::kFolderSection),
                            QLatin1String(ExchangeWizards::kFolderEntry),
                            QFileInfo(path).absolutePath());
}

// The rows per table under the tables' captions, for the log:
// "Справочники: 12".
// `total` words the sum, its number standing for %1.
void LogRows(CvRunLog* log, const QMap<QString, qint64>& rows, const QString& total) {
    CxTableRowTally tally;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        tally.Add(it.key(), it.value());
    for (const QString& line : tally.Lines())
        log->AddInfoMessage(QStringLiteral("    ") + line);
    log->AddInfoMessage(total.arg(tally.Total()));
}

// The file page of both wizards.
class CExchangeFilePane : public CWizardFilePane {
public:
    CExchangeFilePane(const QString& title, const QString& intro, CxFileEdit::Mode mode)
        : CWizardFilePane(title, intro, mode, ExchangeWizards::FileFilter()) {
        File()->setObjectName(QStringLiteral("exchangeFile"));
    }
};

// ---- export

class CExportFilePane : public CExchangeFilePane {
public:
    explicit CExportFilePane(CSQLExportWizardDlg* wizard)
        : CExchangeFilePane(TrE("Файл пакета обмена"),
                            TrE("Все данные базы данных будут выгружены в пакет обмена: один "
                                "файл, который принимает программа вышестоящей организации "
                                "(«Прием данных»).\n\nУкажите файл пакета обмена:"),
                            CxFileEdit::Mode::SaveFile),
          m_wizard(wizard) {}

    void OnSetActive() override {
        if (!File()->GetPath().isEmpty())
            return;
        File()->SetPath(QDir(LastFolder())
                            .filePath(CSQLExportWizardDlg::DefaultFileName(
                                m_wizard->GetHelper()->GetOwnOrgID(), QDate::currentDate())));
    }

protected:
    QString Problem(const QString& path) const override {
        if (path.isEmpty())
            return TrE("Укажите файл пакета обмена.");
        const QFileInfo info(path);
        if (info.isDir())
            return TrE("Указана папка, а не файл.");
        if (!info.absoluteDir().exists())
            return TrE("Папка файла не существует.");
        return QString();
    }
    QString Note(const QString& path) const override {
        const QString problem = Problem(path);
        if (problem.isEmpty() && QFileInfo::exists(path))
            return TrE("Файл уже существует: он будет заменен, когда новый пакет будет записан "
                       "полностью.");
        return problem;
    }

private:
    CSQLExportWizardDlg* m_wizard;
};

class CExportProcessor : public CWizardPaneProcessor {
public:
    explicit CExportProcessor(CSQLExportWizardDlg* wizard) : m_wizard(wizard) {}

    QString GetSummary() const override {
        return TrE("Данные будут выгружены в файл:") + u'\n' + QStringLiteral("<b>") +
               QDir::toNativeSeparators(GetVar(kFileVar).toString()).toHtmlEscaped() +
               QStringLiteral("</b>\n\n") +
               TrE("Выгрузка большой базы данных может занять несколько минут.");
    }
    QString GetRunText() const override { return TrE("Выгрузить"); }

    // The package is written on a thread of its own, the window answering;
    // «Отмена» stops the statement that reads the database.
    CxJobRun::Work MakeJob() override {
        const QString path = GetVar(kFileVar).toString();
        AddInfoMessage(TrE("Выгрузка в файл %1").arg(QDir::toNativeSeparators(path)));
        CSQLImportWizard_Helper* helper = m_wizard->GetHelper();
        return [helper, path](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString*) {
            CSQLExportWizard engine(helper);
            QString error;
            if (!engine.Export(sql, path, progress, &error)) {
                // A stop ends the statement under way: its failure is the stop.
                log->AddWarning(
                    progress->IsCancelled() ? TrE("Выгрузка прервана пользователем") : error, 0);
                log->AddInfoMessage(TrE("Файл пакета обмена не записан."), 1);
                return false;
            }
            log->AddInfoMessage(TrE("Выгружены данные организации [bold]%1[/bold]:")
                                    .arg(engine.Attributes().value(QStringLiteral("cOrgID"))),
                                1);
            LogRows(log, engine.RowCounts(), TrE("Всего записей: [bold]%1[/bold]"));
            log->AddInfoMessage(
                TrE("Пакет обмена записан. Передайте файл в вышестоящую организацию."), 1);
            return true;
        };
    }
    CxSQL* JobConnection() const override { return m_wizard->GetSQL(); }
    void OnJobEnded(bool ok) override {
        if (ok)
            RememberFolder(GetVar(kFileVar).toString());
    }

private:
    CSQLExportWizardDlg* m_wizard;
};

// ---- import

class CImportFilePane : public CExchangeFilePane {
public:
    CImportFilePane()
        : CExchangeFilePane(TrI("Пакет обмена"),
                            TrI("Данные организации, которая прислала пакет обмена, и "
                                "организаций, чьи данные она передает, будут заменены данными "
                                "из пакета. Свои данные и данные остальных организаций не "
                                "меняются.\n\nВыберите файл пакета обмена:"),
                            CxFileEdit::Mode::OpenFile) {}

protected:
    QString Problem(const QString& path) const override {
        if (path.isEmpty())
            return TrI("Выберите файл пакета обмена.");
        const QFileInfo info(path);
        if (info.isDir())
            return TrI("Указана папка, а не файл.");
        if (!info.exists())
            return TrI("Файл не существует.");
        return QString();
    }
};

// What the package file holds, as its page tells it: read (its whole
// checksum checked) on a thread of its own (CxFileLook), since a package of a
// large database takes seconds to read, and the window answers meanwhile.
struct CPackageFacts {
    bool opened = false;
    QString error; // why it cannot be read
    QString org;
    qsizetype tables = 0;
    qint64 rows = 0;
};

CPackageFacts ReadPackage(const QString& path) {
    CPackageFacts facts;
    CSQLExchangePackageReader reader;
    facts.opened = reader.Open(path, &facts.error);
    if (facts.opened) {
        for (const CSQLExchangeTableInfo& t : reader.Tables())
            facts.rows += t.rows;
        facts.tables = reader.Tables().size();
        facts.org = reader.Attributes().value(QStringLiteral("cOrgID"));
    }
    return facts;
}

class CImportProcessor : public CWizardPaneProcessor {
public:
    explicit CImportProcessor(CSQLImportWizardDlg* wizard)
        : m_wizard(wizard), m_look(&ReadPackage, [this] {
              // The summary tells what was read.
              OnSetActive();
              UpdateButtons();
          }) {}

    // The package is read as the page comes into view, once per file (and
    // again once the file changed).
    void OnSetActive() override {
        m_look.Look(GetVar(kFileVar).toString());
        CWizardPaneProcessor::OnSetActive();
    }

    // What the package holds; a package that cannot be read says why, and
    // offers no run: it would only be refused again.
    QString GetSummary() const override {
        m_refused = false;
        const QString path = GetVar(kFileVar).toString();
        QString html = TrI("Файл пакета обмена:") + u'\n' + QStringLiteral("<b>") +
                       QDir::toNativeSeparators(path).toHtmlEscaped() + QStringLiteral("</b>\n\n");
        if (!m_look.IsRead(path))
            return html + TrI("Проверка файла пакета…");
        const CPackageFacts& facts = m_look.Last();
        m_refused = !facts.opened;
        if (m_refused)
            return html + QStringLiteral("<warning>") + facts.error.toHtmlEscaped() +
                   QStringLiteral("</warning>");
        const QString& org = facts.org;
        html += TrI("Отправитель: ") + QStringLiteral("<b>") + org.toHtmlEscaped() +
                QStringLiteral("</b>\n") + TrI("Таблиц: ") + QString::number(facts.tables) + u'\n' +
                TrI("Записей в пакете: ") + QString::number(facts.rows) + QStringLiteral("\n\n");
        // A package of this installation itself: the run would refuse it,
        // which the user learns before pressing for it.
        const QString own =
            m_wizard->GetHelper() ? m_wizard->GetHelper()->GetOwnOrgID() : QString();
        m_refused = CSQLImportWizard::IsOwnPackage(own, org);
        if (m_refused)
            return html + QStringLiteral("<warning>") +
                   CSQLImportWizard::OwnPackageRefusal(org.trimmed()).toHtmlEscaped() +
                   QStringLiteral("</warning>");
        // The sender merged here: the same.
        bool merged = false;
        QDate day;
        m_refused =
            m_wizard->GetSQL() &&
            CSQLImportWizard::MergedOn(m_wizard->GetSQL(), org.trimmed(), &merged, &day, nullptr) &&
            merged;
        if (m_refused)
            return html + QStringLiteral("<warning>") +
                   CSQLImportWizard::MergedRefusal(org.trimmed(), org.trimmed(), day)
                       .toHtmlEscaped() +
                   QStringLiteral("</warning>");
        return html + TrI("Прежние данные этой организации (и организаций, чьи данные она "
                          "передает) будут заменены данными пакета. Если "
                          "загрузка не удастся или будет прервана, база данных останется без "
                          "изменений.");
    }
    QString GetRunText() const override { return TrI("Загрузить"); }
    // The load replaces the sender's data here: Enter pressed once too often
    // after the file was typed must not start it.
    bool IsDestructive() const override { return true; }
    // A stopped load leaves the database as it was, which the page says.
    bool StaysOnStop() const override { return true; }
    // Under a refusal the summary told, the run would only refuse again;
    // while the package is read, the page has told nothing yet.
    bool IsValid() const override {
        return !m_refused && m_look.IsRead(GetVar(kFileVar).toString());
    }

    // The package loads on a thread of its own, the window answering; the
    // questions about older data come between the loads, when none holds the
    // database's lock or its transaction.
    CxJobRun::Work MakeJob() override {
        m_path = GetVar(kFileVar).toString();
        AddInfoMessage(TrI("Загрузка из файла %1").arg(QDir::toNativeSeparators(m_path)));
        m_engine = std::make_unique<CSQLImportWizard>(m_wizard->GetHelper());
        m_older.reset();
        m_step = Step::First;
        return Load(m_engine.get());
    }
    CxJobRun::Work NextJob(bool* ok, QString* error) override {
        // The engine pointed the helper back at the window's connection;
        // what it logs from now on goes to this page.
        m_wizard->GetHelper()->m_pLog = this;
        // A stop ends a load with the database as it was, said in the user's
        // words (the stopped statement's failure is the stop).
        if (!*ok && m_wizard->IsCancelled())
            *error = TrI("Загрузка прервана пользователем");
        switch (m_step) {
        case Step::First:
            // A package older than the last one of its sender goes in only
            // when the user says so, knowing which dates are at stake.
            if (!*ok && !m_wizard->IsCancelled() && m_engine->RefusedAsOlder() &&
                CxAsk(m_wizard, CxAskKind::YesNo,
                      *error + QStringLiteral("\n\n") +
                          TrI("Загрузить этот пакет все равно? Данные организации станут "
                              "такими, какими они были в этом пакете."),
                      m_wizard->GetWizardTitle(), CxAskDefault::No) == IDYES) {
                AddWarning(*error, 1);
                AddInfoMessage(TrI("Загрузка более старого пакета подтверждена."));
                m_engine->SetAcceptOlder(true);
                m_step = Step::Again;
                return Load(m_engine.get());
            }
            [[fallthrough]];
        case Step::Again:
            // Rows the sender passed on older than the receiver's were left
            // out (the engine logged each); they replace the newer ones only
            // when the user says so.
            if (*ok && !m_wizard->IsCancelled() && !m_engine->OlderOrigins().isEmpty() &&
                CxAsk(m_wizard, CxAskKind::YesNo,
                      m_engine->OlderOrigins().join(QStringLiteral("\n\n")) +
                          QStringLiteral("\n\n") +
                          TrI("Загрузить эти данные все равно? Данные организации станут "
                              "такими, какими они были в этом пакете."),
                      m_wizard->GetWizardTitle(), CxAskDefault::No) == IDYES) {
                AddInfoMessage(TrI("Загрузка более старых данных подтверждена."));
                m_older = std::make_unique<CSQLImportWizard>(m_wizard->GetHelper());
                m_older->SetAcceptOlder(true);
                m_step = Step::Older;
                return Load(m_older.get());
            }
            break;
        case Step::Older:
            // The package without them is in already: a failure here keeps it.
            if (*ok) {
                m_engine = std::move(m_older);
            } else {
                AddWarning(*error, 0);
                AddInfoMessage(TrI("Более старые данные не загружены, остальные данные пакета "
                                   "загружены."));
            }
            *ok = true;
            error->clear();
            break;
        }
        m_older.reset();
        if (!*ok) {
            AddWarning(*error, 0);
            AddInfoMessage(TrI("База данных не изменена."));
            // Said in the log.
            error->clear();
            return {};
        }
        RememberFolder(m_path);
        // One arg() for both: an identifier holding "%1" must not take the
        // load number's place.
        AddInfoMessage(TrI("Получены данные организации [bold]%1[/bold] (номер загрузки %2):")
                           .arg(m_engine->SenderOrgID(), QString::number(m_engine->LoadID())));
        // The page counted the package's rows; the log counts those taken
        // in (not this installation's own sent back, nor rows kept as they
        // are here), and says which is which.
        LogRows(this, m_engine->RowCounts(),
                m_look.LastPath() == m_path
                    ? TrI("Всего принято записей: [bold]%1[/bold] из %2 в пакете")
                          .arg(QStringLiteral("%1"), QString::number(m_look.Last().rows))
                    : TrI("Всего принято записей: [bold]%1[/bold]"));
        return {};
    }
    CxSQL* JobConnection() const override { return m_wizard->GetSQL(); }

private:
    enum class Step { First, Again, Older };

    // One load of the package, on the job's connection.
    CxJobRun::Work Load(CSQLImportWizard* engine) const {
        return
            [engine, path = m_path](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString* why) {
                return engine->Import(sql, path, progress, log, why);
            };
    }

    CSQLImportWizardDlg* m_wizard;
    // Set by the summary: the package cannot be read, or is this
    // installation's own or a merged organisation's, which the run refuses.
    mutable bool m_refused = false;
    QString m_path;
    // The load, and the load again with the older rows the user let in; a
    // step's work uses its engine until the step has ended.
    std::unique_ptr<CSQLImportWizard> m_engine;
    std::unique_ptr<CSQLImportWizard> m_older;
    Step m_step = Step::First;
    CxFileLook<CPackageFacts> m_look;
};

CxSQL* BaseIfNull(CxSQL* sql) {
    return sql ? sql : g_pBaseSQLConnection.get();
}
} // namespace

QString ExchangeWizards::FileFilter() {
    return TrE("Пакет обмена (*.k2x)|*.k2x");
}

CSQLExportWizardDlg::CSQLExportWizardDlg(CSQLImportWizard_Helper* helper, CxSQL* sql,
                                         QWidget* parent)
    : CWizardDlg(parent), m_helper(helper), m_sql(BaseIfNull(sql)) {
    setObjectName(QStringLiteral("CSQLExportWizardDlg"));
}

QString CSQLExportWizardDlg::GetWizardTitle() const {
    return TrE("Передача данных");
}

QString CSQLExportWizardDlg::DefaultFileName(const QString& orgID, const QDate& day) {
    // Characters a file system may refuse become "_".
    QString org = orgID.trimmed();
    org.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]")), QStringLiteral("_"));
    if (org.isEmpty())
        org = QStringLiteral("export");
    return org + u'_' + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".k2x");
}

void CSQLExportWizardDlg::OnInitPages() {
    m_helper->m_pSQL = m_sql;
    RegisterPage(new CExportFilePane(this));
    SetProcessorPage(new CExportProcessor(this));
}

CSQLImportWizardDlg::CSQLImportWizardDlg(CSQLImportWizard_Helper* helper, CxSQL* sql,
                                         QWidget* parent)
    : CWizardDlg(parent), m_helper(helper), m_sql(BaseIfNull(sql)) {
    setObjectName(QStringLiteral("CSQLImportWizardDlg"));
}

QString CSQLImportWizardDlg::GetWizardTitle() const {
    return TrI("Прием данных");
}

void CSQLImportWizardDlg::OnInitPages() {
    m_helper->m_pSQL = m_sql;
    RegisterPage(new CImportFilePane);
    SetProcessorPage(new CImportProcessor(this));
}
