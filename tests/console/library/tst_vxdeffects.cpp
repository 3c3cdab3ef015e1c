// Effect settings of the first editor's voices: the block conversion by type, the renumbering
// after it, the controller assignments that follow the effects, and the effect tables.

#include "vxdfixture.h"
#include "vxdtables.h"

#include <QTest>

using namespace VxdFixture;
using VxdTables::Effect;

namespace {

// An effect block of the first editor: type, then each value as two 7-bit bytes.
QByteArray sourceBlock(int type, const QList<int>& params)
{
    // The type is split into 8-bit halves, the values into 7-bit ones: type 320 is 1, 64 and value
    // 1000 is 7, 104. Ten values make a block of 22 bytes and sixteen make 34.
    QByteArray block;
    block.append(char(type >> 8)).append(char(type & 0xFF));
    for (int p : params)
        block.append(char((p >> 7) & 0x7F)).append(char(p & 0x7F));
    return block;
}

// Reads all 16 values of a converted block, so a test also sees the positions that should hold a
// default or zero.
QList<int> targetParams(const QByteArray& data, int block)
{
    QList<int> params;
    for (int k = 0; k < 16; ++k)
        params << VxdFixture::param(data, block, k);
    return params;
}

// Successive numbers make each value tell where it came from. With counting(1, 10), a 6 at target
// position 10 means that the sixth source value went there.
QList<int> counting(int from, int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list << from + i;
    return list;
}

} // namespace

// The slots go from the inside out. effectBlock calls ConvertEffect alone, the next three convert
// a whole file and look at the records, and the last two check the tables those results rest on. A
// type can therefore come out differently in effectBlock and in a full conversion, because the
// renumbering follows only in the latter.
class TestVXDEffects : public QObject
{
    Q_OBJECT
private slots:
    void effectBlock_data();
    void effectBlock();
    void effectBlocksSitWhereEachKindHasThem_data();
    void effectBlocksSitWhereEachKindHasThem();
    void renumberedAfterTheConversion_data();
    void renumberedAfterTheConversion();
    void controllerAssignments_data();
    void controllerAssignments();
    void effectTablesAgree();
    void lookupTablesHoldTheirRows();
};

// ---- one block ----

