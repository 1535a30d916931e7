/*
 * Reads and writes the configuration document through tag callbacks. CreateTagObject hands each
 * element to the object that reads it: the configuration itself, Periods, a new xLanguage section
 * for each LANGUAGE element, or one of a section's lists. OnOpenTag reads the element's own
 * attributes with defaults. BuildXML writes a fixed form: upper-case element names, fixed
 * attributes first, then whatever the base keeps, then the children in a set order. ResetContent
 * returns to the state before reading, but moves old language sections to m_retired rather than
 * destroying them.
 */
#include "configuration.h"

#include "framework/core/tarvik_app.h"

#include <stdexcept>
#include <utility>

namespace {
QString Attr(const QString& name, const QString& value) {
    // Values go through SafeXMLData inside single quotes, so a quote in a value comes out as
    // &apos; and the text still reads back.
    return u' ' + name + QStringLiteral("='") + SafeXMLData(value) + u'\'';
}
} // namespace

// PERIODS

_XML2Processor* xConfiguration::xPeriods::CreateTagObject(const QString& tag, xml2Attr& attrs,
                                                          _XML2Processor* parent) {
    // PERIODS is handled by this object itself; any other tag goes to the base.
    if (tag == QLatin1String("PERIODS"))
        return this;
    return _XML2Tag::CreateTagObject(tag, attrs, parent);
}

int xConfiguration::xPeriods::OnOpenTag(xml2Attr& attrs) {
    if (!_XML2Tag::OnOpenTag(attrs))
        return 0;
    // A missing BACKUPREMINDER reads as 0.
    BackupReminder =
        XmlToLong(attrs.GetAttr(QStringLiteral("BACKUPREMINDER"), QStringLiteral("0")));
    ProjectStartDate = attrs.GetAttr(QStringLiteral("PROJECTSTARTDATE"));
    return 1;
}

void xConfiguration::xPeriods::BuildXML(CXMLOut& out) {
    out.Add(QStringLiteral("<PERIODS") +
            Attr(QStringLiteral("BackupReminder"), QString::number(BackupReminder)) +
            Attr(QStringLiteral("ProjectStartDate"), ProjectStartDate));
    // Attributes kept from reading follow the fixed ones, as Extra='keep' does in the tests'
    // expected text.
    BuildXMLAttr(out);
    out.Add(QStringLiteral(">"));
    // The base writes the content kept under the element before the closing tag.
    _XML2Tag::BuildXML(out);
    out.Add(QStringLiteral("</PERIODS>"));
}

void xConfiguration::xPeriods::Reset() {
    // Clears what was kept from the last reading and restores the defaults, so a new reading
    // starts from nothing.
    ClearKept();
    BackupReminder = 0;
    ProjectStartDate.clear();
}

// LANGUAGE

_XML2Processor* xConfiguration::xLanguage::CreateTagObject(const QString& tag, xml2Attr& attrs,
                                                           _XML2Processor* parent) {
    // The first entry whose element name equals the tag wins.
    const std::pair<const QString&, _XML2Tag*> lists[] = {
        {DirectionAndConsulting.GetElementName(), &DirectionAndConsulting},
        {Donors.GetElementName(), &Donors},
        {ParticipantProgram.GetElementName(), &ParticipantProgram},
        {Services.GetElementName(), &Services},
        {Speciality.GetElementName(), &Speciality},
        {WhoDirect.GetElementName(), &WhoDirect},
        {MatGroups.GetElementName(), &MatGroups},
        {WorkerType.GetElementName(), &WorkerType},
        {AgeGroup.GetElementName(), &AgeGroup},
        {PrjList.GetElementName(), &PrjList},
        {Towns.GetElementName(), &Towns},
        {ToolTips.GetElementName(), &ToolTips},
    };
    for (const auto& [element, list] : lists)
        if (tag == element)
            return list;
    // The two preset lists are matched by fixed names of their own.
    if (tag == QLatin1String("KDREPORTPRESETS"))
        return &KDReportPresets;
    if (tag == QLatin1String("KDREPORTPRESETS2"))
        return &KDReportPresets2;
    if (tag == QLatin1String("LANGUAGE"))
        return this;
    return xLanguageBase::CreateTagObject(tag, attrs, parent);
}

