#pragma once
// Typed user options, shown on the pages of the settings dialog. A page (key
// and title) holds groups (key and title), a group holds options (key,
// caption, description, default). Values live in the running settings store
// under the section "Options\<page>\<group>" and the option's key, so they
// follow the store: the table `profiles` once connected, the plain store
// before; an option never written reads as its default.
#include "modules_info.h"

#include <QList>
#include <QString>

class COptionsPage;
class COptionsGroup;

class COption {
public:
    COption(COptionsGroup* group, const QString& key);
    virtual ~COption() = default;

    void SetData(COptionsGroup* group, const QString& key, const QString& caption,
                 const QString& description);
    QString Key() const { return m_key; }
    QString Caption() const { return m_caption; }
    QString Description() const { return m_description; }
    COptionsGroup* Group() const { return m_group; }
    QString Section() const;

protected:
    QString ReadText() const;
    bool WriteText(const QString& text) const;
    // Whether a stored value that is no good is met the first time in this
    // run (it is said once, not at every reading).
    bool FirstTold(const QString& stored) const;
    // Says in the error list that the stored text is no number and the
    // default is used, naming the option.
    void TellNotANumber(const QString& stored, const QString& used) const;

private:
    COptionsGroup* m_group;
    QString m_key;
    QString m_caption;
    QString m_description;
};

// An integer option, within its range: the settings dialog refuses a value
// outside it at the field, and a stored value outside it (written by hand or
// by an older program) reads as the nearest allowed value, and one that is
// no number as the default, each with a line in the error list naming the
// option, once per stored value and run.
class CIntOption : public COption {
public:
    CIntOption(COptionsGroup* group, const QString& key, int defaultValue,
               int minimum = kNoLimitMin, int maximum = kNoLimitMax)
        : COption(group, key), m_default(defaultValue), m_min(minimum), m_max(maximum) {}
    // The value in use. Of two options that bound one another (SetNotAbove),
    // a stored pair whose minimum is above its maximum (written by hand or
    // by an older program) would refuse whatever they bound: both read as
    // their defaults, and the error list names the two and their stored
    // values, once per stored pair and run.
    int Get() const;
    // The option's own stored value, range checked as above but not against
    // the option it bounds or is bounded by: what the settings dialog shows
    // and compares, so that it shows the stored pair to be mended.
    int GetAlone() const;
    bool Set(int value) const;
    int Default() const { return m_default; }
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    bool InRange(int value) const { return value >= m_min && value <= m_max; }
    // The refusal of a value outside the range, naming the option.
    QString RangeText() const;
    // Options that bound one another (a minimum and its maximum): this one
    // may not be above `other`; the settings dialog refuses the pair at the
    // field when it is, and Get reads a stored pair so as the defaults.
    void SetNotAbove(CIntOption* other) {
        m_notAbove = other;
        other->m_notBelow = this;
    }
    const CIntOption* NotAbove() const { return m_notAbove; }

    static constexpr int kNoLimitMin = -999999;
    static constexpr int kNoLimitMax = 999999;

private:
    int m_default;
    int m_min;
    int m_max;
    const CIntOption* m_notAbove = nullptr;
    const CIntOption* m_notBelow = nullptr; // the option whose m_notAbove this is
};

class CBoolOption : public COption {
public:
    CBoolOption(COptionsGroup* group, const QString& key, int defaultValue)
        : COption(group, key), m_default(defaultValue != 0) {}
    int Get() const;
    bool Set(int value) const;
    int Default() const { return m_default; }

private:
    bool m_default;
};

class COptionsGroup : public CvMessageQueryProcessor {
public:
    COptionsGroup(COptionsPage* page, const QString& key);
    ~COptionsGroup() override;

    virtual QString GetTitle() = 0;
    QString Key() const { return m_key; }
    COptionsPage* Page() const { return m_page; }
    const QList<COption*>& Options() const { return m_options; }

protected:
    // Registers the group for the options query and answers it once with
    // itself as sender, which lists the options.
    void RegisterGroup();
    void AppendOption(COption* option);

private:
    COptionsPage* m_page;
    QString m_key;
    QList<COption*> m_options;
};

class COptionsPage : public CModulesInfo, public CvMessageQueryProcessor {
public:
    COptionsPage() = default;
    ~COptionsPage() override;

    void SetData(const QString& key, const QString& title);
    QString Key() const { return m_key; }
    QString Title() const { return m_title; }
    const QList<COptionsGroup*>& Groups() const { return m_groups; }

    // Every options page of the run, in registration order.
    static QList<COptionsPage*> Pages();

protected:
    void AppendGroup(COptionsGroup* group); // takes ownership

private:
    QString m_key;
    QString m_title;
    QList<COptionsGroup*> m_groups;
};
