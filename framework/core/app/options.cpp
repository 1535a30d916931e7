/*
 * Options keep their values as text in the application's settings store, under a section made from
 * the keys of their page and group. Integer and boolean options parse that text and fall back to
 * the default or to the nearest range edge, and each bad stored value is reported in the error
 * list only once per run. Integer options linked by SetNotAbove also compare their values with
 * each other. Groups collect options without duplicates, and pages join a process-wide list on
 * SetData and delete their groups when they are destroyed.
 */
#include "options.h"

#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QMutex>
#include <QSet>
#include <algorithm>

COption::COption(COptionsGroup* group, const QString& key) : m_group(group), m_key(key) {}

void COption::SetData(COptionsGroup* group, const QString& key, const QString& caption,
                      const QString& description) {
    m_group = group;
    m_key = key;
    m_caption = caption;
    m_description = description;
}

QString COption::Section() const {
    // A missing group or page leaves its level empty but still present: an option whose group
    // "Grid" has no page gets the section "Options\\Grid".
    const QString page = m_group && m_group->Page() ? m_group->Page()->Key() : QString();
    return QStringLiteral("Options\\%1\\%2").arg(page, m_group ? m_group->Key() : QString());
}

QString COption::ReadText() const {
    return CTarvikApp::GetProfileString(Section(), m_key, QString());
}

bool COption::WriteText(const QString& text) const {
    return CTarvikApp::WriteProfileString(Section(), m_key, text);
}

bool COption::FirstTold(const QString& stored) const {
    // Said once per stored value, not at every reading.
    static QMutex mutex;
    // One set is shared by all options and threads and is never cleared, so a report is lost only
    // when the process ends.
    static QSet<QString> told;
    QMutexLocker lock(&mutex);
    // Because the stored text is part of the mark, a different bad value of the same option is
    // reported again; for example, key "Rows" storing "abc" gives "…\Rows=abc".
    const QString mark = Section() + u'\\' + Key() + u'=' + stored;
    if (told.contains(mark))
        return false;
    told.insert(mark);
    return true;
}

void COption::TellNotANumber(const QString& stored, const QString& used) const {
    // The check keys on the stored text only, so the same bad text is not reported a second time
    // even if the fallback value differs.
    if (!FirstTold(stored))
        return;
    CTarvikApp::AddErrorMessage(
        CxTr()("Параметр «{name}» хранит значение «{value}», которое не является числом; "
               "используется значение по умолчанию {used}. Исправьте его в параметрах "
               "программы.",
               "msgOptionNotANumber")
            .replace(QLatin1String("{name}"), Caption().isEmpty() ? Key() : Caption())
            .replace(QLatin1String("{value}"), stored)
            .replace(QLatin1String("{used}"), used));
}

int CIntOption::Get() const {
    const int own = GetAlone();
    if (!m_notAbove && !m_notBelow)
        return own;
    // When this option is the upper one (only m_notBelow is set), the roles swap, and the partner
    // becomes the lower one.
    const CIntOption& low = m_notAbove ? *this : *m_notBelow;
    const CIntOption& high = m_notAbove ? *m_notAbove : *this;
    // The value already read for this option is reused, so the store is asked once for each side.
    const int lowValue = &low == this ? own : low.GetAlone();
    const int highValue = &high == this ? own : high.GetAlone();
    // The compared values come from GetAlone, so they are already clamped. Equal values are
    // accepted.
    if (lowValue <= highValue)
        return own;
    // Told through the lower option, so that reading either tells it once.
    if (low.FirstTold(QStringLiteral("%1>%2").arg(lowValue).arg(highValue)))
        CTarvikApp::AddErrorMessage(
            CxTr()("Параметр «{low}» хранит значение {lowValue}, большее, чем значение "
                   "{highValue} параметра «{high}»; для обоих используются значения по "
                   "умолчанию ({lowDefault} и {highDefault}). Исправьте их в параметрах "
                   "программы.",
                   "msgOptionPairInverted")
                .replace(QLatin1String("{low}"),
                         low.Caption().isEmpty() ? low.Key() : low.Caption())
                .replace(QLatin1String("{high}"),
                         high.Caption().isEmpty() ? high.Key() : high.Caption())
                .replace(QLatin1String("{lowValue}"), QString::number(lowValue))
                .replace(QLatin1String("{highValue}"), QString::number(highValue))
                .replace(QLatin1String("{lowDefault}"), QString::number(low.m_default))
                .replace(QLatin1String("{highDefault}"), QString::number(high.m_default)));
    // For example, if the lower option stores 10 and the upper stores 5, each Get returns its own
    // default. The two defaults are not checked against each other.
    return m_default;
}

