/*
 * Builds three pages of a client's card, for drug use, risk behaviour and social status, mostly
 * from group boxes of buttons tied to a column's values. Each page fills its widgets in LoadValues
 * from a row hash keyed by lowercase column names. Each page returns column/value pairs in
 * CollectValues, where a refusal also names the widget to mark. ChoiceBox creates the buttons and
 * records each one with its value in a CRadioButtons list. ShowRadioValue and RadioValue then use
 * that list to show and to read the column.
 */
#include "history_tabs.h"

#include "clients/core/drug_start_rules.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/forms/combo_list.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
struct Choice {
    int value;
    const char* text;
};

// A group box of radio buttons (or check boxes) for the values of a column.
QGroupBox* ChoiceBox(QWidget* parent, const char* context, const char* title, const char* column,
                     std::initializer_list<Choice> choices, CRadioButtons* buttons,
                     bool checks = false, int columns = 1) {
    // Buttons fill the grid row by row across the given number of columns: with two columns, the
    // fourth choice (n = 3) lands at row 1, column 1. Each button is named column_value, such as
    // nMainRoute_4, and appended to buttons in choice order.
    auto* box = new QGroupBox(ClientTabText(title, context), parent);
    box->setObjectName(QString::fromLatin1(column));
    auto* layout = new QGridLayout(box);
    int n = 0;
    for (const Choice& c : choices) {
        QAbstractButton* b =
            checks
                ? static_cast<QAbstractButton*>(new QCheckBox(ClientTabText(c.text, context), box))
                : new QRadioButton(ClientTabText(c.text, context), box);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(column)).arg(c.value));
        layout->addWidget(b, n / columns, n % columns);
        buttons->append({b, c.value});
        ++n;
    }
    return box;
}

CEnum2* ParticipantPrograms() {
    auto* config = CurrentConfiguration();
    // With no current configuration there is no program list, and the participation combo is left
    // without one.
    return config ? &config->GetCurrentLanguage()->ParticipantProgram : nullptr;
}
} // namespace

// --- Drug use ---------------------------------------------------------------

