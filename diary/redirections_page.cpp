/*
 * Shows a daily report's redirections sheet as a two-column table and turns edits into changes of
 * that sheet. The page owns the sheet and a copy as last read or saved. The model reads and writes
 * the sheet's rows in place through a pointer, and each change is reported as sheetEdited, which
 * the page forwards as edited. OnCreatePage loads the sheet under a model reset, and
 * UnsavedChanges compares it with the copy. SavePage hands out the sheet, and ShowRefusal places a
 * tip at the refused count. The view sends Delete-clearing to the model, and the delegate draws
 * the line column in two lines and edits counts as plain text.
 */
#include "redirections_page.h"

#include "diary/core/sheet_changes.h"
#include "diary/core/visits_sheet.h"
#include "framework/core/sql_connection.h"
#include "framework/widgets/errors/error_tip.h"
#include "sheet_view.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The line column's tint: the window colour with a little sea green.
QColor LineTint(const QColor& base) {
    // A 10% blend per channel: a white base becomes about (248, 248, 240).
    const QColor sea(0xBD, 0xB7, 0x6B);
    const double w = 0.1;
    return QColor::fromRgbF(base.redF() * (1 - w) + sea.redF() * w,
                            base.greenF() * (1 - w) + sea.greenF() * w,
                            base.blueF() * (1 - w) + sea.blueF() * w);
}

class CRedirectionsView : public CDiarySheetView {
public:
    using CDiarySheetView::CDiarySheetView;

protected:
    // Only a CRedirectionsModel is cleared; with any other model, Delete does nothing here.
    void ClearCells(const QModelIndexList& cells) override {
        if (auto* model = qobject_cast<CRedirectionsModel*>(this->model()))
            model->ClearCells(cells);
    }
};

// The line: the item's name in bold, its kind below; the count: a number
// kept as typed (a negative count is stored, one with a fraction refused).
class CRedirectionsDelegate : public CDiaryCellDelegate {
public:
    using CDiaryCellDelegate::CDiaryCellDelegate;

    // The line column is drawn by hand. The style draws the background and selection with the text
    // removed, then the caption's first line is drawn in bold and its second plainly, one font
    // height each, cut at the right. A caption without a second line leaves the lower half empty.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() != CRedirectionsModel::kLineColumn) {
            CDiaryCellDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        const QStringList lines = index.data().toString().split(u'\n');
        const QRect area = option.rect.adjusted(4, 2, -4, -2);
        painter->save();
        // Selected cells use the highlighted-text colour so that both lines stay readable on the
        // selection.
        painter->setPen(option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = option.font;
        bold.setBold(true);
        const int line = option.fontMetrics.height();
        painter->setFont(bold);
        painter->drawText(
            QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(lines.value(0), Qt::ElideRight, area.width()));
        painter->setFont(option.font);
        painter->drawText(
            QRect(area.left(), area.top() + line, area.width(), line),
            Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(lines.value(1), Qt::ElideRight, area.width()));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // No validator: "1,5" or letters get into the cell as typed, to be
        // refused there, not cut to what a validator lets through.
        return edit;
    }
};
} // namespace

CRedirectionsModel::CRedirectionsModel(CRedirectionsSheet* sheet, QObject* parent)
    : QAbstractTableModel(parent), m_sheet(sheet) {}

int CRedirectionsModel::rowCount(const QModelIndex& parent) const {
    // The rows come straight from the page's sheet, so any change to its row list must sit between
    // BeginSheetChange and EndSheetChange.
    return parent.isValid() ? 0 : int(m_sheet->rows.size());
}

int CRedirectionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

// The count is kept as text. A row's refusal shows as the count's tooltip, in red, and through
// RefusalRole, which the view shows as a tip when the cell becomes current.
QVariant CRedirectionsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const CRedirectionRow& row = m_sheet->rows[index.row()];
    const bool line = index.column() == kLineColumn;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return line ? row.Caption() : row.count;
    case Qt::ToolTipRole:
        return line ? row.Caption() : row.Refusal();
    case Qt::ForegroundRole:
        return line || row.Refusal().isEmpty() ? QVariant() : QVariant(QColor(Qt::red));
    case CDiarySheetView::RefusalRole:
        return line ? QString() : row.Refusal();
    case Qt::BackgroundRole:
        // The tint is worked out from the application palette on each call, so it follows a
        // palette change.
        return line ? QVariant(LineTint(QGuiApplication::palette().color(QPalette::Base)))
                    : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(line ? Qt::AlignLeft | Qt::AlignVCenter
                                        : Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant CRedirectionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
    if (section == kLineColumn)
        return DiaryText("Специалист или другой показатель", "msgSpecOrOtherPokazatel");
    if (section == kCountColumn)
        return DiaryText("Количество человек", "msgCountOfMans");
    return QVariant();
}