void TestVXDEffects::effectBlock_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("params");
    QTest::addColumn<int>("newType");
    QTest::addColumn<QList<int>>("newParams");

    const int reverb = int(Effect::Reverb), chorus = int(Effect::Chorus);
    const int insA = int(Effect::InsertionA), insB = int(Effect::InsertionB);
    const QList<int> ten = counting(1, 10);
    const QList<int> sixteen = counting(1, 16);

    // The first nine values stay in place, the tenth moves to position 10, and the row's own
    // defaults 4, 64, 7, 64 follow it. Row 2 below differs only in having 8 where this row has 7.
    QTest::newRow("reverb 320, row 1")
        << reverb << 320 << ten << 320 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 4, 64, 7, 64, 0};
    QTest::newRow("reverb 322, row 2")
        << reverb << 322 << ten << 322 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 4, 64, 8, 64, 0};
    QTest::newRow("reverb 256, row 0")
        << reverb << 256 << ten << 256 << QList<int>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 6, 7, 8, 9, 10, 0};
    // A type can be valid without being listed for the effect. It then keeps its number and takes
    // row 0, unlike an unknown type, which is cleared to 0 together with its values.
    QTest::newRow("reverb 0 is known, not listed: row 0")
        << reverb << 0 << ten << 0 << QList<int>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 6, 7, 8, 9, 10, 0};
    QTest::newRow("14-bit parameters")
        << reverb << 320 << QList<int>{16383, 1000, 128, 127, 0, 0, 0, 0, 0, 0} << 320
        << QList<int>{16383, 1000, 128, 127, 0, 0, 0, 0, 0, 0, 0, 4, 64, 7, 64, 0};
    QTest::newRow("unknown reverb: cleared, row 0 with zeros")
        << reverb << 999 << ten << 0 << QList<int>(16, 0);
    // Clearing affects the source values, not the defaults of row 0, so 46, 64 and 10 still
    // appear.
    QTest::newRow("unknown chorus: cleared, row 0 defaults")
        << chorus << 700 << ten << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 46, 64, 10, 0, 0, 0};
    // The first four values are looked up in delay table A: 0, 1, 2, 10 become 1, 2, 5, 70. The
    // last four move to positions 12 to 15.
    QTest::newRow("chorus 528: row 6 with delay table A, out as 536")
        << chorus << 528 << QList<int>{0, 1, 2, 10, 11, 12, 13, 14, 15, 16} << 536
        << QList<int>{1, 2, 5, 70, 11, 12, 0, 0, 0, 0, 0, 0, 13, 14, 15, 16};
    // Only the first value is a delay here, 20 becoming 240 through table B. The sixth value goes
    // to position 10 and the four behind it close up to positions 5 to 8.
    QTest::newRow("chorus 576: row 7 with delay table B")
        << chorus << 576 << QList<int>{20, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 576
        << QList<int>{240, 1, 2, 3, 4, 6, 7, 8, 9, 0, 5, 0, 0, 0, 0, 0};
    // The first and third values are delays from table A, 127 giving 7400 and 3 giving 10. 1700
    // and 1780 come from the row itself, and the last source value, 16, is dropped.
    QTest::newRow("chorus 14: two delays and fixed values")
        << chorus << 544 << QList<int>{127, 9, 3, 10, 11, 12, 13, 14, 15, 16} << 544
        << QList<int>{7400, 9, 10, 10, 11, 1700, 1780, 0, 0, 0, 0, 0, 12, 13, 14, 15};
    // The tables have 128 entries while a value can reach 16383, so 200 has to pass through
    // unchanged instead of being used as an index.
    QTest::newRow("chorus delay outside the table keeps the value")
        << chorus << 528 << QList<int>{200, 1, 2, 3, 0, 0, 0, 0, 0, 0} << 536
        << QList<int>{200, 2, 5, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("chorus 1328: row 5 drops seven")
        << chorus << 1328 << ten << 1328 << QList<int>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 28, 64, 46, 64, 0, 0};
    // ConvertEffect raises 2560 to 2568. In a full conversion the renumbering comes after it, and
    // there even a source type of 2568 ends as 2560.
    QTest::newRow("insertion A 2560: row 7, as 2568")
        << insA << 2560 << ten << 2568 << QList<int>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("insertion A 3856: row 6, as 3864")
        << insA << 3856 << ten << 3864 << QList<int>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Values change places as well as being dropped: the first goes to position 5, the seventh to
    // 4 and the eighth to 14, while the ninth and tenth are lost.
    QTest::newRow("insertion A 3840: row 13 reorders")
        << insA << 3840 << ten << 3840 << QList<int>{2, 3, 4, 5, 7, 1, 6, 0, 0, 0, 0, 0, 0, 0, 8, 0};
    QTest::newRow("insertion B 592: row 0")
        << insB << 592 << sixteen << 592 << QList<int>{1, 3, 4, 5, 6, 0, 0, 0, 0, 10, 0, 0, 13, 14, 15, 16};
    // For insertion B a valid type that is not listed keeps its values where they are. The reverb
    // would use row 0 in the same case.
    QTest::newRow("insertion B known, not listed: values kept")
        << insB << 3648 << sixteen << 3648 << sixteen;
    QTest::newRow("unknown insertion B: 16 zeros") << insB << 4000 << sixteen << 0 << QList<int>(16, 0);
    QList<int> renumbered = sixteen;
    // The value is 257, whose 7-bit halves are 2 and 1. Only the low half is replaced, so the
    // result is 2 * 128 + 8 = 264.
    renumbered[0] = 2 * 128 + 1;
    QList<int> renumberedOut = sixteen;
    renumberedOut[0] = 2 * 128 + 8;
    QTest::newRow("insertion B 3664: first low byte 1 becomes 8")
        << insB << 3664 << renumbered << 3664 << renumberedOut;
    renumbered[0] = 0;
    renumberedOut[0] = 11;
    QTest::newRow("insertion B 3664: first low byte 0 becomes 11")
        << insB << 3664 << renumbered << 3664 << renumberedOut;
    renumbered[0] = 3;
    renumberedOut[0] = 3;
    QTest::newRow("insertion B 3664: first low byte 3 stays")
        << insB << 3664 << renumbered << 3664 << renumberedOut;
}

