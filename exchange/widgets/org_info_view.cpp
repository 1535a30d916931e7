#include "org_info_view.h"

#include "framework/core/record/column_limits.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/error_text.h"
#include "framework/widgets/grid/grid_ctrl.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/settings_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr CxTr Tr;

} // namespace

void CSettingsSelfReg_COrgInfoView::Init(int first) {
    if (first)
        CGlobalRegisterObject::RegisterObject(this, OBJGROUP_SETTINGS_PAGES, 0);
}

QString CSettingsSelfReg_COrgInfoView::GetCaption() {
    return Tr(QStringLiteral("Информация об организации"), QStringLiteral("msgOrgInfo"));
}

QWidget* CSettingsSelfReg_COrgInfoView::CreatePage(QWidget* parent) {
    return new COrgInfoView(parent);
}

bool CSettingsSelfReg_COrgInfoView::StoreData(QWidget* page) {
    auto* view = qobject_cast<COrgInfoView*>(page);
    return !view || view->OnApply();
}

CSettingsSelfReg_COrgInfoView g_OrgInfoSettingsPage;

COrgInfoView::COrgInfoView(QWidget* parent, CxSQL* sql, qint64 orgId)
    : QWidget(parent), m_sql(sql ? sql : g_pBaseSQLConnection.get()), m_orgId(orgId) {
    setObjectName(QStringLiteral("OrgInfo"));
    auto* layout = new QVBoxLayout(this);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("OrgInfoNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    m_grid = new CGridCtrl(this);
    m_grid->viewport()->installEventFilter(this);
    layout->addWidget(m_grid, 1);
    m_error = new CxErrorText(this, 3);
    layout->addWidget(m_error);
    connect(m_grid, &CGridCtrl::itemChanged, this, [this](int row, int) {
        m_modified = true;
        // A value typed longer wraps into more lines.
        m_grid->resizeRowToContents(row);
    });
    Load();
}

QString COrgInfoView::Note() const {
    if (m_orgId == 0)
        return Tr(QStringLiteral("Информация об организации:"), QStringLiteral("COrgInfoView"));
    // A merged organisation's packages are refused: its card stays as the
    // last package left it.
    if (m_card.IsMerged())
        return Tr(QStringLiteral("Сведения организации, чьи данные объединены с данными этой "
                                 "базы («Объединение организаций» {date}). Ее пакеты обмена сюда "
                                 "больше не загружаются, поэтому эти сведения больше не "
                                 "обновляются: они такие, какими пришли с ее последним пакетом."),
                  QStringLiteral("COrgInfoView"))
            .replace(QLatin1String("{date}"),
                     m_card.MergedOn().toString(QStringLiteral("dd.MM.yyyy")))
            .replace(QLatin1String(" )"), QStringLiteral(")"));
    return Tr(QStringLiteral("Сведения организации, чьи данные загружены в эту базу. "
                             "Изменить их может только сама организация в своей "
                             "программе: новые сведения придут с ее следующим "
                             "пакетом обмена."),
              QStringLiteral("COrgInfoView"));
}

bool COrgInfoView::Load() {
    m_grid->Begin();
    m_grid->RegisterColumn(Tr(QStringLiteral("Показатель"), QStringLiteral("msgPokazatel")), 200);
    m_grid->GetColumnDef(0)->SetReadOnly();
    m_grid->RegisterColumn(Tr(QStringLiteral("Значение"), QStringLiteral("msgValue")), 300);
    // A received organisation's card is its sender's.
    if (m_orgId != 0)
        m_grid->GetColumnDef(1)->SetReadOnly();
    m_grid->End();
    QString error;
    m_loaded = m_sql && m_card.Load(m_sql, &error, m_orgId);
    if (!m_loaded) {
        m_error->SetText(Tr(QStringLiteral("Не удалось прочитать сведения об организации:"),
                            QStringLiteral("COrgInfoView")) +
                         u'\n' + error);
        m_grid->setEnabled(false);
        return false;
    }
    m_error->SetText(QString());
    m_grid->setEnabled(true);
    m_note->setText(Note());
    const QList<COrgFact>& facts = m_card.Facts();
    m_grid->SetItemCount(int(facts.size()));
    // Each value stops at what its column holds, as every form's fields do.
    const CxColumnLimits limits = CxColumnLimits::Of(m_sql, QStringLiteral("orginf"));
    for (int row = 0; row < facts.size(); ++row) {
        m_grid->SetItemText(row, 0, facts[row].caption);
        m_grid->SetItemText(row, 1, facts[row].value);
        m_grid->SetCellTextLimit(row, 1, limits.FieldLimit(facts[row].column));
    }
    // The values take the width the captions leave and wrap in it, each row
    // as high as its texts: nothing is cut, and nothing scrolls sideways.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setWordWrap(true);
    m_grid->setTextElideMode(Qt::ElideNone);
    FitColumns();
    m_modified = false;
    return true;
}

void COrgInfoView::FitColumns() {
    // The captions whole while they leave the values more than half the
    // width (beyond that they wrap too); the values the rest. Both are set
    // here, so the rows are measured at the widths they are shown at.
    const int room = m_grid->viewport()->width();
    const QAbstractItemView* view = m_grid;
    const int captions = qMin(view->sizeHintForColumn(0), room * 9 / 20);
    m_grid->setColumnWidth(0, captions);
    m_grid->setColumnWidth(1, qMax(room - captions, 1));
    m_grid->resizeRowsToContents();
}

bool COrgInfoView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QWidget::eventFilter(watched, event);
}

