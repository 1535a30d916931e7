/*
 * Edits one row of the training list table together with a participant list held in a separate
 * list editor, and keeps the people count in step with that list. The constructor builds and lays
 * out the controls and sends user edits of the count, and changes to the list, into
 * CheckParticipants. CheckParticipants checks the list, fills in or frees the count field, and
 * redraws the check line. DoDataExchange moves fields both ways and loads the participants by the
 * record's key. OnApply writes the base row first, then the participants under that row's key, and
 * corrects the stored count when fewer names were written.
 */
#include "training_form.h"

#include "framework/core/sql_writes.h"
#include "sql_edit_list.h"

#include "clients/core/sql_run.h"
#include "clients/core/training_rules.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/dxx.h"
#include "framework/widgets/forms/html_static.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/forms/text_edit.h"
#include "model/tables/table_set.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The captions built with Tr below share this one translation context. The infobar and journal
// titles use their own keys.
constexpr CxTr Tr("CDTraining::DoDataExchange");
} // namespace

CDTraining::CDTraining(QWidget* parent)
    : CxSQLEditForm(parent), m_name(new QLineEdit(this)), m_topic(new CxSqlComboList(this)),
      m_date(new CDateTimeEditCtrl(this)), m_donor(new CxSqlComboList(this)),
      m_company(new QLineEdit(this)), m_count(new QLineEdit(this)), m_hours(new QLineEdit(this)),
      m_trainers(new QLineEdit(this)), m_comment(new CxTextEdit(this)),
      m_participants(new CSQLEditList(this)), m_checkLine(new CHTMLStatic(this)) {
    // This is the same state name the journal CJTrainings gives itself and its list.
    SetStateVariableName(QStringLiteral("Trainings"));
    // Each field control takes the name of the column it is exchanged with in DoDataExchange, for
    // example cName for t->m_cName.
    m_name->setObjectName(QStringLiteral("cName"));
    m_name->setMaxLength(255);
    m_topic->setObjectName(QStringLiteral("nTopicID"));
    // The two combo lists take their choices from the trainings table (topic) and the donors
    // table.
    m_topic->SetControlInfo(g_pTrainingsTable.GetPtr());
    m_date->setObjectName(QStringLiteral("dDate"));
    m_donor->setObjectName(QStringLiteral("nDonorID"));
    m_donor->SetControlInfo(g_pDonorsTable.GetPtr());
    m_company->setObjectName(QStringLiteral("cFCompanyName"));
    m_count->setObjectName(QStringLiteral("nNumberOfClients"));
    m_hours->setObjectName(QStringLiteral("nTimeInHours"));
    m_trainers->setObjectName(QStringLiteral("cTrainers"));
    m_comment->setObjectName(QStringLiteral("cComment"));
    // The height is four text lines plus 12 pixels of frame. A line spacing of 16 gives 76 pixels.
    m_comment->setFixedHeight(m_comment->fontMetrics().lineSpacing() * 4 + 12);
    m_participants->setObjectName(QStringLiteral("participants"));
    m_participants->setFixedHeight(m_participants->fontMetrics().lineSpacing() * 4 + 12);
    m_checkLine->setObjectName(QStringLiteral("checkLine"));
    m_checkLine->SetTransparent(true);
    m_checkLine->DisableScroll(3);
    // It says what the list holds; the keys go from the list's field on.
    m_checkLine->setFocusPolicy(Qt::NoFocus);
    // One line for the caption; the line grows when it names wrong codes.
    m_checkLine->setFixedHeight(CheckLineHeight(false));

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addRow(Tr("Название тренинга"), m_name);
    fields->addRow(Tr("Тип мероприятия"), m_topic);
    fields->addRow(Tr("Дата тренинга/занятия"), m_date);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(m_count);
    numbers->addWidget(new QLabel(Tr("Длительность тренинга в часах"), this));
    numbers->addWidget(m_hours);
    fields->addRow(Tr("Количество протренированных людей"), numbers);
    fields->addRow(Tr("Имена тренеров:"), m_trainers);

    auto* money = new QGroupBox(Tr("Финансирование тренинга"), this);
    auto* moneyLayout = new QFormLayout(money);
    moneyLayout->addRow(Tr("Источник финансирования тренинга:"), m_donor);
    moneyLayout->addRow(Tr("Примечание:"), m_company);

    // Builds a titled box with one radio button per choice, laid out row by row in the given
    // number of columns. Each button is named "name_value", for example nForType_3. Each (button,
    // value) pair is appended to the list that DoDataExchange later binds to the column.
    const auto radios = [&](const char* title, const char* name,
                            std::initializer_list<QPair<long, const char*>> choices,
                            QList<QPair<QAbstractButton*, long>>& buttons, int columns) {
        auto* box = new QGroupBox(Tr(title), this);
        auto* grid = new QGridLayout(box);
        int n = 0;
        for (const auto& [value, text] : choices) {
            auto* b = new QRadioButton(Tr(text), box);
            b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(value));
            grid->addWidget(b, n / columns, n % columns);
            buttons.append({b, value});
            ++n;
        }
        // The choices stand at the top of their box, on the line of what is
        // beside it, however tall the box grows.
        grid->setRowStretch((n + columns - 1) / columns, 1);
        return box;
    };
    // Three choices in three columns make one row, so the stretch goes to row (3+2)/3 = 1. The
    // stored values are the listed numbers.
    QGroupBox* types = radios(
        "Тип занятия", "nTrainingType",
        {{1, "Тренинг"}, {2, "Тематическое занятие"}, {4, "Профилактическая игра"}}, m_types, 3);
    // Eight choices in two columns make rows 0 to 3, so the stretch row is (8+1)/2 = 4.
    QGroupBox* audiences = radios("Аудитория тренинга", "nForType",
                                  {{1, "для клиентов проекта"},
                                   {2, "для работников"},
                                   {3, "для милиции"},
                                   {4, "для докторов"},
                                   {5, "для журналистов"},
                                   {6, "для других категорий"},
                                   {7, "для аутрич-работников"},
                                   {8, "сотрудники колоний"}},
                                  m_audiences, 2);
    // Only audience clicks reconfigure the participant list. The training type does not affect it.
    for (const auto& [button, value] : m_audiences)
        connect(button, &QAbstractButton::clicked, this, &CDTraining::OnAudienceChanged);

    auto* people = new QVBoxLayout;
    people->addWidget(m_checkLine);
    people->addWidget(m_participants);

    auto* layout = new QVBoxLayout;
    layout->addLayout(fields);
    auto* middle = new QHBoxLayout;
    middle->addWidget(types);
    middle->addWidget(money, 1);
    layout->addLayout(middle);
    layout->addWidget(audiences);
    layout->addLayout(people);
    layout->addWidget(new QLabel(Tr("Краткое описание и программа:"), this));
    layout->addWidget(m_comment);
    // The layout goes at the top of the body. The stretch right after it takes any extra height,
    // so the rows do not spread apart.
    Body()->insertLayout(0, layout);
    Body()->insertStretch(1, 1);

    // Tab goes as the form reads, top to bottom and left to right: the
    // controls were made in another order.
    QList<QWidget*> order{m_name, m_topic, m_date, m_count, m_hours, m_trainers};
    for (const auto& [button, value] : m_types)
        order << button;
    order << m_donor << m_company;
    for (const auto& [button, value] : m_audiences)
        order << button;
    order << m_participants << m_comment;
    // Each control is chained to the one after it, so the whole list sets the order in one pass.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // textEdited fires only on the user's typing, not on setText. The count that CheckParticipants
    // writes therefore never loops back here and is never taken for a typed one.
    connect(m_count, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typedCount = text;
        CheckParticipants();
    });
    // While DoDataExchange loads the list, each change would check a half-filled list. The load
    // checks once at its end.
    connect(m_participants, &CSQLEditList::listChanged, this, [this] {
        if (!m_loading)
            CheckParticipants();
    });
}