void TestVXDEffects::effectBlock()
{
    QFETCH(int, effect);
    QFETCH(int, type);
    QFETCH(QList<int>, params);
    QFETCH(int, newType);
    QFETCH(QList<int>, newParams);

    QByteArray source = sourceBlock(type, params);
    // A target block is 34 bytes, two for the type and 32 for sixteen values. The four bytes
    // behind it keep the fill, so the last check of this test notices a write past the end.
    QByteArray target(34 + 4, char(0xA5));
    CVXDToVXAConverter::ConvertEffect(Effect(effect), bytes(source), bytes(target));
    QCOMPARE(VxdFixture::type(target, 0), newType);
    QCOMPARE(targetParams(target, 0), newParams);
    // Values are stored as 7-bit halves, so no byte behind the type may have its top bit set, not
    // even for delays such as 7400.
    for (int i = 2; i < 34; ++i)
        QVERIFY(at(target, i) < 128);
    QCOMPARE(target.mid(34), QByteArray(4, char(0xA5)));
}

// ---- blocks in the records ----

void TestVXDEffects::effectBlocksSitWhereEachKindHasThem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addRow("normal") << int(Normal);
    QTest::addRow("drum") << int(Drum);
    QTest::addRow("board") << int(Board);
}

void TestVXDEffects::effectBlocksSitWhereEachKindHasThem()
{
    QFETCH(int, kind);
    // The effect number indexes the offsets in a Place, in the order reverb, chorus, insertion A,
    // insertion B.
    const Place& place = kPlaces[kind];
    // a listed type of each effect whose row carries source parameter 0 to target parameter 0
    const int types[] = {320, 1280, 1280, 592};
    QByteArray vxd = vxdFile();
    const int record = fileRecord(Kind(kind), 5);
    for (int e = 0; e < 4; ++e) {
        // Each effect starts at its own hundred, so a block read from another effect's place would
        // show the wrong value. Insertion B gets sixteen values, the others ten.
        const QByteArray block = sourceBlock(types[e], counting(100 * (e + 1), e == 3 ? 16 : 10));
        // The replaced stretch is as long as the block, so the file keeps its size and the bytes
        // behind stay where they were.
        vxd.replace(record + place.effectSource[e], int(block.size()), block);
    }
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());
    for (int e = 0; e < 4; ++e) {
        const int block = imageRecord(Kind(kind), 5) + place.effectTarget[e];
        QCOMPARE(VxdFixture::type(out, block), types[e]);
        QCOMPARE(VxdFixture::param(out, block, 0), 100 * (e + 1));
    }
    // insertion B reads all 16 of its parameters
    QCOMPARE(VxdFixture::param(out, imageRecord(Kind(kind), 5) + place.effectTarget[3], 15), 415);
}

void TestVXDEffects::renumberedAfterTheConversion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("params");
    QTest::addColumn<int>("newType");
    QTest::addColumn<QList<int>>("newParams");

    // The leading 3 is a delay index that gives 10 in both tables. The rest are distinct, so the
    // moves after the conversion can be followed value by value.
    const QList<int> chorusSource{3, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    const QList<int> sixteen = counting(1, 16);
    for (int kind : {int(Normal), int(Drum), int(Board)}) {
        const char* name = kind == Normal ? "normal" : kind == Drum ? "drum" : "board";
        // ConvertEffect first gives 10, 11, 12, 13, 14, 16, 17, 18, 19, 0, 15. The renumbering
        // then spreads the 10 over the first four positions, puts 12 and 13 behind them and moves
        // 16 to 19 to the end, so 11, 14 and 15 are lost.
        QTest::addRow("%s: chorus 576 comes out 528, moved", name)
            << kind << int(Effect::Chorus) << 576 << chorusSource << 528
            << QList<int>{10, 10, 10, 10, 12, 13, 0, 0, 0, 0, 0, 0, 16, 17, 18, 19};
        QTest::addRow("%s: chorus 584 comes out 544, moved", name)
            << kind << int(Effect::Chorus) << 584 << chorusSource << 544
            << QList<int>{10, 12, 10, 12, 13, 129, 129, 0, 0, 0, 0, 0, 16, 17, 18, 19};
        QTest::addRow("%s: insertion A 2568 comes out 2560 with row 7", name)
            << kind << int(Effect::InsertionA) << 2568 << counting(1, 10) << 2560
            << QList<int>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::addRow("%s: insertion A 3864 comes out 3856", name)
            << kind << int(Effect::InsertionA) << 3864 << counting(1, 10) << 3856
            << QList<int>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Board voices keep the numbers of their insertion B.
        QTest::addRow("%s: insertion B 3864", name)
            << kind << int(Effect::InsertionB) << 3864 << sixteen << (kind == Board ? 3864 : 3856)
            << sixteen;
        // As with 3864 above, the number is lowered for normal and drum voices only, and the
        // sixteen values stay the same for the three kinds.
        QTest::addRow("%s: insertion B 2568", name)
            << kind << int(Effect::InsertionB) << 2568 << sixteen << (kind == Board ? 2568 : 2560)
            << sixteen;
    }
}