CDClientsDrugsSub::CDClientsDrugsSub(QWidget* parent)
    : CDClientTabDynDyn(parent), m_basicDrug(new CxSqlComboList(this)),
      m_participation(new CxComboList(this)), m_start(new QLineEdit(this)),
      m_startLabel(new QLabel(this)), m_secondaryDrug(new CxSqlComboList(this)) {
    const char* ctx = "CDClientsDrugsSub::DoDataExchange";
    m_basicDrug->setObjectName(QStringLiteral("nBasicDrug"));
    // Both drug combos draw on the same drug list table.
    m_basicDrug->SetControlInfo(g_pDrugListTable.GetPtr());
    m_secondaryDrug->setObjectName(QStringLiteral("nSecondaryDrug"));
    m_secondaryDrug->SetControlInfo(g_pDrugListTable.GetPtr());
    m_participation->setObjectName(QStringLiteral("nParticipation"));
    if (CEnum2* programs = ParticipantPrograms())
        m_participation->SetEnum(programs);
    m_start->setObjectName(QStringLiteral("nDrugStartDate"));
    // Four characters fit a four-digit start year or a count of years, as the note below explains.
    m_start->setMaxLength(4);
    m_startLabel->setObjectName(QStringLiteral("drugStartLabel"));

    auto* main = new QGroupBox(ClientTabText("Основной наркотик", ctx), this);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->addWidget(m_basicDrug);
    CRadioButtons routes;
    QGroupBox* routeBox = ChoiceBox(
        this, ctx, "Способ употребления", "nMainRoute",
        {{1, "Инъекции"}, {2, "Перорально"}, {4, "Интерназально"}, {8, "Курение/вдыхание"}},
        &routes, true, 2);
    // The route choices were made as check boxes (checks is true), so the cast back to QCheckBox
    // holds. Their values are bits of a single column.
    for (const auto& [b, v] : routes)
        m_routes.append({static_cast<QCheckBox*>(b), v});
    mainLayout->addWidget(routeBox);
    QGroupBox* frequency = ChoiceBox(this, ctx, "Частота употребления", "nUseFrequency",
                                     {{1, "Время от времени"},
                                      {2, "Раз в неделю"},
                                      {3, "Несколько раз в неделю"},
                                      {4, "Раз в день"},
                                      {5, "Несколько раз в день"}},
                                     &m_frequency);
    auto* top = new QHBoxLayout;
    top->addWidget(main, 1);
    top->addWidget(frequency, 1);

    auto* form = new QFormLayout;
    form->addRow(ClientTabText("Участие в заместительной терапии:", ctx), m_participation);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_start);
    startRow->addWidget(m_startLabel, 1);
    form->addRow(ClientTabText("Стаж употребления наркотиков:", ctx), startRow);
    auto* note = new QLabel(ClientTabText("*введите 4х значный год начала употребления или 1-2х "
                                          "значное число лет употребления наркотика. 0 - менее "
                                          "года",
                                          ctx),
                            this);
    note->setWordWrap(true);
    note->setEnabled(false);
    form->addRow(QString(), note);
    form->addRow(ClientTabText("Вторичный наркотик:", ctx), m_secondaryDrug);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addStretch(1);
    connect(m_start, &QLineEdit::textChanged, this, &CDClientsDrugsSub::UpdateStartLabel);
    // Tab goes as the page reads: the main drug and its ways of use, the
    // frequency beside them, then the lines below.
    QList<QWidget*> order{m_basicDrug};
    for (const auto& [box, value] : m_routes)
        order << box;
    for (const auto& [button, value] : m_frequency)
        order << button;
    order << m_participation << m_start << m_secondaryDrug;
    // The explicit chain is needed because the members were created before the buttons, in a
    // different order from the layout.
    ChainTabOrder(order);
}

void CDClientsDrugsSub::UpdateStartLabel() {
    // The label describes how the typed text parses against the current year, and it is refreshed
    // on every keystroke.
    m_startLabel->setText(
        DrugStartLabel(ParseDrugStart(m_start->text(), QDate::currentDate().year())));
}

void CDClientsDrugsSub::LoadValues(const QHash<QString, QString>& row) {
    // Columns are looked up in lowercase, so "nBasicDrug" reads "nbasicdrug". A missing or zero
    // drug ID becomes -1, which is shown as no drug.
    const auto key = [&](const char* column) {
        const QString v = row.value(QString::fromLatin1(column).toLower());
        return v.isNull() || v.toLongLong() == 0 ? qint64(-1) : v.toLongLong();
    };
    m_basicDrug->SetSelectedID(key("nBasicDrug"));
    m_secondaryDrug->SetSelectedID(key("nSecondaryDrug"));
    const int routes = row.value(QStringLiteral("nmainroute")).toInt();
    for (const auto& [box, bit] : m_routes)
        box->setChecked(routes & bit);
    ShowRadioValue(m_frequency, row.value(QStringLiteral("nusefrequency")));
    const QString participation = row.value(QStringLiteral("nparticipation"));
    // A missing participation value selects code -1, the same code that CollectValues turns back
    // into null.
    m_participation->SetCurSelCode(participation.isNull() ? -1 : participation.toLong());
    m_start->setText(row.value(QStringLiteral("ndrugstartdate")));
    UpdateStartLabel();
}

