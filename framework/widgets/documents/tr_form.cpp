/*
 * Edits the translations of the program's texts. CTrModel rebuilds its rows from CxTrDictionary on
 * each Reload: entries with equal text and translation merge into one row that lists all their
 * contexts, and the rows are sorted by text. Only the first page is exposed, and fetchMore adds
 * pages of kPageSize as the view scrolls. setData writes an edited translation to every context of
 * its row. CTrForm puts a search field over the table; each change to the field reloads the model
 * with the trimmed text and moves the current cell to the first translation.
 */
#include "tr_form.h"

#include "framework/widgets/errors/error_list.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Every text of the form is looked up under this one context.
constexpr CxTr Tr("CTrForm");
} // namespace

CTrModel::CTrModel(QObject* parent) : QAbstractTableModel(parent) {}

// m_changing stays set across the reset, so canFetchMore refuses while the rows are replaced.
void CTrModel::Reload(const QString& search) {
    m_changing = true;
    beginResetModel();
    m_rows.clear();
    // Entries ("Open", "X", ctxA) and ("Open", "X", ctxB) make one row with contexts [ctxA, ctxB];
    // ("Open", "Y", ctxC) makes a second row.
    QHash<QPair<QString, QString>, int> rowOf; // by text and translation
    for (const CxTrEntry& entry : CxTrDictionary::Entries()) {
        if (!search.isEmpty() && !entry.text.contains(search, Qt::CaseInsensitive) &&
            !entry.translation.contains(search, Qt::CaseInsensitive))
            continue;
        const auto key = qMakePair(entry.text, entry.translation);
        if (const auto it = rowOf.constFind(key); it != rowOf.cend()) {
            m_rows[*it].contexts << entry.context;
            continue;
        }
        // The index is taken before the append, so it is the new row's position; these indices are
        // not used after the sort.
        rowOf.insert(key, int(m_rows.size()));
        m_rows.append(Row{entry.text, entry.translation, {entry.context}});
    }
    // A stable sort keeps dictionary order among rows with equal text, such as two translations of
    // one text.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
        return QString::localeAwareCompare(a.text, b.text) < 0;
    });
    // With 450 rows found, 200 show at first, and fetchMore adds 200 and then 50.
    m_shown = qMin(int(m_rows.size()), kPageSize);
    endResetModel();
    m_changing = false;
}

int CTrModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shown;
}

int CTrModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

// Rows past m_shown answer nothing. The tooltip role returns the same string, so a cell cut short
// shows whole in its tip.
QVariant CTrModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return QVariant();
    const Row& row = m_rows[index.row()];
    switch (index.column()) {
    case kText:
        return row.text;
    case kTranslation:
        return row.translation;
    default:
        return QVariant();
    }
}

QVariant CTrModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case kText:
        return Tr("Текст");
    case kTranslation:
        return Tr("Перевод");
    default:
        return QVariant();
    }
}

Qt::ItemFlags CTrModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == kTranslation)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// An unchanged value answers true without writing.
bool CTrModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_shown || index.column() != kTranslation ||
        role != Qt::EditRole)
        return false;
    Row& row = m_rows[index.row()];
    const QString translation = value.toString();
    if (translation == row.translation)
        return true;
    QString error;
    // On failure the row keeps its old translation and the message names the store file.
    if (!CxTrDictionary::SetTranslation(row.contexts, row.text, translation, &error)) {
        CxErrorListWnd::ShowLine(
            Tr("Перевод не сохранен (%1): %2").arg(CxTrDictionary::StoreFile(), error));
        return false;
    }
    row.translation = translation;
    emit dataChanged(index, index);
    return true;
}

bool CTrModel::canFetchMore(const QModelIndex& parent) const {
    // Not while rows change: a view or a checker asking on the change's
    // signal gets the next page once the change is over.
    return !m_changing && !parent.isValid() && m_shown < m_rows.size();
}

void CTrModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // For example, 450 rows with 400 shown gives more = 50, inserting rows 400 to 449.
    const int more = qMin(int(m_rows.size()) - m_shown, kPageSize);
    m_changing = true;
    beginInsertRows(QModelIndex(), m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
    m_changing = false;
}

CTrForm::CTrForm(QWidget* parent)
    : CxFormView(parent), m_search(new QLineEdit(this)), m_view(new QTableView(this)),
      m_model(new CTrModel(this)) {
    setObjectName(QStringLiteral("CTrForm"));
    setWindowTitle(Tr("Перевод текстов программы"));
    // Together with the table named "texts", this keeps the column widths under "texts.h" in
    // "State\TrForm".
    SetStateVariableName(QStringLiteral("TrForm"));
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(Tr("Текст или перевод"));
    m_search->setClearButtonEnabled(true);
    auto* label = new QLabel(Tr("&Найти:"), this);
    label->setBuddy(m_search);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_search, 1);
    Body()->addLayout(row);
    m_view->setObjectName(QStringLiteral("texts"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->setWordWrap(false);
    // The text and its translation side by side, half the width each; a
    // text cut short shows whole in its tip.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->verticalHeader()->hide();
    Body()->addWidget(m_view, 1);
    // Moving to the first translation cell lets a key press (AnyKeyPressed) start editing it at
    // once.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->Reload(text.trimmed());
        if (m_model->rowCount() > 0)
            m_view->setCurrentIndex(m_model->index(0, CTrModel::kTranslation));
    });
}

// The model is filled before the base call so that RestoreState applies to a built table; icon
// number 0 is passed to the bar.
bool CTrForm::OnInitialUpdate() {
    SetInfobarStringIcon(Tr("Перевод текстов программы\nПеревод, введенный здесь, программа "
                            "показывает вместо текста со следующего запуска. Список содержит "
                            "только тексты, показанные с запуска программы: меню, кнопки, "
                            "заголовки окон, сообщения."),
                         0);
    m_model->Reload();
    m_search->setFocus();
    return CxFormView::OnInitialUpdate();
}