void TestVXDEffects::renumberedAfterTheConversion()
{
    QFETCH(int, kind);
    QFETCH(int, effect);
    QFETCH(int, type);
    QFETCH(QList<int>, params);
    QFETCH(int, newType);
    QFETCH(QList<int>, newParams);

    QByteArray vxd = vxdFile();
    const QByteArray source = sourceBlock(type, params);
    // The numeric value of the effect picks its offset in the record, both here and in the image
    // below.
    vxd.replace(fileRecord(Kind(kind), 12) + kPlaces[kind].effectSource[effect], int(source.size()), source);
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());
    const int block = imageRecord(Kind(kind), 12) + kPlaces[kind].effectTarget[effect];
    QCOMPARE(VxdFixture::type(out, block), newType);
    QCOMPARE(targetParams(out, block), newParams);
}

// ---- controller assignments ----

void TestVXDEffects::controllerAssignments_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("insertionA"); // type
    QTest::addColumn<int>("insertionB");
    QTest::addColumn<int>("newSource");
    QTest::addColumn<int>("newDestination");

    const int n = Normal, d = Drum, b = Board;
    // The source is looked up in a table, where 4 gives 12 and 6 gives 4. Board voices follow it
    // for these two but keep 12, which becomes 0 in a normal voice.
    QTest::newRow("normal source 4 -> 12") << n << 4 << 0 << 0 << 0 << 12 << 0;
    QTest::newRow("normal source 6 -> 4") << n << 6 << 0 << 0 << 0 << 4 << 0;
    QTest::newRow("normal source 12 -> 0") << n << 12 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("normal source 9 stays") << n << 9 << 0 << 0 << 0 << 9 << 0;
    QTest::newRow("drum source 4 -> 12") << d << 4 << 0 << 0 << 0 << 12 << 0;
    QTest::newRow("board source 4 -> 12") << b << 4 << 0 << 0 << 0 << 12 << 0;
    QTest::newRow("board source 6 -> 4") << b << 6 << 0 << 0 << 0 << 4 << 0;
    QTest::newRow("board source 12 stays") << b << 12 << 0 << 0 << 0 << 12 << 0;

    // Both insertion types are listed ones here, so the row shows that a destination this low is
    // left alone by their rows.
    QTest::newRow("destination 3 stays") << n << 0 << 3 << 1280 << 592 << 0 << 3;
    QTest::newRow("insertion A row 0 keeps 5") << n << 0 << 5 << 1280 << 0 << 0 << 5;
    // The destination follows the parameter it controls: where a row moves the parameter the
    // number moves too, and where a row drops it the destination becomes 0.
    QTest::newRow("insertion A row 0 moves 8 to 9") << n << 0 << 8 << 1280 << 0 << 0 << 9;
    QTest::newRow("insertion A row 2 moves 7 to 17") << n << 0 << 7 << 2048 << 0 << 0 << 17;
    QTest::newRow("insertion A row 6 drops 13") << n << 0 << 13 << 3856 << 0 << 0 << 0;
    // Type 777 is not valid, so the result is that of row 0, the same 9 as for type 1280.
    QTest::newRow("insertion A of unknown type: row 0") << n << 0 << 8 << 777 << 0 << 0 << 9;
    QTest::newRow("14 -> 20 through insertion B row 0") << n << 0 << 14 << 0 << 592 << 0 << 20;
    // Two steps work in sequence. The destination table first turns 15 into 21, then the insertion
    // B row is applied. Row 0 drops the second parameter, as the block test for 592 shows, so the
    // assignment ends at 0, while 14 becomes 20 and stays with the first.
    QTest::newRow("15 -> 21 dropped by insertion B row 0") << n << 0 << 15 << 0 << 592 << 0 << 0;
    QTest::newRow("15 -> 21 kept by insertion B row 2") << n << 0 << 15 << 0 << 608 << 0 << 21;
    QTest::newRow("16 -> 22 moved by insertion B row 9") << n << 0 << 16 << 0 << 3360 << 0 << 21;
    // With a type that is not listed the insertion B values stay in place, so the 21 from the
    // destination table stands.
    QTest::newRow("insertion B not listed leaves 21") << n << 0 << 15 << 0 << 3648 << 0 << 21;
    QTest::newRow("32 -> 38 past insertion B") << n << 0 << 32 << 0 << 592 << 0 << 38;
    // The table leaves out 39 between 32 -> 38 and 33 -> 40. That number is the result for 62.
    QTest::newRow("33 -> 40") << n << 0 << 33 << 0 << 0 << 0 << 40;
    QTest::newRow("61 -> 68") << n << 0 << 61 << 0 << 0 << 0 << 68;
    QTest::newRow("62 -> 39") << n << 0 << 62 << 0 << 0 << 0 << 39;
    QTest::newRow("63 -> 0") << n << 0 << 63 << 0 << 0 << 0 << 0;
    QTest::newRow("drum 16 -> 22 moved by insertion B row 9") << d << 0 << 16 << 0 << 3360 << 0 << 21;
    QTest::newRow("board 8 through insertion A") << b << 0 << 8 << 1280 << 0 << 0 << 9;
    QTest::newRow("board 15 through insertion B") << b << 0 << 15 << 0 << 592 << 0 << 0;
}

