/*
 * Holds the base form of the directory items. The constructor sets up a form layout above the
 * form's buttons, and derived forms add their fields to it through the Add helpers. OnApply
 * refuses a too-long or already used name before the generic save writes the row. If the save is
 * still refused by the table's unique key on cString, the refusal becomes the same in-use message
 * at the name field.
 */
#include "dir_item_form.h"

#include "clients/directories/core/directory_kinds.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/text_edit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The fields layout sits at index 0 of the body and a stretch of factor 1 at index 1. The free
// height therefore goes below the fields until GrowFields swaps the factors.
CDDirItemForm::CDDirItemForm(QWidget* parent) : CxSQLEditForm(parent), m_fields(new QFormLayout) {
    m_fields->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_fields->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    // The fields go above the form's buttons.
    Body()->insertLayout(0, m_fields);
    Body()->insertStretch(1, 1);
}

QString CDDirItemForm::GetTitleField() const {
    return QStringLiteral("dir.cString");
}

void CDDirItemForm::GrowFields() {
    Body()->setStretch(0, 1);
    Body()->setStretch(1, 0);
}

QLineEdit* CDDirItemForm::AddNameEdit(const QString& label) {
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("cString"));
    // No cut at the limit: a pasted longer name stays as it is and the save
    // says it is too long.
    m_fields->addRow(label, m_name);
    return m_name;
}

QPlainTextEdit* CDDirItemForm::AddDescriptionEdit(const QString& label) {
    auto* edit = new CxTextEdit(this);
    edit->setObjectName(QStringLiteral("cDescription"));
    // The height is five text lines plus 12 pixels; a line spacing of 16 gives 92.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 5 + 12);
    m_fields->addRow(label, edit);
    return edit;
}

void CDDirItemForm::AddProblemLine() {
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_problem->hide();
    m_fields->addRow(m_problem);
}

void CDDirItemForm::ShowProblem(const QString& text) {
    // Without AddProblemLine the text still goes to the error list, but nothing is shown in the
    // fields.
    if (m_problem) {
        m_problem->setText(text);
        m_problem->setVisible(!text.isEmpty());
    }
    if (!text.isEmpty())
        CTarvikApp::AddErrorMessage(text);
}

QCheckBox* CDDirItemForm::AddHiddenBox() {
    auto* box = new QCheckBox(CxTr()("Скрытый", "CDDirItemForm"), this);
    box->setObjectName(QStringLiteral("bHidden"));
    m_fields->addRow(QString(), box);
    return box;
}

bool CDDirItemForm::OnApply() {
    // Deleting skips the name checks. The length check comes first, so a name that is too long is
    // never sent to the database query.
    if (m_name && GetDXEditMode() != EA_DELETE) {
        if (const QString tooLong = DirNameTooLongText(m_name->text()); !tooLong.isEmpty())
            return Fail(m_name, tooLong);
        // A name in use is the user's to change, not a failed statement: it
        // is found before the row is written.
        bool inUse = false;
        QString error;
        // A record without a DX index is a new row and is passed on as -1. Without a record the
        // SQL connection is null, and FindDirNameInUse fails with the cannot-connect text.
        const QString key = GetDXRecord() ? GetDXRecord()->GetDXIndex() : QString();
        if (!FindDirNameInUse(GetDXRecord() ? GetDXRecord()->GetSQL() : nullptr, GetDirType(),
                              m_name->text(), key.isEmpty() ? -1 : key.toLongLong(), &inUse,
                              &error))
            return Fail(m_name, error);
        if (inUse)
            return Fail(m_name, DirNameInUseText(m_name->text()));
    }
    if (CxSQLEditForm::OnApply())
        return true;
    // The directory's unique key (nDirType, cString) refused the name.
    const CxDXFailure failure = LastFailure();
    // Only a duplicate-entry error on cString is rewritten. The old failure is cleared, and the
    // server error is kept in the new one. Any other failure is left as the base form reported it.
    if (failure.error.sql.serverCode == kSQLErrDuplicateEntry &&
        failure.error.field.compare(QStringLiteral("cString"), Qt::CaseInsensitive) == 0) {
        ClearFailure();
        Fail(m_name ? static_cast<QWidget*>(m_name) : this,
             DirNameInUseText(m_name ? m_name->text() : QString()), failure.error);
    }
    return false;
}
