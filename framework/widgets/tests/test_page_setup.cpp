// The sheets of «Настройки печати» as the settings keep them: paper,
// orientation and margins come back as they were set; a setting that says
// no sheets (edited by hand, cut short) gives the default sheets rather than
// a page with no room.
#include "framework/core/app/profile_manager.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/page_setup.h"

#include <QTest>

namespace {
// Reduces a layout to one string in millimetres, so two layouts compare equal exactly when their
// size, orientation and four margins agree; an A5 landscape page with 10 mm margins reads "148x210
// landscape 10 10 10 10".
QString Describe(const QPageLayout& layout) {
    // The size comes from the page size alone, so it stays portrait-shaped; orientation is
    // reported as its own word.
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    return QStringLiteral("%1x%2 %3 %4 %5 %6 %7")
        .arg(mm.width())
        .arg(mm.height())
        .arg(layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                            : QStringLiteral("portrait"))
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom());
}
} // namespace

class TestPageSetup : public QObject {
    Q_OBJECT
private slots:
    // Installs a profile manager before any test runs, so Store and Layout have settings to write
    // to and read from.
    void initTestCase() { CTarvikApp::SetProfileManager(new CxProfileManager); }

    void keptAsSet_data() {
        QTest::addColumn<QPageLayout>("layout");
        QTest::addColumn<QString>("paper");
        QTest::newRow("default") << CxPageSetup::Default() << QStringLiteral("A4");
        QTest::newRow("letter, landscape")
            << QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                           QMarginsF(15, 20, 25, 30), QPageLayout::Millimeter)
            << QStringLiteral("Letter");
        QTest::newRow("A5, fractions of a millimetre")
            << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait,
                           QMarginsF(3.53, 3.53, 12.5, 0), QPageLayout::Millimeter)
            << QStringLiteral("A5");
        // A paper that is not a named size shows in the texts as width x height in millimetres.
        QTest::newRow("a size of its own")
            << QPageLayout(QPageSize(QSizeF(200, 300), QPageSize::Millimeter),
                           QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                           QPageLayout::Millimeter)
            << QStringLiteral("200x300");
    }
    void keptAsSet() {
        QFETCH(QPageLayout, layout);
        QFETCH(QString, paper);
        // Checks the paper text first, then that Store succeeds, then that Layout reads back the
        // same sheets Store wrote.
        QCOMPARE(CxPageSetup::ToTexts(layout).paper, paper);
        QVERIFY(CxPageSetup::Store(layout));
        QCOMPARE(Describe(CxPageSetup::Layout()), Describe(layout));
    }

    void unreadableGivesTheDefault_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<QString>("margins");
        QTest::addColumn<QString>("expected");
        // Rows that fall back expect whatever Default describes, so they stay right if the default
        // changes.
        const QString a4 = Describe(CxPageSetup::Default());
        QTest::newRow("no paper") << QString() << QString() << QString() << a4;
        QTest::newRow("unknown paper") << QStringLiteral("B99") << QStringLiteral("landscape")
                                       << QStringLiteral("5 5 5 5") << a4;
        QTest::newRow("no size") << QStringLiteral("0x0") << QString() << QString() << a4;
        // Fewer than four margin numbers: paper and orientation are kept, and the margins fall
        // back to 10 each.
        QTest::newRow("margins cut short")
            << QStringLiteral("A5") << QStringLiteral("landscape") << QStringLiteral("5 5")
            << QStringLiteral("148x210 landscape 10 10 10 10");
        // 80 + 80 mm of side margins is wider than A5's 148 mm, so the margins fall back to 10
        // each.
        QTest::newRow("margins leave no room")
            << QStringLiteral("A5") << QStringLiteral("portrait") << QStringLiteral("80 10 80 10")
            << QStringLiteral("148x210 portrait 10 10 10 10");
        // An unknown orientation word reads as portrait, while the paper and margins are kept.
        QTest::newRow("a word for an orientation")
            << QStringLiteral("A4") << QStringLiteral("сбоку") << QStringLiteral("1 2 3 4")
            << QStringLiteral("210x297 portrait 1 2 3 4");
    }
    void unreadableGivesTheDefault() {
        QFETCH(QString, paper);
        QFETCH(QString, orientation);
        QFETCH(QString, margins);
        QFETCH(QString, expected);
        // The three texts go to FromTexts in the order paper, orientation, margins.
        QCOMPARE(Describe(CxPageSetup::FromTexts({paper, orientation, margins})), expected);
    }
};

QTEST_MAIN(TestPageSetup)
#include "test_page_setup.moc"