void TestVXDEffects::controllerAssignments()
{
    QFETCH(int, kind);
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(int, insertionA);
    QFETCH(int, insertionB);
    QFETCH(int, newSource);
    QFETCH(int, newDestination);

    // the assignments follow insertion B in every kind of record
    const Kind k = Kind(kind);
    const int count = k == Board ? 2 : 6;
    // An insertion B block takes 34 bytes, two for the type and 32 for its values, so the
    // assignments begin right behind it.
    const int sourceAssignments = kPlaces[kind].effectSource[3] + 34;
    QByteArray vxd = vxdFile();
    const int record = fileRecord(k, 10);
    const QByteArray a = sourceBlock(insertionA, QList<int>(10, 0));
    const QByteArray b = sourceBlock(insertionB, QList<int>(16, 0));
    vxd.replace(record + kPlaces[kind].effectSource[2], int(a.size()), a);
    vxd.replace(record + kPlaces[kind].effectSource[3], int(b.size()), b);
    // Only the first and third of the five bytes are due to change. The 1, 3 and 4 between and
    // behind them would show an assignment read or written at the wrong offset.
    for (int c = 0; c < count; ++c)
        poke(vxd, record + sourceAssignments + 5 * c, {uint8_t(source), 1, uint8_t(destination), 3, 4});
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());
    for (int c = 0; c < count; ++c) {
        const int assignment = imageRecord(k, 10) + kPlaces[kind].controllers + 5 * c;
        QCOMPARE(at(out, assignment), newSource);
        QCOMPARE(at(out, assignment + 1), 1);
        QCOMPARE(at(out, assignment + 2), newDestination);
        QCOMPARE(at(out, assignment + 3), 3);
        QCOMPARE(at(out, assignment + 4), 4);
    }
}

// ---- tables ----