CxTable* CDTraining::GetDXTable() const {
    return g_pTrainingListTable.GetPtr();
}

QString CDTraining::GetTitleField() const {
    return QStringLiteral("traininglist.cName");
}

// Returns nullptr when no audience button carries that value.
QAbstractButton* CDTraining::AudienceButton(int forType) const {
    for (const auto& [button, value] : m_audiences)
        if (value == forType)
            return button;
    return nullptr;
}

// The first checked button wins. With none checked, the value comes from the record, and it is 0
// when there is no record.
int CDTraining::CurrentAudience() const {
    for (const auto& [button, value] : m_audiences)
        if (button->isChecked())
            return int(value);
    const CDXRecordSQL* record = GetDXRecord();
    return record ? int(record->LFieldValue(QStringLiteral("nForType"))) : 0;
}

// The editor is set up for the audience before the check, so the list is judged by the new
// audience's rules and captioned with its label.
void CDTraining::OnAudienceChanged() {
    const int audience = CurrentAudience();
    SetupTrainingParticipants(&m_participants->Core(), audience);
    m_label = TrainingParticipantsLabel(audience);
    m_participants->setEnabled(true);
    m_checkLine->setEnabled(true);
    CheckParticipants();
}

// Reads the list's check result and its people count, then decides whether the count field is
// typed by hand or follows the list.
void CDTraining::CheckParticipants() {
    QString error;
    const bool checked = m_participants->CheckList(&error);
    const CTrainingPeople people =
        TrainingPeopleCount(m_participants->toPlainText(), m_participants->GetCount());
    // This runs only on the switch from list-driven to editable: the field was disabled because
    // the list set the count.
    if (people.editable && !m_count->isEnabled())
        m_count->setText(m_typedCount); // the list emptied: the count typed before comes back
    m_count->setEnabled(people.editable);
    // While editable, the field's text is remembered as typed. Otherwise the list's count
    // overwrites it.
    if (people.editable)
        m_typedCount = m_count->text();
    else
        m_count->setText(QString::number(people.count));
    // A count the user typed, now taken over by the list, is named, so that
    // it does not go unseen.
    QString replaced;
    const int typed = m_typedCount.trimmed().toInt();
    // For example, a typed 12 against a list of 10 people adds a blue note naming both numbers. A
    // typed 10, or nothing typed, adds none.
    if (!people.editable && typed > 0 && typed != people.count)
        replaced = QStringLiteral(" <font color=blue>") +
                   Tr("Количество людей (%1), введенное вручную, заменено числом участников "
                      "списка (%2).")
                       .arg(typed)
                       .arg(people.count)
                       .toHtmlEscaped() +
                   QStringLiteral("</font>");
    // Any failed check, list error or replaced count needs the three-line height.
    const bool faults =
        !checked || !m_participants->GetError().trimmed().isEmpty() || !replaced.isEmpty();
    m_checkLine->setFixedHeight(CheckLineHeight(faults));
    // A passing check shows the label with any list error through TrainingCheckLineHtml. A failing
    // one shows the escaped label followed by the error in red. The replaced-count note ends
    // either form.
    m_checkLine->SetHTML((checked ? TrainingCheckLineHtml(m_label, m_participants->GetError())
                                  : m_label.toHtmlEscaped() + QStringLiteral(" <font color=red>") +
                                        error.toHtmlEscaped() + QStringLiteral("</font>")) +
                         replaced);
}

