/*
 * Provides the report views' shared parameter controls: a period of two typed date edits, the
 * service-point tree with its mark, unmark and grouping buttons, and the worker combo. A derived
 * view adds each control on request; the tree and the worker are checked against null, while the
 * period is assumed to exist. OnPreBuild checks the period and the worker, stores the tree's
 * selection and copies the choices into a CRepBase document's Params. StoreState and RestoreState
 * keep the dates, worker and ticked points in the view's state section, and skip disabled fields
 * so that another report's choice survives. FollowEnd lets the document derive the start from the
 * end.
 */
#include "rep_params_view.h"

#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/message_box.h"
#include "model/enums/directory_enums.h"
#include "model/tables/table_set.h"
#include "posh_list.h"
#include "reports/base/core/posh_selection.h"
#include "reports/base/core/rep_base.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr CxTr TrKey;

CTypedDateEdit* DateEdit(QWidget* parent, const char* name) {
    auto* edit = new CTypedDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QToolButton* SmallButton(QWidget* parent, const char* name, const QString& text,
                         const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    return button;
}

// Sorting makes the text the same for the same set whatever the hash order: {12, 3, 7} gives
// "3,7,12", and an empty set gives an empty string.
QString IdList(const QSet<long>& ids) {
    QList<long> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (long id : sorted)
        parts << QString::number(id);
    return parts.join(u',');
}

// A fresh window's period: the last full month.
QPair<QDate, QDate> LastFullMonth() {
    const QDate today = QDate::currentDate();
    // Steps back to the first of this month: on day 15, adding 1 - 15 = -14 days gives day 1. The
    // period then runs from day 1 of the month before to the day before this month's first day,
    // which is the last day of that month.
    const QDate thisMonth = today.addDays(1 - today.day());
    return {thisMonth.addMonths(-1), thisMonth.addDays(-1)};
}

// Fixed entry names, unlike the period keys, which a derived view sets through SetPeriodKeys.
const QString kWorker = QStringLiteral("Worker");
const QString kPosh = QStringLiteral("Posh");
} // namespace

CRepParamsView::CRepParamsView(QWidget* parent, const QString& context)
    : CRepView(parent), m_context(context) {}

// Translates in the view's context, or in context::where when a place is given: context
// CRepBaseView with where OnCheck becomes CRepBaseView::OnCheck.
QString CRepParamsView::ParamText(const char* text, const QString& where) const {
    return TrKey(text, where.isEmpty() ? m_context : m_context + QStringLiteral("::") + where);
}

// All failures to read the tree use this one text, with the cause put in for {error}.
QString CRepParamsView::PoshReadError(const QString& why) const {
    return ParamText("Не удалось прочитать пункты предоставления услуг: {error}",
                     QStringLiteral("OnCheck"))
        .replace(QLatin1String("{error}"), why);
}

// Must run before any method that touches m_from or m_to, since those use both without checking.
void CRepParamsView::AddPeriod(const QString& caption) {
    m_from = DateEdit(this, "fromDate");
    m_to = DateEdit(this, "toDate");
    m_dash = new QLabel(QStringLiteral("—"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, this));
    row->addWidget(m_from, 1);
    row->addWidget(m_dash);
    row->addWidget(m_to, 1);
    ParamsLayout()->addLayout(row);
    RegisterControl(kRepCtlFrom, m_from);
    RegisterControl(kRepCtlTo, m_to);
    // The end's dateChanged is connected before the first SetPeriod, so setting the last full
    // month already lets the document derive the start from the end.
    connect(m_to, &CTypedDateEdit::dateChanged, this, [this] { FollowEnd(); });
    const auto [from, to] = LastFullMonth();
    SetPeriod(from, to);
}

