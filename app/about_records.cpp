// The about box's module records and pages.
#include "framework/core/app/about_pages.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "version.h"

namespace {
// One translator object serves every record below; each call passes a source text and a context
// key, and here the keys are class and method names, so each place keeps its own translation.
constexpr CxTr Tr;

// One of three module records in this file; each answers with a display line from GetAboutString
// and a fixed key from GetModuleKey, and the three keys differ.
class CAboutModule_kelda2 : public CModulesInfo {
public:
    // The translated label, a space, then the build's version constant from version.h, so the
    // version changes with each build while the translation key stays the same.
    QString GetAboutString() override {
        return Tr(QStringLiteral("Основной модуль"),
                  QStringLiteral("CAboutModule_kelda2::GetAboutString")) +
               u' ' + QLatin1String(kKeldaVersion);
    }
    QString GetModuleKey() override { return QStringLiteral("kelda2"); }
};

class CAboutModule_Brennock : public CModulesInfo {
public:
    QString GetAboutString() override {
        // The file the program loads on this system, named as it stands
        // beside the program.
        return Tr(QStringLiteral("Библиотека"),
                  QStringLiteral("CAboutModule_Brennock::GetAboutString")) +
               QStringLiteral(" libBrennock.so");
    }
    QString GetModuleKey() override { return QStringLiteral("Brennock"); }
};

class CAboutModule_tessary : public CModulesInfo {
public:
    QString GetAboutString() override {
        // Unlike the main module's line, the version here is a fixed literal, not taken from
        // version.h.
        return Tr(QStringLiteral("Подключение с базе MySQL"),
                  QStringLiteral("CAboutModule_tessary::GetAboutString")) +
               QStringLiteral(" 1.0.0.2592");
    }
    QString GetModuleKey() override { return QStringLiteral("tessary"); }
};

// The people who built the system, grouped by task.
class CAboutDevelopers : public CAboutSelfReg {
public:
    QString GetTitle() override {
        return Tr(QStringLiteral("Разработчики"), QStringLiteral("CAboutDevelopers::GetTitle"));
    }
    // Builds a two-column table, one row per entry of rows, with the task in bold in the first
    // cell.
    QString GetHTML() override {
        const QString ctx = QStringLiteral("CAboutDevelopers::GetHTML");
        // The source texts are UTF-8 byte strings; each goes through fromUtf8 before translation,
        // because a Latin-1 conversion would garble the Cyrillic.
        const QList<std::pair<const char*, const char*>> rows{
            {"Постановка задачи", "Сотрудники проектов снижения вреда"},
            {"Программирование", "Команда разработчиков Kelda2"},
            {"Тестирование", "Координаторы проектов"},
        };
        QString html = QStringLiteral("<table>");
        // Each cell is translated under the single context ctx and then HTML-escaped, so a
        // translation that contains < or & shows as text instead of breaking the table.
        for (const auto& [name, role] : rows)
            html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                        .arg(Tr(QString::fromUtf8(name), ctx).toHtmlEscaped(),
                             Tr(QString::fromUtf8(role), ctx).toHtmlEscaped());
        return html + QStringLiteral("</table>");
    }
};

// Where users get help.
class CAboutSupport : public CAboutSelfReg {
public:
    QString GetTitle() override {
        return Tr(QStringLiteral("Техническая поддержка"),
                  QStringLiteral("CAboutSupport::GetTitle"));
    }
    // The translator gets the sentences as the user reads them; the links
    // are put around the addresses here.
    QString GetHTML() override {
        const QString mail = QStringLiteral("support@kelda2.example");
        const QString site = QStringLiteral("https://kelda2.example");
        const QString link = QStringLiteral("<a href='%1'>%2</a>");
        // Escaping comes before replace: the anchor markup put in for {mail} and {site} must not
        // be escaped itself, or its tags would show as text. If a translation drops a placeholder,
        // replace finds nothing and that paragraph has no link.
        return QStringLiteral("<p>") +
               Tr(QStringLiteral("По вопросам технической поддержки, адаптации программы и "
                                 "обучения работе с ней обращайтесь к координатору вашего "
                                 "проекта или пишите по адресу {mail}."),
                  QStringLiteral("msgAboutSupport"))
                   .toHtmlEscaped()
                   .replace(QLatin1String("{mail}"),
                            link.arg(QStringLiteral("mailto:") + mail, mail)) +
               QStringLiteral("</p><p>") +
               Tr(QStringLiteral("Сайт программы: {site}"), QStringLiteral("msgAboutSite"))
                   .toHtmlEscaped()
                   .replace(QLatin1String("{site}"), link.arg(site, site)) +
               QStringLiteral("</p>");
    }
};

// Made once and never freed, like every self-registering object.
struct Records {
    // g_records is built during static initialisation, before main runs; each object is created
    // only for what its constructor does, and the pointers new returns are not kept here.
    Records() {
        new CAboutModule_kelda2;
        new CAboutModule_Brennock;
        new CAboutModule_tessary;
        new CAboutDevelopers;
        new CAboutSupport;
    }
} g_records;
} // namespace
