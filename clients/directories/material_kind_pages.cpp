/*
 * Builds the per-kind pages of the material form. CDDirMatBase keeps the page's kind and gives
 * shared helpers: HoldsStoredKind maps the row's nType through MaterialKindOfCode, StoreKindCode
 * writes the code MaterialCodeOnSave returns, and ClearControls empties the page. Radio-choice
 * pages bind nType directly through one button per code. The booklet, service and consultation
 * pages bind their own fields; on load they clear themselves instead when the row belongs to
 * another kind, and on save they write the kind code. CreateMaterialKindPage picks the page class
 * for a kind.
 */
#include "material_kind_pages.h"
#include "framework/widgets/forms/tab_order.h"

#include "framework/core/translation.h"
#include "framework/widgets/forms/combo_list.h"
#include "framework/widgets/forms/dxx.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The field name shared by the helpers that read and write the row's code.
const char kNType[] = "nType";

// The current language's lists of the configuration.
xConfiguration::xLanguage* Language() {
    // Returns null when there is no current configuration, so callers leave their combo lists
    // unfilled.
    auto* config = CurrentConfiguration();
    return config ? config->GetCurrentLanguage() : nullptr;
}

// Buttons in two columns, filled down the first column first.
QGridLayout* TwoColumns(QWidget* box, const QList<QAbstractButton*>& buttons) {
    auto* grid = new QGridLayout(box);
    // Rows are the button count divided by two, rounded up: nine buttons give five rows, with
    // buttons 0–4 in column 0 and buttons 5–8 in column 1.
    const int rows = int(buttons.size() + 1) / 2;
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], i % rows, i / rows);
    // The empty third column takes the extra width, keeping both button columns packed to the
    // left.
    grid->setColumnStretch(2, 1);
    // Tab goes as the lines read: across the two columns, line by line.
    QList<QWidget*> order;
    // With nine buttons and five rows the order is 0,5,1,6,2,7,3,8,4; the pair r=4, c=1 gives
    // index 9 and is skipped.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 2; ++c)
            if (const int i = c * rows + r; i < buttons.size())
                order << buttons[i];
    ChainTabOrder(order);
    return grid;
}
} // namespace

CDDirMatBase::CDDirMatBase(EMaterialKind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    // The object name becomes "page_" plus the definition's name, and is set only when
    // MaterialKind finds a definition.
    if (const CMaterialKindDef* def = MaterialKind(kind))
        setObjectName(QStringLiteral("page_") + QLatin1String(def->name));
}

bool CDDirMatBase::HoldsStoredKind(const CDXX& dx) const {
    const QString typeField = QString::fromLatin1(kNType);
    // A NULL nType is never this kind. Otherwise the trimmed text is read as an integer, where
    // non-numeric text reads as 0, and then mapped to its kind.
    return !dx.FieldIsNull(typeField) &&
           MaterialKindOfCode(long(dx.FieldText(typeField).trimmed().toLongLong())) == m_kind;
}

void CDDirMatBase::StoreKindCode(CDXX& dx, long chosenCode) const {
    const QString typeField = QString::fromLatin1(kNType);
    // A NULL stored code reaches MaterialCodeOnSave as -1.
    const long stored =
        dx.FieldIsNull(typeField) ? -1 : long(dx.FieldText(typeField).trimmed().toLongLong());
    const long code = MaterialCodeOnSave(m_kind, stored, chosenCode);
    // A result of -1 leaves nType untouched.
    if (code != -1)
        dx.StoreValue(typeField, QString::number(code), true);
}

void CDDirMatBase::ClearControls() {
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        // An auto-exclusive checked button in Qt cannot be unchecked directly, so exclusivity is
        // turned off around setChecked(false) and then restored.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
    }
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    for (CxComboList* c : findChildren<CxComboList*>())
        c->setCurrentIndex(0);
}

// --- kinds with a subtype per button ---

CDDirMatChoice::CDDirMatChoice(EMaterialKind kind, QWidget* parent) : CDDirMatBase(kind, parent) {
    // The definition is used without a null check, so the kind must have one; its caption titles
    // the box and its choices make the buttons.
    const CMaterialKindDef* def = MaterialKind(kind);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(Tr(def->caption), this);
    QList<QAbstractButton*> buttons;
    for (const CMaterialCodeChoice& c : def->choices) {
        auto* button = new QRadioButton(Tr(c.text), box);
        // Object names take the form "nType_<code>", one per choice.
        button->setObjectName(QStringLiteral("nType_%1").arg(c.code));
        m_buttons.append({button, c.code});
        buttons << button;
    }
    TwoColumns(box, buttons);
    layout->addWidget(box);
    layout->addStretch(1);
}