// Names not found are joined with "; " into one message. An empty result means the save may go on.
QString CDTraining::NotFoundRefusal() const {
    const QStringList missing = m_participants->Core().NotFound();
    if (missing.isEmpty())
        return QString();
    return Tr("Не найдены: %1. Исправьте эти записи или удалите их из списка участников: "
              "иначе они не войдут ни в список, ни в число людей.")
        .arg(missing.join(QStringLiteral("; ")));
}

// With a line spacing of 15, the height is 23 pixels without faults and 53 with them.
int CDTraining::CheckLineHeight(bool faults) const {
    return m_checkLine->fontMetrics().lineSpacing() * (faults ? 3 : 1) + 8;
}

void CDTraining::DoDataExchange(CDXX& dx) {
    CxTable_TrainingList* t = g_pTrainingListTable;
    if (dx.IsSave()) {
        // This runs before the count is written below, so the count field already holds the list's
        // number when it is saved.
        CheckParticipants(); // the count follows the list
        // A participant not found would be left out of the list but not of
        // the count: the save waits until the list is mended.
        if (const QString refusal = NotFoundRefusal(); !refusal.isEmpty())
            dx.Fail(m_participants, refusal);
    }
    dx.DX(m_name, t->m_cName, DXF_REQUIRED).SetACC(QStringLiteral("mycompletes"));
    dx.DX(m_trainers, t->m_cTrainers).SetACC(QStringLiteral("mycompletes"));
    dx.DX(m_comment, t->m_cComment).SetACC(QStringLiteral("mycompletes"));
    dx.DX(m_company, t->m_cFCompanyName).SetACC(QStringLiteral("companynames"));
    dx.DX(m_count, t->m_nNumberOfClients);
    dx.DX(m_hours, t->m_nTimeInHours);
    dx.DX(m_date, t->m_dDate, DXF_REQUIRED);
    // The radio group stores the value of whichever button is checked and, on load, checks the
    // button whose value the column holds. End closes the group.
    CDXXRadioGroup types = dx.DXRadioGroup(t->m_nTrainingType);
    for (const auto& [button, value] : m_types)
        types.DXButton(button, value);
    types.End();
    CDXXRadioGroup audiences = dx.DXRadioGroup(t->m_nForType);
    for (const auto& [button, value] : m_audiences)
        audiences.DXButton(button, value);
    audiences.End();
    // The combo lists exchange their own key columns.
    m_topic->DX(dx, t->m_nTopicID);
    m_donor->DX(dx, t->m_nDonorID);
    SetInfobarStringIcon(
        CxTr()("Тренинг\nРедактирование отчета по тренингу", "msgTraningRedOtchet"), 1307);
    // The audience buttons are already loaded at this point, so OnAudienceChanged sets up the list
    // for the stored audience before Load fills it.
    if (dx.IsLoad()) {
        m_loading = true;
        OnAudienceChanged();
        const CDXRecordSQL* record = GetDXRecord();
        // Without a record the key is -1. Only a positive key loads a list, so a new training
        // starts with an empty one.
        const qint64 key = record ? record->GetKey() : -1;
        if (record)
            m_participants->SetConnection(record->GetSQL());
        QString error;
        if (key > 0 && !m_participants->Load(key, &error))
            dx.Fail(m_participants, error);
        m_loading = false;
        // A stored list's count is the list's, not one the user typed.
        m_typedCount =
            m_participants->toPlainText().trimmed().isEmpty() ? m_count->text() : QString();
        // Enabling the field first means an editable outcome below keeps the loaded count, instead
        // of restoring an older typed one.
        m_count->setEnabled(true);
        CheckParticipants();
    }
}