int CIntOption::GetAlone() const {
    bool ok = false;
    const QString text = ReadText().trimmed();
    // Parsing into 64 bits means text beyond the int range is still treated as a number and
    // clamped: "5000000000" with maximum 999999 gives 999999.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        // Empty text means the option was never written, so the default is used without any
        // report.
        if (!text.isEmpty())
            TellNotANumber(text, QString::number(m_default));
        return m_default;
    }
    if (value >= m_min && value <= m_max)
        return int(value);
    // For example, "-5" with range 0 to 100 gives 0.
    const int used = int(std::clamp<qlonglong>(value, m_min, m_max));
    if (!FirstTold(text))
        return used;
    CTarvikApp::AddErrorMessage(
        CxTr()("Параметр «{name}» хранит значение {value} вне "
               "допустимых пределов (от {min} до {max}); "
               "используется {used}. Исправьте его в "
               "параметрах программы.",
               "msgOptionOutOfRange")
            .replace(QLatin1String("{name}"), Caption().isEmpty() ? Key() : Caption())
            .replace(QLatin1String("{value}"), text)
            .replace(QLatin1String("{min}"), QString::number(m_min))
            .replace(QLatin1String("{max}"), QString::number(m_max))
            .replace(QLatin1String("{used}"), QString::number(used)));
    return used;
}

QString CIntOption::RangeText() const {
    return CxTr()("«{name}»: допустимы значения от {min} до {max}.", "msgOptionRange")
        .replace(QLatin1String("{name}"), Caption().isEmpty() ? Key() : Caption())
        .replace(QLatin1String("{min}"), QString::number(m_min))
        .replace(QLatin1String("{max}"), QString::number(m_max));
}

bool CIntOption::Set(int value) const {
    return WriteText(QString::number(value));
}

int CBoolOption::Get() const {
    bool ok = false;
    const QString text = ReadText().trimmed();
    const int value = text.toInt(&ok);
    if (!ok && !text.isEmpty())
        TellNotANumber(text, QString::number(int(m_default)));
    // Any nonzero integer reads as true ("2" gives true). Text such as "yes" is not a number, so
    // it falls back to the default and is reported.
    return ok ? (value != 0) : m_default;
}

bool CBoolOption::Set(int value) const {
    return WriteText(value ? QStringLiteral("1") : QStringLiteral("0"));
}

COptionsGroup::COptionsGroup(COptionsPage* page, const QString& key) : m_page(page), m_key(key) {}

COptionsGroup::~COptionsGroup() = default;

void COptionsGroup::RegisterGroup() {
    CvMessageQuery::RegisterQueryProcessor(MQ_OPTIONS, this, 100);
    vProcessMessage(MQ_OPTIONS, this);
}

void COptionsGroup::AppendOption(COption* option) {
    // An option appended twice is listed once.
    if (!m_options.contains(option))
        m_options.append(option);
}

namespace {
QList<COptionsPage*>& PageList() {
    // The list is allocated on the heap and never freed, so it is still there when pages are
    // destroyed late in the process.
    static auto* pages = new QList<COptionsPage*>;
    return *pages;
}
} // namespace

COptionsPage::~COptionsPage() {
    // The page leaves the list before its groups are deleted, so Pages() never returns a page that
    // is half destroyed.
    PageList().removeAll(this);
    qDeleteAll(m_groups);
}

void COptionsPage::SetData(const QString& key, const QString& title) {
    m_key = key;
    m_title = title;
    // Calling SetData again only changes the key and title; the page stays registered once, in its
    // first position.
    if (!PageList().contains(this))
        PageList().append(this);
}

void COptionsPage::AppendGroup(COptionsGroup* group) {
    m_groups.append(group);
}

QList<COptionsPage*> COptionsPage::Pages() {
    return PageList();
}