QSize COrgInfoView::sizeHint() const {
    // The room a value gets beside the captions whole.
    constexpr int kValueWidth = 320;
    const QMargins margins = layout()->contentsMargins();
    const QAbstractItemView* view = m_grid;
    const int width = m_grid->verticalHeader()->sizeHint().width() + view->sizeHintForColumn(0) +
                      kValueWidth + 2 * m_grid->frameWidth() +
                      m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins.left() +
                      margins.right();
    return QSize(qMax(width, QWidget::sizeHint().width()), QWidget::sizeHint().height());
}

bool COrgInfoView::OnApply() {
    // A card that could not be read is not written over.
    if (!m_loaded) {
        CTarvikApp::AddErrorMessage(Tr(QStringLiteral("Сведения об организации не прочитаны; "
                                                      "изменения не сохранены."),
                                       QStringLiteral("COrgInfoView")));
        return false;
    }
    QList<COrgFact>& facts = m_card.Facts();
    bool changed = m_card.IsNew();
    for (int row = 0; row < facts.size(); ++row) {
        const QString value = m_grid->GetItemText(row, 1);
        changed = changed || value != facts[row].value;
        facts[row].value = value;
    }
    // «ОК» with the card as it was writes nothing: every write of the card
    // is a change other copies' lists reload for.
    if (!changed) {
        m_modified = false;
        return true;
    }
    QString error;
    if (!m_card.Save(m_sql, &error)) {
        CTarvikApp::AddErrorMessage(Tr(QStringLiteral("Не удалось сохранить сведения об "
                                                      "организации:"),
                                       QStringLiteral("COrgInfoView")) +
                                    u'\n' + error);
        // Another copy saved the card meanwhile: its facts can be read anew.
        if (m_card.ChangedMeanwhile() &&
            CxAsk(this, CxAskKind::YesNo, CxRowsFingerprint::ReopenQuestion()) == IDYES)
            Load();
        return false;
    }
    m_modified = false;
    return true;
}

void ShowReceivedOrgCard(qint64 orgId, QWidget* parent, CxSQL* sql) {
    CxDialog dialog(parent);
    dialog.setWindowTitle(
        Tr(QStringLiteral("Информация об организации"), QStringLiteral("msgOrgInfo")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new COrgInfoView(&dialog, sql, orgId);
    layout->addWidget(view, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)
        ->setText(Tr(QStringLiteral("Закрыть"), QStringLiteral("COrgInfoView")));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(view->sizeHint().width(), dialog.sizeHint().height());
    CxDoModal(&dialog);
}

void ShowOrgInfoSettings() {
    CTarvikApp* app = CTarvikApp::Instance();
    CSettingsDialog dialog(app ? app->GetMainWnd() : nullptr);
    dialog.ShowOnly(QStringLiteral("COrgInfoView"));
    dialog.Build();
    CxDoModal(&dialog);
}
