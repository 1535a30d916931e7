#include "org_wizards.h"

#include "exchange/core/org_merge.h"
#include "framework/core/exchange/sql_import_wizard.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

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

bool CMergeOrgsWizard::ReadPlan() {
    m_planError.clear();
    m_planRead = PlanMerge(m_sql, &m_plan, &m_planError);
    return CanRun();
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
           (m_planRead ? QStringLiteral("\n\n") + MergePlanMarkup(m_plan) : QString());
}

CxJobRun::Work CMergeOrgsWizard::MakeJob() {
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
