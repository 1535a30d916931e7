/*
 * Adds per-list behaviour to the configuration lists. Material groups are checked before they are
 * taken in, and refused ones are reported. GROUP and NOSQLMAP are read into items and written back
 * only when they differ from their defaults. Towns give a full name by following their Group
 * chain, and tool tips number items that lack an ID.
 */
#include "config_lists.h"

#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// A code as the work tables use it: decimal digits only, within 31 bits.
bool IsMaterialCode(const QString& text) {
    // The pattern allows spaces around an optional plus and 1 to 10 digits. A minus sign, as in
    // -3, or any other character fails.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\+?[0-9]{1,10}\\s*$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Ten digits can exceed 31 bits: 2147483647 passes, 9999999999 does not.
    return ok && value <= 0x7fffffffLL;
}

// Reads an attribute without marking it used: a refused item keeps all of
// its attributes for writing back.
QString Peek(const xml2Attr& attrs, const char* upperName, const QString& def = QString()) {
    // Names are compared without regard to case, so "ID" matches ID, Id or id.
    for (const xml2Attr::Attr& attr : attrs.GetAll())
        if (attr.name.compare(QLatin1String(upperName), Qt::CaseInsensitive) == 0)
            return attr.value;
    return def;
}
} // namespace

bool xMatGroups::AcceptItem(const xml2Attr& attrs) {
    // A missing ID or GROUP counts as 0 and is accepted.
    const QString id = Peek(attrs, "ID", QStringLiteral("0"));
    const QString group = Peek(attrs, "GROUP", QStringLiteral("0"));
    if (IsMaterialCode(id) && IsMaterialCode(group))
        return true;
    // The message names the item by its TITLE and shows both codes as they were written.
    CTarvikApp::AddErrorMessage(
        CxTr()("Группа материалов «{title}» не используется: код ({id}) и группа "
               "({group}) должны быть целыми числами от 0",
               "xMatGroups::AcceptItem")
            .replace(QLatin1String("{title}"), Peek(attrs, "TITLE"))
            .replace(QLatin1String("{id}"), id)
            .replace(QLatin1String("{group}"), group));
    return false;
}

void xMatGroups::ReadExtra(sMatGroups& item, const xml2Attr& attrs) {
    // A missing Group reads as 0.
    item.nGroup = XmlToLong(attrs.GetAttr(QStringLiteral("GROUP"), QStringLiteral("0")));
}

void xMatGroups::WriteExtra(const sMatGroups& item, QString& text) {
    // Group 0 is the default and is left out, so reading the text back gives 0 again.
    if (item.nGroup)
        text += QStringLiteral(" Group='%1'").arg(item.nGroup);
}

void xPrjList::ReadExtra(sPrjList& item, const xml2Attr& attrs) {
    // Only a value IsTrue accepts sets the flag; a missing NOSQLMAP reads as NO.
    item.bNoSQLMap = IsTrue(attrs.GetAttr(QStringLiteral("NOSQLMAP"), QStringLiteral("NO")));
}

void xPrjList::WriteExtra(const sPrjList& item, QString& text) {
    if (item.bNoSQLMap)
        text += QStringLiteral(" NoSQLMap='YES'");
}

void xTowns::ReadExtra(sTowns& item, const xml2Attr& attrs) {
    item.nGroup = XmlToLong(attrs.GetAttr(QStringLiteral("GROUP"), QStringLiteral("0")));
}

void xTowns::WriteExtra(const sTowns& item, QString& text) {
    if (item.nGroup)
        text += QStringLiteral(" Group='%1'").arg(item.nGroup);
}

QString xTowns::GetFullName(long id) const {
    QStringList titles; // from the town upward
    QSet<long> seen;
    // seen stops the walk when a code repeats. Towns 1 and 2 naming each other give the titles of
    // 1 then 2, and a town naming itself gives only its own title. An unknown parent ends the walk
    // too.
    for (const sTowns* town = Lookup(id); town && !seen.contains(town->nCode);
         town = town->nGroup ? Lookup(town->nGroup) : nullptr) {
        seen.insert(town->nCode);
        titles << town->cText;
    }
    QString name;
    // titles run from the town upward, and walking back from the top while prepending puts the
    // town first. For towns 5, 3, 1 the name becomes "1", then "3, 1", then "5, 3, 1".
    for (qsizetype i = titles.size() - 1; i >= 0; --i)
        name = name.isEmpty() ? titles.at(i) : titles.at(i) + QStringLiteral(", ") + name;
    return name;
}

long xToolTips::ReadID(const xml2Attr& attrs) {
    // m_nCount counts each item read, so an item without an ID gets its place in the list. Tips
    // with ID missing, 10, missing get 1, 10 and 3.
    ++m_nCount;
    return XmlToLong(attrs.GetAttr(QStringLiteral("ID"), QString::number(m_nCount)));
}

QString xToolTips::GetToolTip(const QString& name, const QString& def) const {
    // Lookup is by the item's name, not its ID; def comes back when no item has that name.
    const sToolTips* item = FindIdentifier(name);
    return item ? item->cText : def;
}
