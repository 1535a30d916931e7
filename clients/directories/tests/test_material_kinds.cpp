// The material kinds and their type codes: which kind a stored code opens
// on, which code an item gets on saving, which columns a change of kind
// empties, and which types a material group may hold.
#include "clients/directories/core/material_kinds.h"

#include <QSet>
#include <QTest>

// Registering EMaterialKind as a metatype lets QTest columns hold kinds directly, as the
// codeOnSave and columnsToClear rows do.
Q_DECLARE_METATYPE(EMaterialKind)

namespace {
// A kind whose MaterialKind lookup returns null reads as "None", so a code with no kind and
// EMaterialKind::None compare equal to the same string in the rows.
QString Name(EMaterialKind kind) {
    const CMaterialKindDef* def = MaterialKind(kind);
    return def ? QString::fromLatin1(def->name) : QStringLiteral("None");
}
} // namespace

class TestMaterialKinds : public QObject {
    Q_OBJECT
private slots:
    // The code column is qint64 so that -1 and wide values fit in a row; each value is narrowed to
    // long before the call.
    void kindOfCode_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("kind");
        const auto row = [](const char* name, qint64 code, const char* kind) {
            QTest::newRow(name) << code << QString::fromLatin1(kind);
        };
        row("syringe 1 ml", 0x10001, "Syringes");
        row("syringe without a button", 0x10007, "Syringes");
        row("syringe group", 0x10000, "Syringes");
        row("needle other", 0x20fff, "Needles");
        row("chlorhexidine", 0x30003, "Medicines");
        row("naloxone", 0x30010, "Medicines");
        row("injection water", 0x3000b, "Medicines");
        // The code's upper part alone does not choose the kind: 0x30002 is Other while its
        // neighbour 0x30003 is Medicines, so codes of the 0x3xxxx range split between two kinds
        // item by item.
        row("alcohol wipes", 0x30002, "Other");
        row("lubricants", 0x3000e, "Other");
        row("kit (no button)", 0x30011, "Other");
        row("other material", 0x30fff, "Other");
        row("service", 0x40fff, "Services");
        row("community centre service", 0x403ec, "Services");
        row("booklet", 0x50005, "Booklets");
        row("returned needle", 0x60002, "Returned");
        row("consultation", 0x70fff, "Consultations");
        row("male condoms", 0x80001, "Condoms");
        row("female condoms", 0x80002, "Condoms");
        // Group codes differ by kind: the syringe group 0x10000 opens on Syringes, while the
        // condom group 0x80000 and the unlisted condom subtype 0x80003 open on no kind.
        row("condom group", 0x80000, "None");
        row("condom subtype 3", 0x80003, "None");
        row("medicine group", 0x90000, "None");
        row("kind 0", 0x00005, "None");
        row("kind 10", 0xa0001, "None");
        row("high bit beyond the mask", 0x1010001, "None");
        row("negative", -1, "None");
    }
    void kindOfCode() {
        QFETCH(qint64, code);
        QFETCH(QString, kind);
        QCOMPARE(Name(MaterialKindOfCode(long(code))), kind);
    }

    // Every code a kind's buttons write opens on that kind again and belongs
    // to no other kind's buttons; every kind but None has one definition, with
    // a caption for its radio button.
    void choicesOpenOnTheirKind() {
        // codes gathers the button codes of all kinds, so a code written by two kinds' buttons
        // fails; kinds does the same for a kind defined twice.
        QSet<long> codes;
        QSet<int> kinds;
        for (const CMaterialKindDef& def : MaterialKinds()) {
            QVERIFY2(!kinds.contains(int(def.kind)), def.name);
            kinds << int(def.kind);
            // MaterialKind must hand back the address of the very entry that MaterialKinds()
            // lists, not an equal copy.
            QCOMPARE(MaterialKind(def.kind), &def);
            QVERIFY2(def.caption && *def.caption, def.name);
            for (const CMaterialCodeChoice& c : def.choices) {
                QCOMPARE(Name(MaterialKindOfCode(c.code)), QString::fromLatin1(def.name));
                QVERIFY2(!codes.contains(c.code), qPrintable(QString::number(c.code, 16)));
                codes << c.code;
            }
            // A kind without buttons saves its fixedCode, so that code must open on the same kind
            // again.
            if (def.choices.isEmpty())
                QCOMPARE(MaterialKindOfCode(def.fixedCode), def.kind);
        }
        // Every enum value strictly between None and Condoms, and Condoms itself, must have a
        // definition.
        for (int k = int(EMaterialKind::None) + 1; k <= int(EMaterialKind::Condoms); ++k)
            QVERIFY2(kinds.contains(k), qPrintable(QString::number(k)));
        QVERIFY(!MaterialKind(EMaterialKind::None));
    }

    // In these rows -1 means no stored code, no button chosen, or no code on saving. Stored
    // 0x10007 under Syringes stays because it opens on Syringes; stored 0x10001 under Needles
    // gives -1 because a syringe code does not fit the needle kind.
    void codeOnSave_data() {
        QTest::addColumn<EMaterialKind>("kind");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("chosen");
        QTest::addColumn<qint64>("code");
        QTest::newRow("syringe chosen")
            << EMaterialKind::Syringes << -1LL << 0x10002LL << 0x10002LL;
        QTest::newRow("syringe code without a button stays")
            << EMaterialKind::Syringes << 0x10007LL << -1LL << 0x10007LL;
        QTest::newRow("needle kind, nothing chosen")
            << EMaterialKind::Needles << 0x10001LL << -1LL << -1LL;
        QTest::newRow("other: medicine code does not fit")
            << EMaterialKind::Other << 0x30003LL << -1LL << -1LL;
        QTest::newRow("kit stays other") << EMaterialKind::Other << 0x30011LL << -1LL << 0x30011LL;
        // A kind with a fixed code replaces a stored code of another kind (consultation 0x70fff
        // becomes 0x40fff), but keeps a stored code of its own kind such as 0x403ec.
        QTest::newRow("into services") << EMaterialKind::Services << 0x70fffLL << -1LL << 0x40fffLL;
        QTest::newRow("service code kept")
            << EMaterialKind::Services << 0x403ecLL << -1LL << 0x403ecLL;
        QTest::newRow("into booklets") << EMaterialKind::Booklets << -1LL << -1LL << 0x50005LL;
        QTest::newRow("into consultations")
            << EMaterialKind::Consultations << 0x40fffLL << -1LL << 0x70fffLL;
        QTest::newRow("none") << EMaterialKind::None << 0x10001LL << -1LL << -1LL;
    }
    void codeOnSave() {
        QFETCH(EMaterialKind, kind);
        QFETCH(qint64, stored);
        QFETCH(qint64, chosen);
        QFETCH(qint64, code);
        QCOMPARE(qint64(MaterialCodeOnSave(kind, long(stored), long(chosen))), code);
    }

    // Columns compare as the returned names joined by blanks, so their order counts as well as the
    // set.
    void columnsToClear_data() {
        QTest::addColumn<EMaterialKind>("stored");
        QTest::addColumn<EMaterialKind>("chosen");
        QTest::addColumn<QString>("columns");
        QTest::newRow("booklet stays") << EMaterialKind::Booklets << EMaterialKind::Booklets << "";
        QTest::newRow("booklet to syringe")
            << EMaterialKind::Booklets << EMaterialKind::Syringes << "nAuditory nPubType nCircul";
        QTest::newRow("consultation stays")
            << EMaterialKind::Consultations << EMaterialKind::Consultations << "";
        QTest::newRow("consultation to service")
            << EMaterialKind::Consultations << EMaterialKind::Services << "nSpecFlags nConfigGroup";
        QTest::newRow("syringe to service")
            << EMaterialKind::Syringes << EMaterialKind::Services << "nConfigGroup";
        // Coming from no kind still empties the booklet columns, while a kind kept, or medicine to
        // other, empties nothing.
        QTest::newRow("no kind to booklet")
            << EMaterialKind::None << EMaterialKind::Booklets << "nAuditory nPubType nCircul";
        QTest::newRow("medicine to other")
            << EMaterialKind::Medicines << EMaterialKind::Other << "";
        // Booklet to consultation empties both the three booklet columns and the two that
        // consultation to service empties, in that order.
        QTest::newRow("booklet to consultation")
            << EMaterialKind::Booklets << EMaterialKind::Consultations
            << "nAuditory nPubType nCircul nSpecFlags nConfigGroup";
    }
    void columnsToClear() {
        QFETCH(EMaterialKind, stored);
        QFETCH(EMaterialKind, chosen);
        QFETCH(QString, columns);
        QCOMPARE(MaterialColumnsToClear(stored, chosen).join(u' '), columns);
    }

    // Items of syringes, other, medicines, booklets and condoms may be group members; group codes,
    // the 0xfff0000 mask, services and consultations may not.
    void groupMembers_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<bool>("member");
        QTest::newRow("syringe") << 0x10001LL << true;
        QTest::newRow("kit") << 0x30011LL << true;
        QTest::newRow("naloxone") << 0x30010LL << true;
        QTest::newRow("booklet") << 0x50005LL << true;
        QTest::newRow("female condoms") << 0x80002LL << true;
        QTest::newRow("syringe group") << 0x10000LL << false;
        QTest::newRow("medicine group") << 0x90000LL << false;
        QTest::newRow("mask") << 0xfff0000LL << false;
        QTest::newRow("service") << 0x40fffLL << false;
        QTest::newRow("community centre service") << 0x403ecLL << false;
        QTest::newRow("consultation") << 0x70fffLL << false;
    }
    void groupMembers() {
        QFETCH(qint64, code);
        QFETCH(bool, member);
        QCOMPARE(IsMaterialGroupMember(long(code)), member);
    }
};

QTEST_GUILESS_MAIN(TestMaterialKinds)
#include "test_material_kinds.moc"