CRuleVerdict CDClientsDrugsSub::CollectValues(QList<QPair<QString, QVariant>>* values,
                                              QWidget** control) {
    // The start is checked before anything is appended, so a refusal leaves values untouched and
    // points control at the field.
    const CDrugStart start = ParseDrugStart(m_start->text(), QDate::currentDate().year());
    if (!start.verdict.ok) {
        *control = m_start;
        return start.verdict;
    }
    // A typed name that names no drug is refused at its field: storing it
    // as no drug (or as the drug stored before) would lose what was typed.
    for (CxSqlComboList* combo : {m_basicDrug, m_secondaryDrug})
        if (const QString refusal = combo->NotInListText(); !refusal.isEmpty()) {
            *control = combo;
            return CRuleVerdict::Refuse(EClientField::None, refusal,
                                        QStringLiteral("msgNotInList"));
        }
    const auto drug = [](CxSqlComboList* combo) -> QVariant {
        const qint64 id = combo->GetSelectedID();
        // A negative ID means no drug and is stored as null.
        return id >= 0 ? QVariant(id) : QVariant();
    };
    values->append({QStringLiteral("nBasicDrug"), drug(m_basicDrug)});
    int routes = 0;
    for (const auto& [box, bit] : m_routes)
        if (box->isChecked())
            routes |= bit;
    const int storedRoutes = IsStored() ? Stored(QStringLiteral("nMainRoute")).toInt() : 0;
    // Only the four low bits come from the boxes, and higher bits of the stored value are kept. A
    // stored 0x13 with injections and smoking ticked gives 0x10 | 9, which is 25. A new row starts
    // from 0.
    values->append({QStringLiteral("nMainRoute"), (storedRoutes & ~0xF) | routes});
    values->append({QStringLiteral("nUseFrequency"),
                    RadioValue(m_frequency, this, QStringLiteral("nUseFrequency"), QVariant())});
    const long participation = m_participation->GetCurSelCode();
    values->append({QStringLiteral("nParticipation"),
                    participation < 0 ? QVariant() : QVariant(qlonglong(participation))});
    values->append(
        {QStringLiteral("nDrugStartDate"), start.empty ? QVariant() : QVariant(start.startYear)});
    values->append({QStringLiteral("nSecondaryDrug"), drug(m_secondaryDrug)});
    return CRuleVerdict();
}

// --- Risk behaviour ---------------------------------------------------------

CDClientsRiscSub::CDClientsRiscSub(QWidget* parent) : CDClientTabDynDyn(parent) {
    const char* ctx = "CDClientsRiscSub::DoDataExchange";
    struct Spec {
        const char* column;
        const char* title;
        std::initializer_list<Choice> choices;
        QVariant fallback;
    };
    // The yes/no-style questions pass 99 to RadioValue as their fallback, while the disinfection
    // and last-injection questions pass a null value.
    const Spec specs[] = {
        {"nUseDirtySyr",
         "Использовал(а) нестерильный чужой шприц и или иглу?",
         {{1, "Да"}, {0, "Нет"}, {99, "Нет данных"}},
         99},
        {"nGivingUsed",
         "Давал(а) использованные шприцы кому-нибудь?",
         {{1, "Да"}, {0, "Нет"}, {99, "Нет данных"}},
         99},
        {"nDesinfectionWay",
         "Метод дезинфекции",
         {{1, "Промывание водой"},
          {2, "Кипячение"},
          {3, "Хлоргексидин, спирт"},
          {4, "Ничем"},
          {100, "Не принимаю ИН"},
          {5, "Всегда новым шприцем"},
          {99, "Нет данных"}},
         QVariant()},
        {"nLastInjectWith",
         "Последняя инъекция была:",
         {{1, "Новым шприцем"},
          {2, "Использованным своим"},
          {3, "Использованным чужим"},
          {4, "Купленным с наркотиком"},
          {100, "Не принимаю ИН"},
          {99, "Нет данных"}},
         QVariant()},
        {"nUsingCondom",
         "Использовал(а) презерватив во время последнего полового акта?",
         {{1, "Да"}, {0, "Нет"}, {2, "Не живу половой жизнью"}, {99, "Нет данных"}},
         99},
        {"nLastSexualPart",
         "Последний половой партнер:",
         {{1, "Постоянный"}, {0, "Непостоянный"}, {2, "Не живу пол. ж."}, {99, "Нет данных"}},
         99},
    };
    auto* grid = new QGridLayout(this);
    int n = 0;
    for (const Spec& s : specs) {
        Question q;
        q.column = QString::fromLatin1(s.column);
        q.fallback = s.fallback;
        QGroupBox* box = ChoiceBox(this, ctx, s.title, s.column, s.choices, &q.buttons);
        grid->addWidget(box, n / 2, n % 2);
        m_questions.append(q);
        ++n;
    }
    // Six questions fill two columns in rows 0 to 2, and the stretch on the empty row 3 keeps them
    // at the top.
    grid->setRowStretch(3, 1);
}