void xConfiguration::xLanguage::BuildXML(CXMLOut& out) {
    out.Add(QStringLiteral("<LANGUAGE"));
    BuildXMLAttr(out);
    out.Add(QStringLiteral(">"));
    // Lists are written in this fixed order whatever order they were read in, empty ones included.
    // Here the presets come before ToolTips, unlike the order of the table in CreateTagObject.
    DirectionAndConsulting.BuildXML(out);
    Donors.BuildXML(out);
    ParticipantProgram.BuildXML(out);
    Services.BuildXML(out);
    Speciality.BuildXML(out);
    WhoDirect.BuildXML(out);
    MatGroups.BuildXML(out);
    WorkerType.BuildXML(out);
    AgeGroup.BuildXML(out);
    PrjList.BuildXML(out);
    Towns.BuildXML(out);
    KDReportPresets.BuildXML(out);
    KDReportPresets2.BuildXML(out);
    ToolTips.BuildXML(out);
    // Kept unknown content of the section comes after all lists, just before the closing tag.
    xLanguageBase::BuildXML(out);
    out.Add(QStringLiteral("</LANGUAGE>"));
}

// CONFIGURATION

xConfiguration::xConfiguration() = default;
xConfiguration::~xConfiguration() = default;

_XML2Processor* xConfiguration::CreateTagObject(const QString& tag, xml2Attr& attrs,
                                                _XML2Processor* parent) {
    if (tag == QLatin1String("CONFIGURATION"))
        return this;
    // Past the root, a missing parent means the root was something other than CONFIGURATION.
    // Answering null fails the reading, as an html document does in the tests.
    if (!parent)
        return nullptr; // a document of another kind
    if (tag == QLatin1String("PERIODS"))
        return &Periods;
    if (tag == QLatin1String("LANGUAGE")) {
        // Each LANGUAGE element gets a new section in document order, so two elements give two
        // sections with IDs in the order read.
        Languages.push_back(std::make_unique<xLanguage>());
        return Languages.back().get();
    }
    return xCfgBase2::CreateTagObject(tag, attrs, parent);
}

int xConfiguration::OnOpenTag(xml2Attr& attrs) {
    if (!xCfgBase2::OnOpenTag(attrs))
        return 0;
    Version = XmlToLong(attrs.GetAttr(QStringLiteral("VERSION"), QStringLiteral("0")));
    UpdateURL = attrs.GetAttr(QStringLiteral("UPDATEURL"));
    PDIMode = XmlToLong(attrs.GetAttr(QStringLiteral("PDIMODE"), QStringLiteral("0")));
    return 1;
}

void xConfiguration::BuildXML(CXMLOut& out) {
    out.Add(QStringLiteral("<CONFIGURATION") +
            Attr(QStringLiteral("Version"), QString::number(Version)) +
            Attr(QStringLiteral("UpdateURL"), UpdateURL) +
            Attr(QStringLiteral("PDIMode"), QString::number(PDIMode)));
    BuildXMLAttr(out);
    out.Add(QStringLiteral(">"));
    Periods.BuildXML(out);
    // Sections are written in the order they were read.
    for (auto& language : Languages)
        language->BuildXML(out);
    xCfgBase2::BuildXML(out);
    out.Add(QStringLiteral("</CONFIGURATION>"));
}

xConfiguration::xLanguage* xConfiguration::GetCurrentLanguage() {
    auto* language = static_cast<xLanguage*>(xCfgBase2::GetCurrentLanguage());
    return language ? language : &m_emptyLanguage;
}

void xConfiguration::ResetContent() {
    xCfgBase2::ResetContent();
    Version = 0;
    UpdateURL.clear();
    PDIMode = 0;
    Periods.Reset();
    // Old sections move to m_retired instead of being destroyed. A list pointer taken before a new
    // reading still answers from the old content. m_retired grows with each reading and is freed
    // only with the configuration.
    for (auto& language : Languages)
        m_retired.push_back(std::move(language));
    // The moved-from entries are null, so they must be removed before new sections are added.
    Languages.clear();
}

// The program's configuration

int xKDConfiguration::GetLanguageIDs(QList<int>& ids) {
    // ids is cleared first, so anything the caller put in it is dropped.
    ids.clear();
    for (auto& language : Languages)
        ids.append(language->GetLanguageID());
    return int(ids.size());
}

xLanguageBase* xKDConfiguration::GetLanguageAt(int index) {
    // The index must lie in 0 to Languages.size() - 1; an empty document has no valid index.
    if (index < 0 || index >= int(Languages.size()))
        throw std::invalid_argument("xKDConfiguration::GetLanguageAt: no such language section");
    return Languages[size_t(index)].get();
}

xConfiguration* CurrentConfiguration() {
    // The answer is null when no configuration is set or the one set is not an xConfiguration.
    return dynamic_cast<xConfiguration*>(CTarvikApp::GetConfig());
}

QString CurrentToolTip(const QString& identifier) {
    xConfiguration* config = CurrentConfiguration();
    // GetCurrentLanguage never answers null, so only the missing configuration needs a check.
    return config ? config->GetCurrentLanguage()->ToolTips.GetToolTip(identifier) : QString();
}
