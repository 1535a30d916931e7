#pragma once
// The localisation form: the dictionary's texts (CxTrDictionary) and their
// translations in a list read a page at a time, a search field above it that
// keeps the rows whose text or translation holds what is typed, and the
// translation edited in its cell. A translation is kept at once; the program
// shows it from its next start. The contexts the program keeps a text under
// are its code's names, which tell a translator nothing: a text shows once,
// and its translation goes to every context that has it (a text translated
// differently in two contexts shows once for each translation).
#include "form_view.h"
#include "framework/core/translation.h"

#include <QAbstractTableModel>
#include <QStringList>

class QLineEdit;
class QTableView;

class CTrModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kText, kTranslation, kColumns };
    static constexpr int kPageSize = 200;

    // One row: a text, its translation, and the contexts it has them in.
    struct Row {
        QString text;
        QString translation;
        QStringList contexts;
    };

    explicit CTrModel(QObject* parent = nullptr);

    // Reads the dictionary again and keeps the rows whose text or
    // translation holds `search` (any case); an empty search keeps all.
    void Reload(const QString& search = QString());
    const Row& RowAt(int row) const { return m_rows[row]; }
    // Rows found, read or not yet.
    int Found() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Keeps the translation typed into its cell; false when the file could
    // not be written (the failure goes to the error list).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

private:
    QList<Row> m_rows;
    int m_shown = 0;
    bool m_changing = false; // while rows are being replaced or appended
};

class CTrForm : public CxFormView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CTrForm(QWidget* parent = nullptr);
    static const QMetaObject* GetThisClass() { return &staticMetaObject; }

    bool OnInitialUpdate() override;

    QLineEdit* Search() const { return m_search; }
    QTableView* View() const { return m_view; }
    CTrModel* Model() const { return m_model; }

private:
    QLineEdit* m_search;
    QTableView* m_view;
    CTrModel* m_model;
};
