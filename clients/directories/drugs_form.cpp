/*
 * Provides the edit form for the drug directory. It holds the name, a description and three button
 * groups built from tables of choices: the drug type and the production method as radio buttons,
 * and the routes of use as check boxes. DoDataExchange binds each group, in the order it was
 * stored, to its drug-list column, and each group is required.
 */
#include "drugs_form.h"

#include "core/directory_kinds.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/dxx.h"
#include "model/config/configuration.h"
#include "model/tables/table_set.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr CxTr Tr("CDDirDrugs::DoDataExchange");

// value is what the button writes to its column. text is the caption, translated under Tr. tip is
// the key passed to CurrentToolTip.
struct Choice {
    long value;
    const char* text;
    const char* tip;
};
} // namespace

CDDirDrugs::CDDirDrugs(QWidget* parent) : CDDirItemForm(parent) {
    m_name = AddNameEdit(Tr("Название наркотика:"));
    m_description = AddDescriptionEdit(Tr("Описание:"));
    // Builds one titled box with a check box or radio button per choice, named "<column>_<value>",
    // for example "nUseType_4". Each button is stored with its value in buttons for
    // DoDataExchange.
    const auto group = [&](const char* title, const char* name, bool checks,
                           std::initializer_list<Choice> choices, Buttons& buttons) {
        auto* box = new QGroupBox(Tr(title), this);
        box->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(box);
        for (const Choice& c : choices) {
            QAbstractButton* button =
                checks ? static_cast<QAbstractButton*>(new QCheckBox(Tr(c.text), box))
                       : new QRadioButton(Tr(c.text), box);
            button->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(c.value));
            button->setToolTip(CurrentToolTip(QLatin1String(c.tip)));
            layout->addWidget(button);
            buttons.append({button, c.value});
        }
        return box;
    };
    auto* row = new QHBoxLayout;
    // The seven drug types are radio buttons, so the type column holds exactly one of the values 1
    // to 7.
    row->addWidget(group("Тип наркотика", "nType", false,
                         {{1, "Опиаты", "Opiate"},
                          {2, "Производные конопли", "Konoplya"},
                          {3, "Диссоциативные вещества", "Dissociative"},
                          {4, "Галлюциногены", "Halucinogen"},
                          {5, "Стимуляторы/амфетамины", "Stimulants"},
                          {6, "Транквилизаторы/барбитураты/седативы", "Tranquilizers"},
                          {7, "Другие вещества/больше одного вещества", "MultiDrug"}},
                         m_types));
    auto* right = new QVBoxLayout;
    // The routes are check boxes with the values 1, 2, 4 and 8, each a separate bit, so every set
    // of ticked routes has its own sum; oral plus smoking gives 10.
    right->addWidget(group("Способ употребления", "nUseType", true,
                           {{1, "Инъекции", "Injection"},
                            {2, "Перорально", "Oral"},
                            {4, "Интерназально", "Sniff"},
                            {8, "Курение/вдыхание", "Smoke"}},
                           m_routes));
    // Production is a radio pair: 1 for home-made, 2 for pharmaceutical.
    right->addWidget(group(
        "Способ производства", "nProdType", false,
        {{1, "Кустарный", "HomeMade"}, {2, "Фармацевтический", "Pharmaceutical"}}, m_production));
    right->addStretch(1);
    row->addLayout(right);
    Fields()->addRow(row);
}

CxTable* CDDirDrugs::GetDXTable() const {
    return g_pDrugListTable.GetPtr();
}

int CDDirDrugs::GetDirType() const {
    return DIR_DRUGS;
}

void CDDirDrugs::DoDataExchange(CDXX& dx) {
    CxTable_DrugList* t = g_pDrugListTable.GetPtr();
    dx.DirType(g_pDirTable->m_nDirType, GetDirType());
    dx.DX(m_name, t->m_cString).SetACC(QStringLiteral("mycompletes"));
    dx.DX(m_description, t->m_cDescription).SetACC(QStringLiteral("mycompletes"));
    // Each group is opened on its column, given its buttons, then closed with End before the next
    // group opens.
    CDXXRadioGroup types = dx.DXRadioGroup(t->m_nType, DXF_REQUIRED);
    for (const auto& [button, value] : m_types)
        types.DXButton(button, value);
    types.End();
    CDXXCheckGroup routes = dx.DXCheckGroup(t->m_nUseType, DXF_REQUIRED);
    for (const auto& [box, bit] : m_routes)
        routes.DXButton(box, bit);
    routes.End();
    CDXXRadioGroup production = dx.DXRadioGroup(t->m_nProdType, DXF_REQUIRED);
    for (const auto& [button, value] : m_production)
        production.DXButton(button, value);
    production.End();
    // Unlike the donors form, this sets the information bar on every exchange, whether loading or
    // saving.
    SetInfobarStringIcon(
        Tr("Наркотические вещества\nРедактирование справочника наркотических веществ"), 1301);
}