// The guarded rows come from TrainingGuardedRows for this key.
QList<CxGuardedRows> CDTraining::GuardedRows(qint64 key) const {
    return TrainingGuardedRows(key);
}

bool CDTraining::OnApply() {
    // The training's row first; its participants under its ROWID.
    if (!CxSQLEditForm::OnApply())
        return false;
    // A deletion ends with the base row. The participant list is not saved.
    if (GetDXEditMode() == EA_DELETE)
        return true;
    // This sets up the list again for the audience as it now stands, before it is written.
    OnAudienceChanged();
    QString error;
    // The key is that of the row the base apply just wrote, so a new training's participants go
    // under its new key.
    if (!m_participants->Save(GetDXRecord()->GetKey(), &error))
        return Fail(m_participants, error);
    // A free name that could not be added (longer than the names' column
    // holds) is no participant: the whole save goes back.
    if (const QString refusal = NotFoundRefusal(); !refusal.isEmpty())
        return Fail(m_participants, refusal);
    // Two new names the names' table holds as one are stored once: the
    // count is what was written.
    const int written = m_participants->GetCount();
    // The stored count is rewritten only for a non-empty list whose written count differs. For
    // example, five entries where two new names merge give 4 written against 5 shown, so the row
    // is updated to 4.
    if (!m_participants->toPlainText().trimmed().isEmpty() && written != m_count->text().toInt()) {
        const CxSQLWrites writes(GetDXRecord()->GetSQL(), {QStringLiteral("traininglist")});
        if (!RunSQL(GetDXRecord()->GetSQL(),
                    QStringLiteral("UPDATE traininglist SET nNumberOfClients=%1 WHERE "
                                   "ROWID=%2")
                        .arg(written)
                        .arg(GetDXRecord()->GetKey()),
                    nullptr, &error))
            return Fail(m_participants, error);
        // The field then shows the count that was stored.
        m_count->setText(QString::number(written));
    }
    return true;
}
