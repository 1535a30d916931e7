/*
 * Edits a material-group row: its name, its description and the set of material types it holds. On
 * load, DoDataExchange builds a two-column grid with the type name read-only and a tick box. It
 * then unpacks the stored set from cOtherInfo into m_stored and adds one row per member type,
 * ticked when the set holds that code. m_codes maps each grid row to its type code. On save the
 * set is rebuilt from the ticked rows and written only for new rows or when it differs from
 * m_stored, unless an unreadable set left m_unsaveable non-empty, which fails the save at the
 * grid.
 */
#include "material_group_form.h"

#include "core/directory_kinds.h"
#include "core/material_kinds.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/dxx.h"
#include "framework/widgets/grid/grid_ctrl.h"
#include "model/enums/material_type.h"
#include "model/tables/table_set.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
constexpr CxTr Tr("CDDirMatGroup::DoDataExchange");

// The function-local static is built on first call, so load and save name the same field.
const QString& SetField() {
    static const QString field = QStringLiteral("cOtherInfo");
    return field;
}

// Column 0 holds the type's text and is read-only.
constexpr int kChosenColumn = 1;
} // namespace

CDDirMatGroup::CDDirMatGroup(QWidget* parent) : CDDirItemForm(parent) {
    SetStateVariableName(QStringLiteral("MaterialGroup"));
    m_name = AddNameEdit(Tr("Название материала или услуги:"));
    m_description = AddDescriptionEdit(Tr("Описание:"));
    AddProblemLine();
    Fields()->addRow(new QLabel(Tr("Типы материалов, которые входя в группу:"), this));
    m_grid = new CGridCtrl(this);
    m_grid->setObjectName(QStringLiteral("types"));
    // Room for twelve rows at the header's default row height.
    m_grid->setMinimumHeight(m_grid->verticalHeader()->defaultSectionSize() * 12);
    m_grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Fields()->addRow(m_grid);
    GrowFields();
    // Any cell edit, such as a tick, marks the form modified.
    connect(m_grid, &CGridCtrl::itemChanged, this, [this] { SetModified(true); });
}

CxTable* CDDirMatGroup::GetDXTable() const {
    return g_pMatGroupsTable.GetPtr();
}

int CDDirMatGroup::GetDirType() const {
    return DIR_MATGROUPS;
}

void CDDirMatGroup::DoDataExchange(CDXX& dx) {
    CxTable_MatGroups* t = g_pMatGroupsTable.GetPtr();
    dx.DX(m_name, t->m_cString).SetACC(QStringLiteral("mycompletes"));
    dx.DX(m_description, t->m_cDescription).SetACC(QStringLiteral("mycompletes"));
    dx.DirType(g_pDirTable->m_nDirType, GetDirType());
    const xMaterialType* types = g_pMaterialType.Get();
    if (dx.IsLoad()) {
        // Columns are registered again on every load, between Begin and End.
        m_grid->Begin();
        m_grid->RegisterColumn(Tr("Тип материала или услуги"), 300);
        m_grid->RegisterColumn(Tr("Выбрать"), 150);
        m_grid->End();
        m_grid->GetColumnDef(0)->SetReadOnly();
        m_grid->GetColumnDef(kChosenColumn)
            ->SetRuntimeClass(&CxInplacedCheck::staticMetaObject)
            .SetRemoveInactive(false);
        CStringVars& set = m_stored;
        // Cleared first so a problem found in a previously loaded row does not carry over to this
        // one.
        m_unsaveable.clear();
        // A failed Unpack leaves a message naming the row by its cString.
        if (!set.Unpack(dx.FieldText(SetField())))
            m_unsaveable =
                Tr("Список типов материалов группы «%1» не удалось прочитать: сохранённый "
                   "текст повреждён. Чтобы не потерять этот список, группа не сохраняется; её "
                   "можно удалить и составить заново.")
                    .arg(dx.FieldText(QStringLiteral("cString")));
        // Called on every load, with an empty text when the set was read.
        ShowProblem(m_unsaveable);
        // The material types in the enumeration's order.
        m_codes.clear();
        POSITION pos = types->InitScan_sEnum2();
        while (types->ScanNext_sEnum2(pos)) {
            const sMaterialType* item = types->Current(pos);
            // Only codes passing IsMaterialGroupMember get a row, so rows and enumeration
            // positions can differ.
            if (!IsMaterialGroupMember(item->GetCode()))
                continue;
            // The row index is the count of codes before the append, so row i always pairs with
            // m_codes[i]. For example, if the enumeration yields members 5 and 9 around a
            // non-member 7, row 0 is 5 and row 1 is 9.
            const int row = int(m_codes.size());
            m_codes << item->GetCode();
            m_grid->SetItemText(row, 0, item->GetText());
            m_grid->SetItemText(row, kChosenColumn,
                                set.GetVar(QString::number(item->GetCode())) ? QStringLiteral("1")
                                                                             : QStringLiteral("0"));
        }
        // The item count is set once, after every row is filled.
        m_grid->SetItemCount(int(m_codes.size()));
    } else if (!dx.Failed() && GetDXEditMode() != EA_DELETE) {
        // The grid shows an empty set here, so saving would overwrite the unreadable one.
        if (!m_unsaveable.isEmpty()) {
            dx.Fail(m_grid, m_unsaveable);
            return;
        }
        // The new set holds what the grid shows ticked, nothing else.
        CStringVars set;
        for (int row = 0; row < m_codes.size(); ++row)
            if (m_grid->GetItemText(row, kChosenColumn).trimmed().toLongLong() != 0)
                set.SetVar(QString::number(m_codes[row]), QStringLiteral("1"));
        // An unchanged set keeps its stored text (an empty one stays NULL).
        if (GetDXEditMode() != EA_EDIT || !(set == m_stored))
            dx.StoreValue(SetField(), set.Pack(), false);
    }
    SetInfobarStringIcon(Tr("Группы материалов\nРедактирование справочника групп материалов"),
                         1296);
}