void CDClientsRiscSub::LoadValues(const QHash<QString, QString>& row) {
    // Each question shows the value of its own column, looked up in lowercase.
    for (const Question& q : m_questions)
        ShowRadioValue(q.buttons, row.value(q.column.toLower()));
}

// No risk answer is refused, so the control pointer is never set.
CRuleVerdict CDClientsRiscSub::CollectValues(QList<QPair<QString, QVariant>>* values, QWidget**) {
    for (const Question& q : m_questions)
        values->append({q.column, RadioValue(q.buttons, this, q.column, q.fallback)});
    return CRuleVerdict();
}

// --- Social status ----------------------------------------------------------

CDClientsSocialSub::CDClientsSocialSub(QWidget* parent)
    : CDClientTabDynDyn(parent), m_otherText(new QLineEdit(this)), m_children(new QLineEdit(this)),
      m_police(nullptr), m_narco(nullptr) {
    const char* ctx = "CDClientsSocialSub::DoDataExchange";
    m_otherText->setObjectName(QStringLiteral("cOtherEployment"));
    m_otherText->setMaxLength(255);
    m_children->setObjectName(QStringLiteral("nChildCount"));
    // With no validator, any text up to three characters can be typed, and CollectValues refuses
    // anything that is not a non-negative integer.
    m_children->setValidator(nullptr);
    m_children->setMaxLength(3);
    m_police = new QCheckBox(ClientTabText("Состоит на учете в милиции", ctx), this);
    m_police->setObjectName(QStringLiteral("bRegPolice"));
    m_narco = new QCheckBox(ClientTabText("Состоит на учете в наркодиспансере", ctx), this);
    m_narco->setObjectName(QStringLiteral("bNarcoDisp"));

    Group employment{QStringLiteral("nEploymentStatus"), {}};
    QGroupBox* employmentBox = ChoiceBox(this, ctx, "Трудоустройство/Занятость", "nEploymentStatus",
                                         {{1, "Постоянная работа"},
                                          {2, "Временная работа"},
                                          {3, "Студент"},
                                          {4, "Безработный"},
                                          {5, "Коммерческий секс"},
                                          {6, "Другое"},
                                          {99, "Нет данных"}},
                                         &employment.buttons);
    employmentBox->layout()->addWidget(m_otherText);
    for (const auto& [b, v] : employment.buttons) {
        // Only the Other choice (value 6) enables the text field. Every button's toggle re-checks
        // it, so leaving Other disables the field again.
        if (v == 6)
            m_otherEmployment = b;
        connect(b, &QAbstractButton::toggled, this,
                [this] { m_otherText->setEnabled(m_otherEmployment->isChecked()); });
    }
    // The field starts disabled until Other is checked, either by the user or by LoadValues.
    m_otherText->setEnabled(false);
    Group education{QStringLiteral("nEducationLevel"), {}};
    QGroupBox* educationBox = ChoiceBox(this, ctx, "Образование", "nEducationLevel",
                                        {{1, "Незаконченное"},
                                         {2, "Среднее"},
                                         {3, "Среднее специальное"},
                                         {4, "Незаконченное высшее"},
                                         {5, "Высшее"},
                                         {99, "Нет данных"}},
                                        &education.buttons);
    Group living{QStringLiteral("nPlaceOfLiving"), {}};
    QGroupBox* livingBox =
        ChoiceBox(this, ctx, "Место жительства", "nPlaceOfLiving",
                  {{2, "Город"}, {3, "ПГТ, село"}, {1, "Нет места жительства"}, {99, "Нет данных"}},
                  &living.buttons);
    Group legal{QStringLiteral("nLegalProblem"), {}};
    QGroupBox* legalBox = ChoiceBox(this, ctx, "Проблемы с законом", "nLegalProblem",
                                    {{1, "Несудимый"},
                                     {2, "Условно осужденный"},
                                     {3, "Пребывал в заключении"},
                                     {99, "Нет данных"}},
                                    &legal.buttons);
    // The order of the groups here sets the order of loading, saving and the tab chain.
    m_groups = {employment, education, living, legal};

    auto* grid = new QGridLayout(this);
    // Employment spans two rows in the first column, beside education and place of living.
    grid->addWidget(employmentBox, 0, 0, 2, 1);
    grid->addWidget(educationBox, 0, 1);
    grid->addWidget(livingBox, 1, 1);
    grid->addWidget(legalBox, 2, 0);
    auto* other = new QFormLayout;
    other->addRow(ClientTabText("Количество детей:", ctx), m_children);
    other->addRow(m_police);
    other->addRow(m_narco);
    grid->addLayout(other, 2, 1);
    grid->setRowStretch(3, 1);
    // Tab goes as the page reads: group after group, the children and the
    // two registrations last (they were made first).
    QList<QWidget*> order;
    for (const Group& group : std::as_const(m_groups)) {
        for (const auto& [button, value] : group.buttons)
            order << button;
        // The free-text field comes right after the employment buttons, which include its Other
        // choice.
        if (group.column == employment.column)
            order << m_otherText;
    }
    order << m_children << m_police << m_narco;
    ChainTabOrder(order);
}