void TestVXDEffects::effectTablesAgree()
{
    using namespace VxdTables;
    // The counts are in effect order: reverb, chorus, insertion A, insertion B. A row or type
    // added to a table has to be entered here too.
    const int rowCounts[] = {4, 15, 15, 15};
    const int typeCounts[] = {12, 26, 28, 15};
    for (int e = 0; e < kEffectCount; ++e) {
        const EffectKind& kind = effectKind(Effect(e));
        QCOMPARE(int(kind.rows.size()), rowCounts[e]);
        QCOMPARE(int(kind.types.size()), typeCounts[e]);
        QCOMPARE(kind.sourceParams, e == 3 ? 16 : 10);
        for (const TypeRow& t : kind.types) {
            QVERIFY2(isValidEffectType(t.type), qPrintable(QString::number(t.type)));
            QVERIFY(t.row < kind.rows.size());
        }
        for (std::size_t r = 0; r < kind.rows.size(); ++r) {
            const EffectRow& row = kind.rows[r];
            // Collects the target positions the row fills from the source. Two source values sent
            // to one position would leave only one of them in the block, so a repeated position
            // fails.
            QSet<int> filled;
            for (int j = 0; j < kind.sourceParams; ++j) {
                QVERIFY(row.map[j] < kTargetParams || row.map[j] == kDropped);
                if (row.map[j] != kDropped) {
                    QVERIFY2(!filled.contains(row.map[j]), "two source parameters fill one position");
                    filled.insert(row.map[j]);
                }
            }
            for (int k = 0; k < kTargetParams; ++k) {
                // These three defaults are marks, not values: they say that a position is filled
                // from the source, directly or through a delay table. A marked position that no
                // source value reaches would have nothing to put there.
                const bool marked = row.defaults[k] == kFilled || row.defaults[k] == kDelayA
                                    || row.defaults[k] == kDelayB;
                QVERIFY2(!marked || filled.contains(k),
                         qPrintable(QString("kind %1 row %2 position %3").arg(e).arg(r).arg(k)));
            }
        }
    }
    QVERIFY(isValidEffectType(0));
    QVERIFY(isValidEffectType(3960));
    // Type numbers have gaps: 3664 is converted in effectBlock, yet the number after it must be
    // refused.
    QVERIFY(!isValidEffectType(3664 + 1));
    QVERIFY(!isValidEffectType(-1));
}

void TestVXDEffects::lookupTablesHoldTheirRows()
{
    using namespace VxdTables;
    // Both delay tables begin with the same eight entries. They part later: entry 23 of table A is
    // 200 and entry 14 of table B is 120.
    const int startA[] = {1, 2, 5, 10, 15, 20, 30, 40};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(int(delayA[i]), startA[i]);
        QCOMPARE(int(delayB[i]), startA[i]);
    }
    QCOMPARE(int(delayA[23]), 200);
    QCOMPARE(int(delayA[24]), 220);
    QCOMPARE(int(delayA[126]), 7200);
    QCOMPARE(int(delayA[127]), 7400);
    QCOMPARE(int(delayB[13]), 100);
    QCOMPARE(int(delayB[14]), 120);
    QCOMPARE(int(delayB[127]), 14800);
    // The search looks for a neighbour pair whose first entry is greater than or equal to its
    // second. Finding none means the table rises strictly, with no value repeated.
    QVERIFY(std::adjacent_find(delayA.begin(), delayA.end(), std::greater_equal<>()) == delayA.end());
    QVERIFY(std::adjacent_find(delayB.begin(), delayB.end(), std::greater_equal<>()) == delayB.end());

    const std::array<uint8_t, 16> sources = {0, 1, 2, 3, 12, 5, 4, 7, 8, 9, 0, 0, 0, 0, 0, 0};
    QVERIFY(controllerSource == sources);
    for (int d = 0; d <= 13; ++d)
        QCOMPARE(int(destination[d]), d);
    QCOMPARE(int(destination[14]), 20);
    // From 14 to 32 the checked ends lie 6 higher and from 33 to 61 they lie 7 higher. The
    // controller rows above rely on these numbers before an insertion row is applied.
    QCOMPARE(int(destination[32]), 38);
    QCOMPARE(int(destination[33]), 40);
    QCOMPARE(int(destination[61]), 68);
    QCOMPARE(int(destination[62]), 39);
    QCOMPARE(int(destination[63]), 0);
}

// No application object is created, so the slots here must not come to depend on an event loop.
QTEST_APPLESS_MAIN(TestVXDEffects)
#include "tst_vxdeffects.moc"