// Returns the caption so the caller can register it and hide it with the tree.
QLabel* CRepParamsView::AddPoshTree() {
    m_posh = new CPoshList(this);
    auto* header = new QHBoxLayout;
    auto* label = new QLabel(ParamText("Пункты предоставления услуг:"), this);
    header->addWidget(label, 1);
    m_markAll = SmallButton(
        this, "markPosh", QStringLiteral("☑"),
        TrKey("Отметить все пункты предоставления услуг", QStringLiteral("msgMarkAllPOU")));
    auto* unmarkAll = SmallButton(this, "unmarkPosh", QStringLiteral("☐"),
                                  TrKey("Снять отметку со всех пунктов предоставления услуг",
                                        QStringLiteral("msgUnmarkAllPOI")));
    m_grouping = SmallButton(this, "poshGrouping", ParamText("гр"),
                             ParamText("Группировка ПОУ", QStringLiteral("OnGroupingMenu")));
    header->addWidget(m_markAll);
    header->addWidget(unmarkAll);
    header->addWidget(m_grouping);
    ParamsLayout()->addLayout(header);
    ParamsLayout()->addWidget(m_posh, 5);
    RegisterControl(kRepCtlPoshTree, m_posh);
    RegisterControl(kRepCtlMarkPosh, m_markAll);
    RegisterControl(kRepCtlUnmarkPosh, unmarkAll);
    RegisterControl(kRepCtlPoshGrouping, m_grouping);
    connect(m_markAll, &QToolButton::clicked, this, &CRepParamsView::OnCheck);
    connect(unmarkAll, &QToolButton::clicked, this, &CRepParamsView::OnUnmarkAll);
    connect(m_grouping, &QToolButton::clicked, this, &CRepParamsView::OnGroupingMenu);
    // The tree reports the result of reading it through this signal, and OnPoshRead decides how a
    // failure is shown.
    connect(m_posh, &CPoshList::read, this, &CRepParamsView::OnPoshRead);
    return label;
}

// Only registers the combo; LoadParams gives it its table.
CxSqlComboList* CRepParamsView::MakeWorker() {
    m_worker = new CxSqlComboList(this);
    m_worker->setObjectName(QStringLiteral("worker"));
    RegisterControl(kRepCtlWorker, m_worker);
    return m_worker;
}

void CRepParamsView::SetPeriodKeys(const char* from, const char* to) {
    m_fromKey = QString::fromLatin1(from);
    m_toKey = QString::fromLatin1(to);
}

QDate CRepParamsView::GetFrom() const {
    return m_from->date();
}

QDate CRepParamsView::GetTo() const {
    return m_to->date();
}

void CRepParamsView::SetPeriod(QDate from, QDate to) {
    m_from->setDate(from);
    m_to->setDate(to);
}

QString CRepParamsView::OnGetExportFileName() {
    // A report may move the period chosen (the visits reports take whole
    // months): its document keeps the one it covered.
    QDate from = GetFrom();
    QDate to = GetTo();
    // The document's start replaces the typed one only when it is valid, and its end is used only
    // then as well; a document without its own period leaves both dates as typed.
    if (CRepBase* base = GetRepBase(); base && base->Params().from.isValid()) {
        from = base->Params().from;
        if (base->Params().to.isValid())
            to = base->Params().to;
    }
    QString name = CRepView::OnGetExportFileName();
    if (from.isValid())
        name += u' ' + DateToText(from);
    // The end is added only when it is in use and differs from the start, so a one-day period, or
    // a report without an end field, gives just the start in the name.
    if (from.isValid() && EndUsed() && to.isValid() && to != from)
        name += u'-' + DateToText(to);
    return name;
}

bool CRepParamsView::EndUsed() const {
    // isHidden reads the widget's own hidden flag, so an end field whose window is not shown yet
    // still counts.
    return m_to->isEnabled() && !m_to->isHidden();
}

// An invalid date from StartForEnd, for a report whose start does not follow its end, leaves the
// start field as it is.
void CRepParamsView::FollowEnd() {
    // The start kept in the state is another report's (the reports share
    // it): the disabled field would show a start that has nothing to do
    // with the end, even one after it.
    if (CRepBase* base = GetRepBase())
        if (const QDate start = base->StartForEnd(m_to->date()); start.isValid())
            m_from->setDate(start);
}

void CRepParamsView::LoadParams() {
    // The tree is built here; the worker combo gets its table only when the global workers table
    // exists.
    if (m_posh)
        m_posh->Build();
    if (m_worker && g_pWorkersTable)
        m_worker->SetControlInfo(g_pWorkersTable);
}

// ParamsRead gets the first say, and a true answer ends the handling, as does a read that worked.
// A failure that is left over is shown in a message box while a tree is on screen; otherwise it
// goes to the application's error list.
void CRepParamsView::OnPoshRead(bool ok, const QString& error) {
    const QString why = ok ? QString() : PoshReadError(error);
    if (ParamsRead(ok, why) || ok)
        return;
    if (m_posh->HasTree())
        CxMessage(this, CxMessageIcon::Error, why);
    else
        CTarvikApp::AddErrorMessage(why);
}

// Ready when there is no tree to wait for or the tree exists; otherwise starts a build unless one
// is already reading, and answers not ready.
bool CRepParamsView::OnParamsReady() {
    if (!m_posh || m_posh->HasTree())
        return true;
    if (!m_posh->IsReading())
        m_posh->Build();
    return false;
}

