/*
 * Shows the two period windows and hands their choices to their documents before a build.
 * CRepTrainings names a shared state and period keys, adds the period row and a closing stretch.
 * CRepClientInfo reuses that setup with its own caption and inserts the client list above the
 * stretch. Each OnPreBuild runs the base check first, then fills the document only when it has the
 * expected type.
 */
#include "period_views.h"

#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "model/tables/table_set.h"
#include "reports/visits/core/rep_trainings_doc.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr CxTr Tr;

// Both windows keep the period under these keys.
const char* const kFrom = "FromCRepTrainings";
const char* const kTo = "ToCRepTrainings";
} // namespace

CRepTrainings::CRepTrainings(QWidget* parent)
    : CRepTrainings(parent, Tr("Период с:", "CRepTrainings")) {
    setObjectName(QStringLiteral("CRepTrainings"));
}

CRepTrainings::CRepTrainings(QWidget* parent, const QString& periodCaption)
    : CRepParamsView(parent, QStringLiteral("CRepTrainings")) {
    // One state for both windows: the period is one choice.
    SetStateVariableName(QStringLiteral("CRepTrainings"));
    SetPeriodKeys(kFrom, kTo);
    AddPeriod(periodCaption);
    // Must stay the last item of the layout: CRepClientInfo inserts its rows at count() - 1, just
    // before it.
    ParamsLayout()->addStretch(1);
}

bool CRepTrainings::OnPreBuild() {
    if (!CRepParamsView::OnPreBuild())
        return false;
    if (auto* doc = qobject_cast<CRepTrainingsDoc*>(GetRepDoc())) {
        doc->from = GetFrom();
        doc->to = GetTo();
    }
    return true;
}

CRepClientInfo::CRepClientInfo(QWidget* parent)
    : CRepTrainings(parent, Tr("Период:", "CRepClientInfo")), m_client(new CxSqlComboList(this)) {
    setObjectName(QStringLiteral("CRepClientInfo"));
    m_client->setObjectName(QStringLiteral("client"));
    // Under the period, above the stretch that keeps the rows at the top.
    QVBoxLayout* params = ParamsLayout();
    // Each insert lands just above the stretch, so the label comes first and the list under it.
    params->insertWidget(params->count() - 1, new QLabel(Tr("Клиент:", "CRepClientInfo"), this));
    params->insertWidget(params->count() - 1, m_client);
    RegisterControl(IDC_CLIENT, m_client);
}

bool CRepClientInfo::OnInitialUpdate() {
    if (g_pClientDataTable)
        m_client->SetControlInfo(g_pClientDataTable);
    return CRepTrainings::OnInitialUpdate();
}

void CRepClientInfo::SelectClient(qint64 clientId) {
    m_client->SetSelectedID(clientId);
}

bool CRepClientInfo::OnPreBuild() {
    // Calls the base directly rather than CRepTrainings::OnPreBuild, whose document cast would
    // fail here.
    if (!CRepParamsView::OnPreBuild())
        return false;
    if (auto* doc = qobject_cast<CRepClientInfoDoc*>(GetRepDoc())) {
        doc->from = GetFrom();
        doc->to = GetTo();
        // A negative selection is sent as 0; for example, -1 becomes 0.
        doc->clientId = long(std::max<qint64>(m_client->GetSelectedID(), 0));
    }
    return true;
}