QWidget* CDDirMatChoice::CodeControl() {
    // The first radio button shows code problems; the page itself does so when the kind offers no
    // choices.
    return m_buttons.isEmpty() ? static_cast<QWidget*>(this) : m_buttons.first().first;
}

void CDDirMatChoice::DoDataExchange(CDXX& dx) {
    // A code of another kind checks none of the buttons; a code of this kind
    // without a button of its own stays as stored until one is chosen.
    CDXXRadioGroup group = dx.DXRadioGroup(g_pMaterialsTable->m_nType, DXF_REQUIRED);
    // Each button is bound to the nType code it stands for.
    for (const auto& [button, code] : m_buttons)
        group.DXButton(button, code);
    group.End();
}

// --- booklets ---

CDDirMatBook::CDDirMatBook(QWidget* parent) : CDDirMatBase(EMaterialKind::Booklets, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* audience = new QGroupBox(Tr("Целевая аудитория"), this);
    QList<QAbstractButton*> boxes;
    // Each box is bound to its bit of nAuditory through the check group below. The value 128 is
    // not offered.
    for (const auto& [bit, text] : {std::pair<long, const char*>{1, "ПИН"},
                                    {2, "РКС"},
                                    {4, "ЛЖВС"},
                                    {8, "МСМ"},
                                    {16, "Общее население"},
                                    {32, "ВИЧ-сервисные организации"},
                                    {64, "Заключенные"},
                                    {256, "Дети улиц"},
                                    {512, "ТБ"}}) {
        auto* box = new QCheckBox(Tr(text), audience);
        box->setObjectName(QStringLiteral("nAuditory_%1").arg(bit));
        m_audience.append({box, bit});
        boxes << box;
    }
    TwoColumns(audience, boxes);
    layout->addWidget(audience);

    auto* row = new QHBoxLayout;
    auto* pubType = new QGroupBox(Tr("Тип публикации"), this);
    auto* pubLayout = new QVBoxLayout(pubType);
    for (const auto& [value, text] : {std::pair<long, const char*>{1, "Периодическое издание"},
                                      {2, "Тематическое издание"},
                                      {3, "Справочники"}}) {
        auto* button = new QRadioButton(Tr(text), pubType);
        button->setObjectName(QStringLiteral("nPubType_%1").arg(value));
        m_pubType.append({button, value});
        pubLayout->addWidget(button);
    }
    row->addWidget(pubType);
    auto* circulation = new QFormLayout;
    m_circulation = new QLineEdit(this);
    m_circulation->setObjectName(QStringLiteral("nCircul"));
    // Accepts only whole numbers from 0 to the largest 32-bit int.
    m_circulation->setValidator(new QIntValidator(0, 2147483647, m_circulation));
    // Wide enough for fourteen zero digits in the current font.
    m_circulation->setMaximumWidth(m_circulation->fontMetrics().horizontalAdvance(u'0') * 14);
    circulation->addRow(Tr("Тираж"), m_circulation);
    row->addLayout(circulation);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
}

void CDDirMatBook::DoDataExchange(CDXX& dx) {
    // A row of another kind starts the page empty and binds nothing, so its values are not read as
    // booklet fields.
    if (dx.IsLoad() && !HoldsStoredKind(dx)) {
        ClearControls();
        return;
    }
    // On save, the kind code is written before the fields are bound.
    if (dx.IsSave())
        StoreKindCode(dx);
    CxTable_Materials* t = g_pMaterialsTable.GetPtr();
    CDXXCheckGroup audience = dx.DXCheckGroup(t->m_nAuditory, DXF_REQUIRED);
    for (const auto& [box, bit] : m_audience)
        audience.DXButton(box, bit);
    audience.End();
    CDXXRadioGroup pubType = dx.DXRadioGroup(t->m_nPubType, DXF_REQUIRED);
    for (const auto& [button, value] : m_pubType)
        pubType.DXButton(button, value);
    pubType.End();
    // Bound without DXF_REQUIRED, unlike the two groups above.
    dx.DX(m_circulation, t->m_nCircul);
}

// --- services ---