bool CRepParamsView::OnPreBuild() {
    const bool withEnd = EndUsed();
    // The start is checked whenever it is enabled, the end only when EndUsed; the first invalid
    // date stops the build, with its typed text quoted and the focus put on it.
    for (CTypedDateEdit* edit : {m_from, m_to}) {
        if ((edit == m_from || withEnd) && edit->isEnabled() && !edit->date().isValid()) {
            CxMessage(
                this, CxMessageIcon::Warning,
                ParamText("Дата периода «{text}» не является датой. Введите ее как дд.мм.гггг",
                          QStringLiteral("OnPreBuild"))
                    .replace(QLatin1String("{text}"), edit->text()));
            edit->setFocus();
            return false;
        }
    }
    // Needs both dates in use; equal dates pass, so a one-day period is allowed.
    if (withEnd && m_from->isEnabled() && m_from->date() > m_to->date()) {
        CxMessage(this, CxMessageIcon::Warning,
                  ParamText("Начало периода позже его окончания", QStringLiteral("OnPreBuild")));
        m_from->setFocus();
        return false;
    }
    if (m_worker && m_worker->isEnabled() && m_worker->GetSelectedID() == -2) {
        CxMessage(
            this, CxMessageIcon::Warning,
            ParamText("Такого социального работника нет в списке", QStringLiteral("OnPreBuild")));
        m_worker->setFocus();
        return false;
    }
    if (m_posh)
        m_posh->StoreSelection();
    if (CRepBase* base = GetRepBase()) {
        CRepBaseParams& params = base->Params();
        params.from = m_from->date();
        // With no end in use, the document's end keeps its previous value.
        if (EndUsed())
            params.to = m_to->date();
        const qint64 worker = m_worker ? m_worker->GetSelectedID() : -1;
        // A missing or disabled combo, or an id of 0 or below, gives -1 and an empty worker text.
        params.workerId = m_worker && m_worker->isEnabled() && worker > 0 ? long(worker) : -1;
        params.workerText = params.workerId > 0 ? m_worker->currentText() : QString();
        // The points are rebuilt on each build, so a point unticked since the last build is
        // dropped.
        params.points.clear();
        if (m_posh)
            for (const auto& [id, name] : m_posh->Model()->TickedItems())
                params.points.insert(id, name);
    }
    return true;
}

CRepBase* CRepParamsView::GetRepBase() const {
    return qobject_cast<CRepBase*>(GetRepDoc());
}

void CRepParamsView::WriteStateEntry(const QString& entry, const QString& value) const {
    // Both state helpers go through the application profile under this view's StateSection.
    CTarvikApp::WriteProfileString(StateSection(), entry, value);
}

QString CRepParamsView::ReadStateEntry(const QString& entry) const {
    return CTarvikApp::GetProfileString(StateSection(), entry);
}

void CRepParamsView::StoreState() {
    CRepView::StoreState();
    // A start the report does not let the user choose (it follows from the
    // end) keeps the choice of the reports that do.
    if (m_from->isEnabled())
        WriteStateEntry(m_fromKey, m_from->date().toString(Qt::ISODate));
    if (EndUsed())
        WriteStateEntry(m_toKey, m_to->date().toString(Qt::ISODate));
    // A worker the report does not use keeps the choice of the reports that do.
    if (m_worker && m_worker->isEnabled())
        WriteStateEntry(kWorker, QString::number(m_worker->GetSelectedID()));
    // Every point, asked for before the tree came, is kept as no choice.
    if (m_posh && m_posh->TicksKnown())
        WriteStateEntry(kPosh, IdList(m_posh->TickedPoints()));
}