Qt::ItemFlags CRedirectionsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the count is editable; the line is fixed.
    return index.column() == kCountColumn ? f | Qt::ItemIsEditable : f;
}

// The text is stored as typed, without parsing. The same text returns true with no signals, so
// committing an unchanged editor marks nothing as edited.
bool CRedirectionsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    QString& count = m_sheet->rows[index.row()].count;
    if (count == text)
        return true;
    count = text;
    emit dataChanged(index, index);
    emit sheetEdited();
    return true;
}

void CRedirectionsModel::ClearCells(const QModelIndexList& cells) {
    bool changed = false;
    for (const QModelIndex& cell : cells) {
        // Read-only cells and counts that are already empty are skipped.
        if (!(flags(cell) & Qt::ItemIsEditable) || m_sheet->rows[cell.row()].count.isEmpty())
            continue;
        m_sheet->rows[cell.row()].count.clear();
        emit dataChanged(cell, cell);
        changed = true;
    }
    // One sheetEdited per call, however many cells were cleared, and none when nothing changed.
    if (changed)
        emit sheetEdited();
}

// m_sheet is declared before m_model, so its address is valid when the model is built.
CDDiaryRedir::CDDiaryRedir(QWidget* parent)
    : CDDiaryPage(parent), m_model(new CRedirectionsModel(&m_sheet, this)),
      m_grid(new CRedirectionsView(this)) {
    setObjectName(QStringLiteral("CDDiaryRedir"));
    auto* layout = new QVBoxLayout(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CRedirectionsDelegate(m_grid));
    // Two font lines plus 8 pixels, room for the delegate's two lines inside its 2-pixel inset.
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 2 + 8);
    // The line takes all the room the count leaves; the count is as wide as
    // its caption, which turns bold while its column is the current one.
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionResizeMode(CRedirectionsModel::kLineColumn, QHeaderView::Stretch);
    // At least 140 pixels wide.
    m_grid->setColumnWidth(CRedirectionsModel::kCountColumn,
                           qMax(140, header->sectionSizeHint(CRedirectionsModel::kCountColumn)));
    layout->addWidget(m_grid, 1);
    connect(m_model, &CRedirectionsModel::sheetEdited, this, &CDDiaryPage::edited);
}

// The sheet is read into a local first, so a failed load leaves the shown sheet and the model
// untouched.
bool CDDiaryRedir::OnCreatePage(QString* error) {
    CRedirectionsSheet sheet;
    if (!CRedirectionsSheetStore::Load(g_pBaseSQLConnection.get(), ReportKey(), GetVedID(), &sheet,
                                       error))
        return false;
    m_model->BeginSheetChange();
    m_sheet = std::move(sheet);
    m_model->EndSheetChange();
    // The copy is taken after loading, so unsaved changes are counted from the loaded state.
    m_saved = m_sheet;
    return true;
}

CSheetChanges CDDiaryRedir::UnsavedChanges() const {
    return SheetChanges(m_saved, m_sheet);
}

void CDDiaryRedir::TakeKeys() {
    // With no rows, only the focus moves.
    if (m_model->rowCount() > 0)
        m_grid->SelectItem(0, CRedirectionsModel::kCountColumn);
    m_grid->setFocus(Qt::OtherFocusReason);
}

CDailyReportPage CDDiaryRedir::SavePage() {
    CDailyReportPage page;
    page.number = GetVedID();
    // The page gets the sheet's address, not a copy, so it sees later edits and is valid only
    // while this page lives.
    page.redirections = &m_sheet;
    return page;
}

void CDDiaryRedir::ShowRefusal(const CDiaryVerdict& verdict) {
    const QModelIndex cell = m_model->index(verdict.row, CRedirectionsModel::kCountColumn);
    // A verdict whose row is not in the table gets an invalid index, and its tip is shown at the
    // grid as a whole.
    if (!cell.isValid()) {
        ShowErrorTip(m_grid, verdict.text, verdict.title);
        return;
    }
    m_grid->ShowErrorTip(cell.row(), cell.column(), verdict.text, verdict.title);
}