void CDClientsSocialSub::LoadValues(const QHash<QString, QString>& row) {
    for (const Group& g : m_groups)
        ShowRadioValue(g.buttons, row.value(g.column.toLower()));
    // The text is loaded whatever the choice, then enabled only if the loaded value checked Other.
    m_otherText->setText(row.value(QStringLiteral("cothereployment")));
    m_otherText->setEnabled(m_otherEmployment && m_otherEmployment->isChecked());
    m_children->setText(row.value(QStringLiteral("nchildcount")));
    m_police->setChecked(row.value(QStringLiteral("bregpolice")).toInt() != 0);
    m_narco->setChecked(row.value(QStringLiteral("bnarcodisp")).toInt() != 0);
}

CRuleVerdict CDClientsSocialSub::CollectValues(QList<QPair<QString, QVariant>>* values,
                                               QWidget** control) {
    const QString children = m_children->text().trimmed();
    bool ok = true;
    // Blank text counts as no children and passes, since ok stays true and the column gets null
    // rather than 0. "abc" fails the conversion and "-1" is below zero, so both are refused at the
    // field before any value is appended.
    const int childCount = children.isEmpty() ? 0 : children.toInt(&ok);
    if (!ok || childCount < 0) {
        *control = m_children;
        return CRuleVerdict::Refuse(
            EClientField::None,
            ClientTabText("Ошибочное значение", "CDClientsSocialSub::DoDataExchange"), QString());
    }
    for (const Group& g : m_groups)
        values->append({g.column, RadioValue(g.buttons, this, g.column, 99)});
    // The free text is written trimmed whatever the employment choice, so text typed under Other
    // stays when another choice is saved.
    values->append({QStringLiteral("cOtherEployment"), m_otherText->text().trimmed()});
    values->append(
        {QStringLiteral("nChildCount"), children.isEmpty() ? QVariant() : QVariant(childCount)});
    // The two registrations are stored as 1 or 0.
    values->append({QStringLiteral("bRegPolice"), m_police->isChecked() ? 1 : 0});
    values->append({QStringLiteral("bNarcoDisp"), m_narco->isChecked() ? 1 : 0});
    return CRuleVerdict();
}