void CRepParamsView::RestoreState() {
    CRepView::RestoreState();
    const auto read = [this](const QString& entry) { return ReadStateEntry(entry); };
    if (const QDate from = QDate::fromString(read(m_fromKey), Qt::ISODate); from.isValid())
        m_from->setDate(from);
    // The end is read only into an enabled field. The start is always read, and FollowEnd below
    // may still replace it.
    if (m_to->isEnabled())
        if (const QDate to = QDate::fromString(read(m_toKey), Qt::ISODate); to.isValid())
            m_to->setDate(to);
    // The windows share the period, and one whose start follows its end (or
    // that has no end) keeps only the date the user chose in it: the start
    // kept may then be after the end kept. Neither is known to be the one
    // wanted, and a window never opens on a period it would refuse.
    if (m_from->isEnabled() && m_to->isEnabled() && m_from->date() > m_to->date()) {
        const auto [from, to] = LastFullMonth();
        SetPeriod(from, to);
    }
    // Runs after the possible reset, so a report whose start follows its end derives it from the
    // end that was finally kept.
    FollowEnd();
    bool ok = false;
    // Only a positive stored id selects a worker.
    if (const qint64 worker = read(kWorker).toLongLong(&ok); m_worker && ok && worker > 0)
        m_worker->SetSelectedID(worker);
    if (!m_posh)
        return;
    // Points: as this window had them, else as the last build chose them,
    // else (nothing chosen yet) every point, so a fresh installation builds
    // its reports at once.
    QSet<long> ticked;
    const QString posh = read(kPosh);
    // Any stored entry, even an empty one, is this window's own choice, and only a missing (null)
    // entry falls back: "3,7,12" gives {3, 7, 12}, and SkipEmptyParts makes "," give nothing.
    if (!posh.isNull()) {
        for (const QString& id : posh.split(u',', Qt::SkipEmptyParts))
            ticked.insert(id.toLong());
    } else {
        for (long id : CPoshSelection::SelectedIDs())
            ticked.insert(id);
        if (ticked.isEmpty()) {
            // Marks every point and returns before SetTickedPoints, so the marks are not replaced
            // by the empty set.
            m_posh->CheckByType(true, -1);
            return;
        }
    }
    m_posh->SetTickedPoints(ticked);
}

void CRepParamsView::OnCloned(CRepView* source) {
    // The ticks are copied only when both views have a tree.
    auto* from = qobject_cast<CRepParamsView*>(source);
    if (m_posh && from && from->m_posh)
        m_posh->SetTickedPoints(from->m_posh->TickedPoints());
}

QList<QPair<QString, long>> CRepParamsView::MarkMenuItems() const {
    // Все comes first with -1 (every point), then one item for each type the tree holds, named
    // from the node-type directory; an unknown type shows an error text with its code and can
    // still be chosen.
    QList<QPair<QString, long>> items = {{TrKey("Все", QStringLiteral("msgALL")), -1}};
    for (long type : m_posh->PointTypes()) {
        int found = 0;
        QString text = g_pNodeType.Get()->IDToString(type, QString(), &found);
        if (!found)
            text = ParamText("Ошибка. Код типа {code}", QStringLiteral("OnCheck"))
                       .replace(QLatin1String("{code}"), QString::number(type));
        items.append({text, type});
    }
    return items;
}

void CRepParamsView::OnCheck() {
    const QList<QPair<QString, long>> items = MarkMenuItems();
    QMenu menu(this);
    for (int i = 0; i < items.size(); ++i) {
        // The separator sets Все apart from the types.
        if (i == 1)
            menu.addSeparator();
        menu.addAction(items[i].first)->setData(qlonglong(items[i].second));
    }
    // The menu opens under the button's lower left corner, and the chosen type goes to MarkByType.
    if (QAction* chosen = menu.exec(m_markAll->mapToGlobal(QPoint(0, m_markAll->height()))))
        MarkByType(long(chosen->data().toLongLong()));
}

void CRepParamsView::MarkByType(long type) {
    QString error;
    // A failure to mark is shown with the same text as a failure to read the tree.
    if (!m_posh->CheckByType(true, type, &error))
        CxMessage(this, CxMessageIcon::Error, PoshReadError(error));
}

void CRepParamsView::OnUnmarkAll() {
    m_posh->CheckByType(false, -1);
}

void CRepParamsView::OnGroupingMenu() {
    QMenu menu(this);
    const QList<CPoshGrouping> groupings = PoshGroupings();
    const int current = CurrentPoshGrouping();
    for (int i = 0; i < groupings.size(); ++i) {
        // A separator comes before the fourth grouping, and the current grouping is ticked.
        if (i == 3)
            menu.addSeparator();
        QAction* action = menu.addAction(groupings[i].text);
        action->setData(groupings[i].id);
        action->setCheckable(true);
        action->setChecked(groupings[i].id == current);
    }
    if (QAction* chosen = menu.exec(m_grouping->mapToGlobal(QPoint(0, m_grouping->height()))))
        SetGrouping(chosen->data().toInt());
}

void CRepParamsView::SetGrouping(int mode) {
    // Stores the grouping first, then rebuilds the tree.
    StorePoshGrouping(mode);
    m_posh->Build();
}
