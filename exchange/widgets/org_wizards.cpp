#include "org_wizards.h"

#include "exchange/core/org_merge.h"
#include "framework/core/exchange/sql_import_wizard.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <memory>

namespace {
constexpr CxTr Tr;

// The merge's last page: it reads what the merge would do as it comes into
// view, and offers the run only when there is something to merge.
class CMergeProcessor : public CSimpleWizardDialog::CProcessor {
public:
    explicit CMergeProcessor(CMergeOrgsWizard* wizard) : CProcessor(wizard), m_wizard(wizard) {}
    void OnSetActive() override {
        m_wizard->ReadPlan();
        CProcessor::OnSetActive();
    }
    // The run is offered only once the plan is on the page: the merge cannot
    // be undone, so nobody starts it before seeing what it will do (or that
    // there is nothing to merge).
    bool IsValid() const override { return m_wizard->CanRun(); }

private:
    CMergeOrgsWizard* m_wizard;
};
} // namespace

CMergeOrgsWizard::CMergeOrgsWizard(QWidget* parent, CxSQL* sql)
    : CSimpleWizardDialog(
          Tr(QStringLiteral("Объединение организаций"), QStringLiteral("msgMergeOrgWiz")),
          Tr(QStringLiteral("Объединение организаций"), QStringLiteral("msgMergeOrgWiz")),
          QString(), parent),
      m_sql(sql ? sql : g_pBaseSQLConnection.get()) {}

void CMergeOrgsWizard::OnInitPages() {
    RegisterPage(new CPreStart(
        QStringLiteral("<h1>") + GetTitle().toHtmlEscaped() + QStringLiteral("</h1>\n") +
        Tr(QStringLiteral(
               "Данные, загруженные из других организаций, станут данными собственной "
               "организации: у кодов клиентов и названий в справочниках будет убран суффикс "
               "организации, база данных перестанет делиться на организации и станет доступной "
               "для редактирования.\n\nПосле объединения пакеты обмена этих организаций в эту "
               "базу больше не загружаются: их данные уже будут собственными данными базы.\n\n"
               "Операция необратима: перед ней обязательно сделайте резервную копию. На "
               "следующей странице будет показано, какие организации будут объединены и что "
               "станет с совпадающими кодами клиентов и названиями."),
           QStringLiteral("msgMergOrgText"))
            .toHtmlEscaped()));
    SetProcessorPage(new CMergeProcessor(this));
}

CMergeOrgsWizard::~CMergeOrgsWizard() {
    // A read still going is given up: the wizard waits for no statement.
    if (m_planRun)
        m_planRun.release()->Abandon();
}

void CMergeOrgsWizard::ReadPlan() {
    if (m_planRun)
        return;
    m_planRead = false;
    m_planError.clear();
    auto plan = std::make_shared<CMergePlan>();
    m_planRun = std::make_unique<CxJobRun>(m_sql);
    connect(m_planRun.get(), &CxJobRun::finished, this,
            [this, plan](bool ok, const QString& error) {
                m_planRun.release()->deleteLater();
                m_planRead = ok;
                m_planError = error;
                m_plan = ok ? std::move(*plan) : CMergePlan();
                // The page shows the plan (its own showing, not the one that
                // reads the plan again) and offers the run if there is one.
                if (CWizardPaneProcessor* page = GetProcessorPage()) {
                    page->CWizardPaneProcessor::OnSetActive();
                    page->UpdateButtons();
                }
                emit planRead();
            });
    m_planRun->Start([plan](CxSQL* sql, CvProgress*, CxJobLog*,
                            QString* error) { return PlanMerge(sql, plan.get(), error); },
                     Tr(QStringLiteral("Не удалось открыть соединение с базой данных"),
                        QStringLiteral("CMergeOrgsWizard::Plan")));
}

QString CMergeOrgsWizard::GetSummary() const {
    if (!m_planRead && !m_planError.isEmpty())
        return QStringLiteral("<warning>") +
               Tr(QStringLiteral("Не удалось проверить базу данных перед объединением:"),
                  QStringLiteral("CMergeOrgsWizard::Plan"))
                   .toHtmlEscaped() +
               QStringLiteral("\n") + m_planError.toHtmlEscaped() + QStringLiteral("</warning>");
    if (m_planRead && m_plan.NothingToMerge())
        return MergePlanMarkup(m_plan);
    return QStringLiteral("<warning>") +
           Tr(QStringLiteral(
                  "Очень важно!!! \n\nПрочитать!!!\n\nЭта операция служит для «превращения» "
                  "объединенных в базу данных нескольких организаций в одну организацию. После "
                  "объединения это будет база без деления на под-организации. \nОперация "
                  "необратимая, поэтому обязательно сделать резервную копию.\n\nДля успешного "
                  "объединения необходимо выполнение следующих условий: все загруженные базы, не "
                  "должны содержать клиентов с одинаковыми кодами, справочники не должны "
                  "содержать одинаковые наименования.\n\nПосле этой операции база станет "
                  "доступной для редактирования."),
              QStringLiteral("msgMergeOrgInfo"))
               .toHtmlEscaped() +
           QStringLiteral("</warning>") +
           (m_planRead  ? QStringLiteral("\n\n") + MergePlanMarkup(m_plan)
            : m_planRun ? QStringLiteral("\n\n") +
                              Tr(QStringLiteral("Проверка базы данных перед объединением…"),
                                 QStringLiteral("CMergeOrgsWizard::Plan"))
                                  .toHtmlEscaped()
                        : QString());
}

CxJobRun::Work CMergeOrgsWizard::MakeJob() {
    // The page's plan is not needed any more.
    if (m_planRun)
        m_planRun.release()->Abandon();
    return [](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString*) {
        // The merge tells the log why it failed.
        QString error;
        return MergeOrganisations(sql, progress, log, &error);
    };
}

namespace {
// The description says whether the organisation's data were merged (and so
// stay); a mark that cannot be read leaves the plain warning.
QString RemoveDescription(const QString& orgCode, CxSQL* sql) {
    bool merged = false;
    QDate day;
    if (!sql || !CSQLImportWizard::MergedOn(sql, orgCode, &merged, &day, nullptr))
        merged = false;
    return RemoveOrgDescription(orgCode, merged, day);
}
} // namespace

CRemoveOrgWizard::CRemoveOrgWizard(int orgId, const QString& orgCode, QWidget* parent, CxSQL* sql)
    : CSimpleWizardDialog(
          Tr(QStringLiteral("Удаление организации"), QStringLiteral("msgOrgDelete")),
          Tr(QStringLiteral("Удаление организации"), QStringLiteral("msgOrgDelete")),
          RemoveDescription(orgCode, sql ? sql : g_pBaseSQLConnection.get()), parent),
      m_orgId(orgId), m_sql(sql ? sql : g_pBaseSQLConnection.get()) {}

CxJobRun::Work CRemoveOrgWizard::MakeJob() {
    const int orgId = m_orgId;
    return [orgId](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString*) {
        // The removal tells the log why it failed.
        QString error;
        return RemoveOrganisation(sql, orgId, progress, log, &error);
    };
}