CDDirMatServ::CDDirMatServ(QWidget* parent) : CDDirMatBase(EMaterialKind::Services, parent) {
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_type = new CxComboList(this);
    m_type->setObjectName(QStringLiteral("nConfigGroup"));
    // The services keep the configuration's order.
    m_type->DisableSort();
    layout->addRow(Tr("Тип услуги"), m_type);
}

void CDDirMatServ::DoDataExchange(CDXX& dx) {
    // The list is filled once, on the first load with a current language; later loads reuse it.
    if (dx.IsLoad() && m_type->count() == 0)
        if (auto* language = Language())
            m_type->SetEnum(&language->Services);
    // Comes after the fill so that a page cleared for another kind still offers the service list
    // at index 0.
    if (dx.IsLoad() && !HoldsStoredKind(dx)) {
        ClearControls();
        return;
    }
    if (dx.IsSave())
        StoreKindCode(dx);
    m_type->DX(dx, g_pMaterialsTable->m_nConfigGroup, DXF_REQUIRED);
}

// --- consultations ---

CDDirMatConsult::CDDirMatConsult(QWidget* parent)
    : CDDirMatBase(EMaterialKind::Consultations, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* flags = new QGroupBox(Tr("Параметры, предоставляемые вашей организацией"), this);
    auto* flagsLayout = new QVBoxLayout(flags);
    for (const auto& [bit, text] :
         {std::pair<long, const char*>{1, "Учёт по коду"},
          {2, "Предоставлена консультация/тестирование (внутри проекта)"},
          {4, "Направлен на консультацию/тестирование/лечение"},
          {8, "Получил консультацию/прошёл тестирование (по направлению)"},
          {16, "Выявлено положительный результат (для тестирования)"},
          {32, "Получил лечение (внутри проекта)"},
          {64, "Получил лечение (по направлению)"}}) {
        auto* box = new QCheckBox(Tr(text), flags);
        box->setObjectName(QStringLiteral("nSpecFlags_%1").arg(bit));
        // Only the bit-2 box gets a tooltip, using its own translation key "msgInProject".
        if (bit == 2)
            box->setToolTip(CxTr()("Предоставлено внутри проекта", "msgInProject"));
        m_flags.append({box, bit});
        flagsLayout->addWidget(box);
    }
    layout->addWidget(flags);
    auto* form = new QFormLayout;
    m_category = new CxComboList(this);
    m_category->setObjectName(QStringLiteral("nConfigGroup"));
    form->addRow(Tr("Категория консультации или тестирования:"), m_category);
    layout->addLayout(form);
    layout->addStretch(1);
}

void CDDirMatConsult::DoDataExchange(CDXX& dx) {
    if (dx.IsLoad() && m_category->count() == 0)
        if (auto* language = Language())
            m_category->SetEnum(&language->DirectionAndConsulting);
    if (dx.IsLoad() && !HoldsStoredKind(dx)) {
        ClearControls();
        return;
    }
    CxTable_Materials* t = g_pMaterialsTable.GetPtr();
    CDXXCheckGroup flags = dx.DXCheckGroup(t->m_nSpecFlags, DXF_REQUIRED);
    for (const auto& [box, bit] : m_flags)
        flags.DXButton(box, bit);
    flags.End();
    m_category->DX(dx, t->m_nConfigGroup, DXF_REQUIRED);
    // Here the kind code is written after the flags and category are bound.
    if (dx.IsSave())
        StoreKindCode(dx);
}

// EMaterialKind::None, and any value not listed, gives nullptr.
CDDirMatBase* CreateMaterialKindPage(EMaterialKind kind, QWidget* parent) {
    switch (kind) {
    case EMaterialKind::Syringes:
        return new CDDirMatSyr(parent);
    case EMaterialKind::Needles:
        return new CDDirMatNeedle(parent);
    case EMaterialKind::Booklets:
        return new CDDirMatBook(parent);
    case EMaterialKind::Other:
        return new CDDirMatOther(parent);
    case EMaterialKind::Services:
        return new CDDirMatServ(parent);
    case EMaterialKind::Returned:
        return new CDDirMatBack(parent);
    case EMaterialKind::Consultations:
        return new CDDirMatConsult(parent);
    case EMaterialKind::Medicines:
        return new CDDirMatMed(parent);
    case EMaterialKind::Condoms:
        return new CDDirMatPrez(parent);
    case EMaterialKind::None:
        break;
    }
    return nullptr;
}
