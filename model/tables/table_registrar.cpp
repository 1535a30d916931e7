/*
 * Turns each field registration into one call that gives the field a translated caption and the
 * attributes every field of a descriptor carries. The plain Add overloads mark a field base and
 * shared, while AddPersonal marks it base only, so that column stays out of what is shared. The
 * compound helpers build on Add. AddEnum and AddLookup register a code field together with the
 * fields that turn the code into text. AddOrgText reads an organisation column through a left
 * join. AddFolders adds a table's folder columns and links them in the database.
 */
#include "table_registrar.h"

#include "framework/core/table/cx_database.h"
#include "framework/core/translation.h"
#include "model/tables/org_tables.h"
#include "model/tables/table_set.h"

// Translates under m_context, so each registrar looks up its captions within its own context.
QString CxFieldRegistrar::Caption(const char* caption) const {
    return CxTr()(caption, m_context);
}

CxField* CxFieldRegistrar::Add(unsigned id, const QString& column, const char* caption,
                               quint32 flags) {
    CxField* f = m_table->RegisterField(id, column, Caption(caption), flags);
    f->SetFlags(ATTR_BASE, ATTR_SHARED, -1);
    return f;
}

CxField* CxFieldRegistrar::Add(unsigned id, const QString& column, const char* caption,
                               quint32 flags, CEnum2* enumeration) {
    CxField* f = m_table->RegisterField(id, column, Caption(caption), flags, enumeration);
    f->SetFlags(ATTR_BASE, ATTR_SHARED, -1);
    return f;
}

CxField* CxFieldRegistrar::Add(unsigned id, const QString& column, const char* caption,
                               quint32 flags, CxTable* lookup) {
    CxField* f = m_table->RegisterField(id, column, Caption(caption), flags, lookup);
    f->SetFlags(ATTR_BASE, ATTR_SHARED, -1);
    return f;
}

CxField* CxFieldRegistrar::AddPersonal(unsigned id, const QString& column, const char* caption,
                                       quint32 flags) {
    CxField* f = m_table->RegisterField(id, column, Caption(caption), flags);
    f->SetFlags(ATTR_BASE, -1);
    return f;
}

CxField* CxFieldRegistrar::Join(CxField* field, CxTable* joined, const char* alias,
                                const char* expression) {
    return field->LeftJoin(joined, QString::fromLatin1(alias), QString::fromLatin1(expression), 0);
}

CxField* CxFieldRegistrar::AddOrgText(unsigned id, const char* orgColumn, const char* caption) {
    // For orgColumn cOrgName, the field reads {RGCODE}.cOrgName from the organisation row whose
    // ROWID equals this table's nRegionDataID.
    return Join(Add(id, QStringLiteral("{RGCODE}.") + QString::fromLatin1(orgColumn), caption,
                    FF_TEXT | FF_JOINED),
                g_pOrgInfTable.GetPtr(), "{RGCODE}", "{RGCODE}.ROWID={TABLE}.nRegionDataID");
}

void CxFieldRegistrar::LinkFolders(CxField* key, CxField* parent) {
    g_pDatabase->LinkData(key, parent, FKMODE_DEFAULT);
}

void CxFieldRegistrar::AddEnum(CxField*& code, CxField*& text, unsigned id, const QString& column,
                               const char* caption, CEnum2* enumeration) {
    // Both fields read the same column under the same id; the first keeps the integer code and the
    // second shows its text from the enumeration.
    code = Add(id, column, caption, FF_ENUM | FF_INT, enumeration);
    text = Add(id, column, caption, FF_ENUMTEXT | FF_TEXT, enumeration);
}

void CxFieldRegistrar::AddLookup(CxField*& code, CxField*& text, unsigned id, const char* column,
                                 const char* caption, CxTable* lookup, const char* alias,
                                 const char* nameColumn, CxField** flatCode) {
    // For alias RGCODE and column nRegionDataID this gives '{RGCODE}' and the join
    // '{RGCODE}.ROWID={TABLE}.nRegionDataID'; the text field and the optional flat-code field both
    // use that join.
    const QString braced = u'{' + QString::fromLatin1(alias) + u'}';
    const QString join = braced + QStringLiteral(".ROWID={TABLE}.") + QString::fromLatin1(column);
    code = Add(id, QString::fromLatin1(column), caption, FF_LOOKUP | FF_INT, lookup);
    text = Add(id, braced + u'.' + QString::fromLatin1(nameColumn), caption, FF_JOINED | FF_TEXT)
               ->LeftJoin(lookup, braced, join, 0);
    // A third field, reading {alias}.cFlatCode through the same join, is added and stored only
    // when flatCode is non-null.
    if (flatCode)
        *flatCode = Add(id, braced + QStringLiteral(".cFlatCode"), caption, FF_FLATCODE | FF_TEXT)
                        ->LeftJoin(lookup, braced, join, 0);
}

void CxFieldRegistrar::AddFolders(CxField*& folderName, CxField*& parent, unsigned id,
                                  const char* nameColumn, CxField* nameField, CxField* key) {
    // The table is joined to itself under {FOLDER} by nGroupID, so each row can show its folder's
    // name. The folder-name field comes before the parent field, and the tests expect this pair to
    // be a descriptor's last two fields.
    folderName = Join(
        Add(id, QStringLiteral("{FOLDER}.") + QString::fromLatin1(nameColumn), "Папка", FF_TEXT),
        m_table, "{FOLDER}", "{TABLE}.nGroupID={FOLDER}.ROWID");
    nameField->SetFlags(ATTR_FOLDERNAME);
    parent = Add(id, QStringLiteral("nGroupID"), "Папка", FF_PARENT | FF_INT);
    // Each call appends one folder link, from the key to nGroupID, to the database's link list.
    LinkFolders(key, parent);
}
