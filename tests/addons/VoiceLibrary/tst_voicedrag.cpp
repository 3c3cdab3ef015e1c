// Voice drag and drop against the real console: the drag's 24 bytes, the views' acceptance test
// with synthetic drag events, what drops do inside a library, from an import file and between
// two consoles of one process, the notice for copied voices past a bank's end, the edit buffer's
// stored version dragged along, and the refusal of foreign, malformed and stale payloads.

#include "appserver.h"
#include "dragfixture.h"
#include "fakedialogs.h"
#include "synthmemory.h"
#include "voicedrop.h"
#include "voicelibraryfixture.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Selects which of the two library views a test row runs against.
enum class Kind { List, Icon };

// One view seen through two pointers: widget owns the object, and list is the same object through
// its voice list interface. list must not be used once widget is gone.
struct View {
    std::unique_ptr<QAbstractItemView> widget;
    IVoiceList* list;
};

// The owner may be null, which the acceptance test uses. The view is filled, sized and shown
// before it is returned, because the tests go on to ask for the positions of voices in it.
View makeView(Kind kind, IVoiceListOwner* owner, int bank, IQuarnVoiceData& data)
{
    View view;
    if (kind == Kind::List) {
        // The concrete pointer is kept just long enough to set both members, so each conversion to
        // a base is checked at compile time and no cast is needed.
        auto* list = new ZListView(owner, bank);
        view.widget.reset(list);
        view.list = list;
    } else {
        auto* icons = new ZIconView(owner, bank);
        view.widget.reset(icons);
        view.list = icons;
    }
    view.list->fillBank(data);
    view.widget->resize(500, 400);
    view.widget->show();
    return view;
}

// Takes ints because values above 0x7F, such as 0xEF, would be a narrowing error in a list of
// signed char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(char(v));
    return result;
}

// Both ends are included: 19 to 22 gives four names. Names come back without their padding, so
// they compare directly with short literals.
QStringList namesOf(const LibraryRig& rig, int bank, int first, int last)
{
    QStringList names;
    for (int voice = first; voice <= last; ++voice)
        names << rig.nameOf(bank, voice).trimmed();
    return names;
}

// Takes a number of voices, not a last index: 128 reads voices 0 to 127. The tests use it as a
// snapshot of a bank before and after a drop.
QStringList bankNames(const LibraryRig& rig, int bank, int voices)
{
    return namesOf(rig, bank, 0, voices - 1);
}

// Bank numbers as the console and the payload use them. Views on kPresets serve as the target that
// cannot be edited.
constexpr int kNormal1 = 0;
constexpr int kNormal2 = 1;
constexpr int kDrum = 2;
constexpr int kPresets = 6;

} // namespace

// Lets Kind be a test data column. It has to stand at file scope and before the first addColumn or
// QFETCH that uses the type.
Q_DECLARE_METATYPE(Kind)

class TestVoiceDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    // The bytes
    void payloadBytes_data();
    void payloadBytes();
    void payloadOfAnotherLengthIsInvalid_data();
    void payloadOfAnotherLengthIsInvalid();
    void dragOffersOnlyTheVoiceType();

    // Acceptance
    void acceptance_data();
    void acceptance();

    // Drops
    void dropInsideTheLibrary_data();
    void dropInsideTheLibrary();
    void dropFromAnotherBankCopies_data();
    void dropFromAnotherBankCopies();
    void importDropCopiesWhatFits_data();
    void importDropCopiesWhatFits();
    void refusedDropsChangeNothing_data();
    void refusedDropsChangeNothing();
    void betweenTwoConsolesOfOneProcess_data();
    void betweenTwoConsolesOfOneProcess();
    void copiesPastTheBankEndAreToldOf_data();
    void copiesPastTheBankEndAreToldOf();
    void draggedOpenedVoiceStaysTheEditBuffersSource();
    void staleSourcesAreRefused();
};

// ---------------------------------------------------------------------------------------------
// The bytes

void TestVoiceDrag::payloadBytes_data()
{
    QTest::addColumn<uint>("tag");
    QTest::addColumn<uint>("importToken");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<uint>("consoleToken");
    QTest::addColumn<QByteArray>("expected");

    // Byte 0 is the valid flag and bytes 1 to 3 the process tag, lowest byte first: 0xABCDEF
    // becomes EF CD AB. Five 32-bit values follow in the same byte order: import token, bank,
    // first, last and console token, so 0x01020304 ends the payload as 04 03 02 01.
    QTest::newRow("library drag") << 0xABCDEFu << 0u << 1 << 3 << 5 << 0x01020304u
                                  << bytes({0x01, 0xEF, 0xCD, 0xAB, 0, 0, 0, 0, 1, 0, 0, 0, 3,
                                            0, 0, 0, 5, 0, 0, 0, 0x04, 0x03, 0x02, 0x01});
    // The smallest tag still fills its three bytes, as 01 00 00, and the last voice 127 is 7F
    // followed by three zeros.
    QTest::newRow("import drag") << 0x000001u << 7u << 2 << 0 << 127 << 0u
                                 << bytes({0x01, 0x01, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                           0x7F, 0, 0, 0, 0, 0, 0, 0});
    // Extremes of each field: a tag with all 24 bits set must not spill into the import token,
    // whose top bit lands in byte 7 as 80, and bank -1 is four bytes of FF that must decode to -1
    // again.
    QTest::newRow("negative bank") << 0xFFFFFFu << 0x80000000u << -1 << 0 << 0 << 9u
                                   << bytes({0x01, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0});
}

void TestVoiceDrag::payloadBytes()
{
    QFETCH(uint, tag);
    QFETCH(uint, importToken);
    QFETCH(int, bank);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(uint, consoleToken);
    QFETCH(QByteArray, expected);

    TVoiceDragPayload payload;
    payload.valid = 1;
    payload.processTag = tag;
    payload.importToken = importToken;
    payload.bank = bank;
    payload.first = first;
    payload.last = last;
    payload.consoleToken = consoleToken;
    QCOMPARE(payload.encode(), expected);

    // Decoding starts from the literal bytes, not from the result of encode, so an error made the
    // same way in both directions cannot cancel itself out.
    const TVoiceDragPayload decoded = TVoiceDragPayload::decode(expected);
    QCOMPARE(decoded.valid, uint8_t(1));
    QCOMPARE(decoded.processTag, tag);
    QCOMPARE(decoded.importToken, importToken);
    QCOMPARE(decoded.bank, bank);
    QCOMPARE(decoded.first, first);
    QCOMPARE(decoded.last, last);
    QCOMPARE(decoded.consoleToken, consoleToken);
}

void TestVoiceDrag::payloadOfAnotherLengthIsInvalid_data()
{
    QTest::addColumn<int>("size");
    // The lengths are none at all, one byte to either side of the valid 24, and a longer layout.
    QTest::newRow("none") << 0;
    QTest::newRow("23 bytes") << 23;
    QTest::newRow("25 bytes") << 25;
    QTest::newRow("a 64-bit pointer layout, 32 bytes") << 32;
}

void TestVoiceDrag::payloadOfAnotherLengthIsInvalid()
{
    QFETCH(int, size);
    // The fill byte 1 puts a set valid flag into each payload that has a first byte, so the length
    // is the reason for the refusal. The fields must then be zero and not partly filled from the
    // bytes.
    const TVoiceDragPayload decoded = TVoiceDragPayload::decode(QByteArray(size, '\x01'));
    QCOMPARE(decoded.valid, uint8_t(0));
    QCOMPARE(decoded.importToken, 0u);
    QCOMPARE(decoded.consoleToken, 0u);
    QCOMPARE(decoded.bank, 0);
}

void TestVoiceDrag::dragOffersOnlyTheVoiceType()
{
    LibraryRig rig;
    TVoiceDragRegistry& registry = TVoiceDragRegistry::instance();
    // A null import file makes this a drag from a library view, here bank 2, voices 4 to 6. The
    // caller owns the returned mime data.
    std::unique_ptr<QMimeData> mime(QVoiceDrag::create(nullptr, 2, 4, 6, rig.api()));
    QCOMPARE(mime->formats(), QStringList{QStringLiteral("application/x-korvex-KT5_7_PTE")});
    QVERIFY(QVoiceDrag::isQuarnEvent(mime.get()));
    const QByteArray data = mime->data(QStringLiteral("application/x-korvex-KT5_7_PTE"));
    QCOMPARE(data.size(), 24);
    // Skips the flag, the tag and the import token, 1 + 3 + 4 bytes, and checks bank, first and
    // last in the 12 bytes after them.
    QCOMPARE(data.mid(8, 12), bytes({2, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0}));
    QCOMPARE(data.mid(4, 4), bytes({0, 0, 0, 0})); // a library view names no import file

    const TVoiceDragPayload payload = QVoiceDrag::fromDropEvent(mime.get());
    QCOMPARE(payload.valid, uint8_t(1));
    QCOMPARE(payload.processTag, registry.processTag());
    QVERIFY(payload.consoleToken != 0);
    QCOMPARE(payload.consoleToken, registry.consoleToken(rig.api())); // the same while it lives
    // The payload carries tokens and no pointers; the registry turns them back into the console
    // that offered the drag. A library drag resolves to a console and no import file.
    const TVoiceDragSource source = registry.resolve(payload);
    QVERIFY(source.known);
    QCOMPARE(source.console, rig.api());
    QCOMPARE(source.importFile, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Acceptance

void TestVoiceDrag::acceptance_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("viewBank");
    QTest::addColumn<bool>("withOwner");
    QTest::addColumn<QString>("payloadCase");
    QTest::addColumn<bool>("accepted");

    // One row makes two tests, one for each view. The expected results are kept apart because the
    // views differ in one case: with the voice type offered second, the icon view accepts and the
    // list refuses.
    struct Row {
        const char* name;
        int viewBank;
        bool withOwner;
        const char* payloadCase;
        bool list;
        bool icon;
    };
    // Payloads are a drag of normal bank 0 voices 3..5 unless the case says otherwise.
    const Row rows[] = {
        {"normal onto another normal bank", kNormal2, true, "own", true, true},
        {"normal onto its own bank", kNormal1, true, "own", true, true},
        {"drum onto a normal bank", kNormal1, true, "drum", false, false},
        {"normal onto the drum bank", kDrum, true, "own", false, false},
        {"onto a bank that is not editable", kPresets, true, "presets", false, false},
        {"view without owner", kNormal2, false, "own", false, false},
        {"voice type offered second", kNormal2, true, "second format", false, true},
        {"23 bytes", kNormal2, true, "23 bytes", false, false},
        {"25 bytes", kNormal2, true, "25 bytes", false, false},
        {"valid byte 0", kNormal2, true, "not valid", false, false},
        {"another process", kNormal2, true, "another process", false, false},
        {"unknown console token", kNormal2, true, "unknown console", false, false},
        {"unknown import token", kNormal2, true, "unknown import file", false, false},
        {"no source named", kNormal2, true, "no source", false, false},
        {"range reversed", kNormal2, true, "reversed", false, false},
    };
    // The fifteen cases become thirty tests. payloadCase is matched by text in acceptance(), and a
    // name without a branch there, such as "own", leaves the payload as it is.
    for (const Row& row : rows) {
        QTest::addRow("list: %s", row.name)
            << Kind::List << row.viewBank << row.withOwner << QString::fromLatin1(row.payloadCase)
            << row.list;
        QTest::addRow("icon: %s", row.name)
            << Kind::Icon << row.viewBank << row.withOwner << QString::fromLatin1(row.payloadCase)
            << row.icon;
    }
}

void TestVoiceDrag::acceptance()
{
    QFETCH(Kind, kind);
    QFETCH(int, viewBank);
    QFETCH(bool, withOwner);
    QFETCH(QString, payloadCase);
    QFETCH(bool, accepted);

    LibraryRig rig;
    rig.nameBank(viewBank, 16);
    const View view = makeView(kind, withOwner ? &rig.owner : nullptr, viewBank, *rig.data);
    TVoiceDragRegistry& registry = TVoiceDragRegistry::instance();

    // Starts from a payload that would be accepted, and most cases below change one thing in it,
    // so that a refusal can be put down to that change.
    QByteArray payload = ownPayload(nullptr, kNormal1, 3, 5, rig.api());
    // Stays null except in the "second format" case, where text/plain is offered ahead of the
    // voice type.
    QString firstFormat;
    // The replacements follow the byte layout: offset 0 is the valid flag, 1 the lowest tag byte,
    // 4 the import token and 20 the console token. XOR with 1 makes the tag differ whatever it
    // was. "no source" zeroes the console token, and as the import token of a library drag is
    // already zero, nothing names a source. The presets case drags from the bank it is dropped on,
    // so source and target are of one kind and the target's being read-only is what counts.
    if (payloadCase == QLatin1String("drum"))
        payload = ownPayload(nullptr, kDrum, 3, 5, rig.api());
    else if (payloadCase == QLatin1String("presets"))
        payload = ownPayload(nullptr, kPresets, 3, 5, rig.api());
    else if (payloadCase == QLatin1String("second format"))
        firstFormat = QStringLiteral("text/plain");
    else if (payloadCase == QLatin1String("23 bytes"))
        payload.chop(1);
    else if (payloadCase == QLatin1String("25 bytes"))
        payload.append('\0');
    else if (payloadCase == QLatin1String("not valid"))
        payload[0] = 0;
    else if (payloadCase == QLatin1String("another process"))
        payload[1] = char(payload.at(1) ^ 0x01);
    else if (payloadCase == QLatin1String("unknown console"))
        payload.replace(20, 4, bytes({0xFE, 0xFF, 0xFF, 0x7F}));
    else if (payloadCase == QLatin1String("unknown import file"))
        payload.replace(4, 4, bytes({0xFE, 0xFF, 0xFF, 0x7F}));
    else if (payloadCase == QLatin1String("no source"))
        payload.replace(20, 4, bytes({0, 0, 0, 0}));
    else if (payloadCase == QLatin1String("reversed"))
        payload = ownPayload(nullptr, kNormal1, 5, 3, rig.api());
    // Checks the test's own changes: the size may differ from 24 in the "23 bytes" and "25 bytes"
    // cases and in no other.
    QCOMPARE(payload.size() == 24, !payloadCase.endsWith(QLatin1String("bytes")));
    QVERIFY(registry.processTag() != 0);

    const auto mime = voiceMime(payload, firstFormat);
    // The point lies on an existing voice, so a refusal is not due to an empty spot under the
    // pointer.
    const QPoint at = pointOfVoice(*view.widget, *view.list, 1);
    QCOMPARE(enterAccepted(*view.widget, *mime, at), accepted);
}

// ---------------------------------------------------------------------------------------------
// Drops

void TestVoiceDrag::dropInsideTheLibrary_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QList<int>>("selection"); // the first is current
    QTest::addColumn<QStringList>("namesThere");

    // A move inserts in front of the target. Taking out voices 3 to 5 shifts voice 10 up by three,
    // so the block lands at 10 - 3 = 7 and fills 7 to 9.
    QTest::newRow("list: move 3..5 onto 10") << Kind::List << 3 << 5 << 10 << false
                                             << QList<int>{7, 8, 9}
                                             << QStringList{"V3", "V4", "V5"};
    // A copy takes nothing out, so nothing shifts: the three voices are written to 10, 11 and 12.
    QTest::newRow("list: copy 3..5 onto 10") << Kind::List << 3 << 5 << 10 << true
                                             << QList<int>{10, 11, 12}
                                             << QStringList{"V3", "V4", "V5"};
    // Moving up the bank needs no correction: the voice is taken from behind the target, so it
    // lands exactly at 2.
    QTest::newRow("list: move 8 onto 2") << Kind::List << 8 << 8 << 2 << false << QList<int>{2}
                                         << QStringList{"V8"};
    // The icon view moves also when the drop asks for a copy.
    QTest::newRow("icon: 3 onto 10") << Kind::Icon << 3 << 3 << 10 << true << QList<int>{9}
                                     << QStringList{"V3"};
    // Upwards again, so the voice lands on the target's own number, whereas 3 onto 10 ends at 9
    // because its old place closes up in front of the target.
    QTest::newRow("icon: 10 onto 3") << Kind::Icon << 10 << 10 << 3 << false << QList<int>{3}
                                     << QStringList{"V10"};
}

void TestVoiceDrag::dropInsideTheLibrary()
{
    QFETCH(Kind, kind);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, target);
    QFETCH(bool, copy);
    QFETCH(QList<int>, selection);
    QFETCH(QStringList, namesThere);

    LibraryRig rig;
    // Without a prefix the voices are called V0 to V127, so a name tells where a voice stood
    // before the drop.
    rig.nameBank(kNormal1, 128);
    const View view = makeView(kind, &rig.owner, kNormal1, *rig.data);
    const auto mime = voiceMime(ownPayload(nullptr, kNormal1, first, last, rig.api()));
    const QPoint at = pointOfVoice(*view.widget, *view.list, target);
    QVERIFY(enterAccepted(*view.widget, *mime, at));
    dropAt(*view.widget, *mime, at, copy ? Qt::CopyAction : Qt::MoveAction);

    QCOMPARE(view.list->selectedVoices(), selection);
    // The first selected item must be the first voice of the dropped block in both views.
    auto* current = dynamic_cast<ZVoiceItem*>(view.list->begin(IVoiceList::Items::Selected));
    QVERIFY(current);
    QCOMPARE(current->voice(), selection.first());
    // The tree keeps a current item apart from its selection, so the list view is checked for that
    // as well. The cast relies on makeView having built a tree widget for this kind.
    if (kind == Kind::List) {
        auto* tree = static_cast<QTreeWidget*>(view.widget.get());
        QCOMPARE(dynamic_cast<ZVoiceItem*>(tree->currentItem())->voice(), selection.first());
    }
    // The expected selections are unbroken ranges, so their first and last voice span the whole
    // dropped block.
    QCOMPARE(namesOf(rig, kNormal1, selection.first(), selection.last()), namesThere);
    if (copy && kind == Kind::List) // the originals stay
        QCOMPARE(namesOf(rig, kNormal1, first, last), namesThere);
    // The owner hears of the bank once, with -1 as the second value, however many voices were
    // dropped.
    QCOMPARE(rig.owner.changes, (QList<QPair<int, int>>{{kNormal1, -1}}));
}

void TestVoiceDrag::dropFromAnotherBankCopies_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("list") << Kind::List;
    QTest::newRow("icon") << Kind::Icon;
}

// Voices of the first normal bank moved onto the second: they land there, and the first bank
// keeps its voices (moving inside the source bank would be a wrong result).
void TestVoiceDrag::dropFromAnotherBankCopies()
{
    QFETCH(Kind, kind);
    LibraryRig rig;
    // Different prefixes for the banks show for each voice which bank it came from.
    rig.nameBank(kNormal1, 128, QStringLiteral("One"));
    rig.nameBank(kNormal2, 128, QStringLiteral("Two"));
    const QStringList firstBank = bankNames(rig, kNormal1, 128);
    const View view = makeView(kind, &rig.owner, kNormal2, *rig.data);
    // The icon view takes one voice at a time from a library, so its range is voice 4 alone; the
    // list gets 4 and 5.
    const int last = kind == Kind::List ? 5 : 4;
    const auto mime = voiceMime(ownPayload(nullptr, kNormal1, 4, last, rig.api()));
    const QPoint at = pointOfVoice(*view.widget, *view.list, 20);
    QVERIFY(enterAccepted(*view.widget, *mime, at));
    dropAt(*view.widget, *mime, at, Qt::MoveAction);

    // The neighbours show that the target voices are overwritten and nothing is inserted: One4 and
    // One5 replace Two20 and Two21, while Two19 and Two22 keep their places. With the icon view
    // Two21 stays too.
    QCOMPARE(namesOf(rig, kNormal2, 19, 22),
             (kind == Kind::List ? QStringList{"Two19", "One4", "One5", "Two22"}
                                 : QStringList{"Two19", "One4", "Two21", "Two22"}));
    QCOMPARE(bankNames(rig, kNormal1, 128), firstBank);
    QCOMPARE(view.list->selectedVoices(), (kind == Kind::List ? QList<int>{20, 21} : QList<int>{20}));
    // The change is reported for the target bank alone, as the source bank was not altered.
    QCOMPARE(rig.owner.changes, (QList<QPair<int, int>>{{kNormal2, -1}}));
}

void TestVoiceDrag::importDropCopiesWhatFits_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("list") << Kind::List;
    QTest::newRow("icon") << Kind::Icon;
}

// Five voices of an import file onto the third-last voice of a 32-voice drum bank: three fit.
void TestVoiceDrag::importDropCopiesWhatFits()
{
    QFETCH(Kind, kind);
    LibraryRig rig;
    FakeDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kit.vxa"));
    // The bank is saved under one set of names and then renamed, so that file and library hold
    // different voices under the same numbers.
    rig.nameBank(kDrum, 32, QStringLiteral("File"));
    QVERIFY(rig.console->synthMemory()->saveFile(path));
    rig.nameBank(kDrum, 32, QStringLiteral("Lib"));

    void* file = rig.data->loadImportFile(path);
    QVERIFY(file);
    TVoiceDragRegistry& registry = TVoiceDragRegistry::instance();
    // The file must be registered before a payload is made from it, since the payload can name it
    // only by its token.
    QVERIFY(registry.registerImportFile(file, rig.api()) != 0);

    const View view = makeView(kind, &rig.owner, kDrum, *rig.data);
    // The null console leaves the import file as the only source named in the payload.
    const auto mime = voiceMime(ownPayload(file, kDrum, 10, 14, nullptr));
    const QPoint at = pointOfVoice(*view.widget, *view.list, 29);
    QVERIFY(enterAccepted(*view.widget, *mime, at));
    dropAt(*view.widget, *mime, at, Qt::MoveAction);

    // Voices 29, 30 and 31 take File10 to File12; File13 and File14 find no place, which gives the
    // 2 in the notice. Both views copy the whole range here, unlike a drag from a library, where
    // the icon view takes one voice.
    QCOMPARE(namesOf(rig, kDrum, 28, 31),
             (QStringList{"Lib28", "File10", "File11", "File12"}));
    // The library's own voice 10 is untouched: the source numbers refer to the file.
    QCOMPARE(rig.nameOf(kDrum, 10).trimmed(), QStringLiteral("Lib10"));
    QCOMPARE(rig.owner.changes, (QList<QPair<int, int>>{{kDrum, -1}}));
    QCOMPARE(dialogs.notices.size(), 1);
    QCOMPARE(dialogs.notices.first().text,
             QStringLiteral("2 voices did not fit before the end of the bank and were left out."));

    // Taken out of the registry before it is closed, so that no token leads to a closed file.
    registry.unregisterImportFile(file);
    rig.data->closeImportFile(file);
}

void TestVoiceDrag::refusedDropsChangeNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("payloadCase");
    // Each case runs against both views, ten tests in all.
    for (const char* payloadCase :
         {"drum onto normal", "22 bytes", "another process", "unknown console", "no item"}) {
        QTest::addRow("list: %s", payloadCase) << Kind::List << QString::fromLatin1(payloadCase);
        QTest::addRow("icon: %s", payloadCase) << Kind::Icon << QString::fromLatin1(payloadCase);
    }
}

// Drops that no enter was asked about first (the window system of another process, a drop
// after the enter's source went): nothing changes and the owner hears of nothing.
void TestVoiceDrag::refusedDropsChangeNothing()
{
    QFETCH(Kind, kind);
    QFETCH(QString, payloadCase);

    LibraryRig rig;
    rig.nameBank(kNormal1, 128);
    rig.nameBank(kDrum, 32, QStringLiteral("D"));
    const QStringList before = bankNames(rig, kNormal1, 128);
    const View view = makeView(kind, &rig.owner, kNormal1, *rig.data);

    QByteArray payload = ownPayload(nullptr, kNormal1, 3, 5, rig.api());
    QPoint at = pointOfVoice(*view.widget, *view.list, 10);
    // Each case spoils the drop in one way: the kind of voice, the length, the highest tag byte at
    // offset 3, the console token at offset 20, or the position, which lies outside the view for
    // "no item" while the payload stays good.
    if (payloadCase == QLatin1String("drum onto normal"))
        payload = ownPayload(nullptr, kDrum, 3, 5, rig.api());
    else if (payloadCase == QLatin1String("22 bytes"))
        payload.chop(2);
    else if (payloadCase == QLatin1String("another process"))
        payload[3] = char(payload.at(3) ^ 0x40);
    else if (payloadCase == QLatin1String("unknown console"))
        payload.replace(20, 4, bytes({0x11, 0x22, 0x33, 0x44}));
    else if (payloadCase == QLatin1String("no item"))
        at = QPoint(-50, -50);
    const auto mime = voiceMime(payload);
    // Sent without an enter before it, so the drop handler has to make its own checks and cannot
    // lean on an earlier refusal.
    dropAt(*view.widget, *mime, at, Qt::MoveAction);

    QCOMPARE(bankNames(rig, kNormal1, 128), before);
    // An empty list: even a report without a change behind it would fail here.
    QCOMPARE(rig.owner.changes, (QList<QPair<int, int>>{}));
}

void TestVoiceDrag::betweenTwoConsolesOfOneProcess_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("fromFirst");
    QTest::newRow("list, first to second") << Kind::List << true;
    QTest::newRow("list, second to first") << Kind::List << false;
    QTest::newRow("icon, first to second") << Kind::Icon << true;
}

// A move between consoles is a copy: the source keeps its voices.
void TestVoiceDrag::betweenTwoConsolesOfOneProcess()
{
    QFETCH(Kind, kind);
    QFETCH(bool, fromFirst);

    // Both consoles are alive at once and use the same bank number, so the console token is all
    // that tells the source from the target. A drop that ignored it would move the target's own
    // voice 20.
    LibraryRig first;
    LibraryRig second;
    first.nameBank(kNormal1, 128, QStringLiteral("A"));
    second.nameBank(kNormal1, 128, QStringLiteral("B"));
    LibraryRig& source = fromFirst ? first : second;
    LibraryRig& target = fromFirst ? second : first;
    const QString sourcePrefix = fromFirst ? QStringLiteral("A") : QStringLiteral("B");
    const QString targetPrefix = fromFirst ? QStringLiteral("B") : QStringLiteral("A");
    const QStringList sourceBefore = bankNames(source, kNormal1, 128);

    // Also sets the end of the dragged range: 20 + 2 - 1 = 21 for the list, 20 + 1 - 1 = 20 for
    // the icon view.
    const int count = kind == Kind::List ? 2 : 1;
    const View view = makeView(kind, &target.owner, kNormal1, *target.data);
    const auto mime = voiceMime(ownPayload(nullptr, kNormal1, 20, 20 + count - 1, source.api()));
    const QPoint at = pointOfVoice(*view.widget, *view.list, 5);
    QVERIFY(enterAccepted(*view.widget, *mime, at));
    dropAt(*view.widget, *mime, at, Qt::MoveAction);

    // The list copies voices 20 and 21; the icon view, one voice at a time, voice 20 alone.
    const QStringList expected{sourcePrefix + QStringLiteral("20"),
                               (count == 2 ? sourcePrefix + QStringLiteral("21")
                                           : targetPrefix + QStringLiteral("6"))};
    // Voice 6 tells the views apart. From first to second, the list leaves A20 and A21 at 5 and 6,
    // the icon view A20 and the old B6.
    QCOMPARE(namesOf(target, kNormal1, 5, 6), expected);
    QCOMPARE(bankNames(source, kNormal1, 128), sourceBefore);
    QCOMPARE(target.owner.changes, (QList<QPair<int, int>>{{kNormal1, -1}}));
}

void TestVoiceDrag::copiesPastTheBankEndAreToldOf_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("otherConsole");
    QTest::addColumn<int>("sourceBank");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QStringList>("lastVoices"); // of the target bank, voices 125 to 127
    QTest::addColumn<QString>("notice");         // empty: none
    // The notice has a singular and a plural form, and the rows below need both.
    const QString oneLeftOut =
        QStringLiteral("1 voice did not fit before the end of the bank and was left out.");
    const QString twoLeftOut =
        QStringLiteral("2 voices did not fit before the end of the bank and were left out.");
    // Voices 4 to 6 of the source bank (icon view: voice 4 alone).
    QTest::newRow("list: copy in the bank") << Kind::List << false << kNormal1 << 126 << true
                                            << QStringList{"V125", "V4", "V5"} << oneLeftOut;
    // Voice 127 is the last place, so W4 fits and W5 and W6 are left out.
    QTest::newRow("list: from another bank") << Kind::List << false << kNormal2 << 127 << false
                                             << QStringList{"V125", "V126", "W4"} << twoLeftOut;
    // Places 126 and 127 take W4 and W5 from the other console, and W6 is the one voice left out.
    QTest::newRow("list: from another console") << Kind::List << true << kNormal1 << 126 << false
                                                << QStringList{"V125", "W4", "W5"} << oneLeftOut;
    // A single voice onto the last place just fits, so there must be no notice.
    QTest::newRow("icon: one voice onto the last") << Kind::Icon << false << kNormal2 << 127
                                                   << false << QStringList{"V125", "V126", "W4"}
                                                   << QString();
    // A move within the bank takes the voices' places: nothing is left out.
    QTest::newRow("list: move near the end") << Kind::List << false << kNormal1 << 126 << false
                                             << QStringList{"V6", "V126", "V127"} << QString();
}

// Voices dropped as copies near the end of a 128-voice bank: those that fit are written, and a
// notice that waits for no answer says how many did not.
void TestVoiceDrag::copiesPastTheBankEndAreToldOf()
{
    QFETCH(Kind, kind);
    QFETCH(bool, otherConsole);
    QFETCH(int, sourceBank);
    QFETCH(int, target);
    QFETCH(bool, copy);
    QFETCH(QStringList, lastVoices);
    QFETCH(QString, notice);
    LibraryRig rig;
    LibraryRig other;
    FakeDialogs dialogs;
    // The second bank here and the first bank of the other console share the prefix W, so a W in
    // the result means a voice from outside the target bank, whichever source the row uses.
    rig.nameBank(kNormal1, 128);
    rig.nameBank(kNormal2, 128, QStringLiteral("W"));
    other.nameBank(kNormal1, 128, QStringLiteral("W"));

    const View view = makeView(kind, &rig.owner, kNormal1, *rig.data);
    // Voices 4 to 6 for the list, voice 4 alone for the icon view. The console whose api is passed
    // decides which library the bank number refers to.
    const auto mime = voiceMime(
        ownPayload(nullptr, sourceBank, 4, kind == Kind::List ? 6 : 4,
                   otherConsole ? other.api() : rig.api()));
    const QPoint at = pointOfVoice(*view.widget, *view.list, target);
    QVERIFY(enterAccepted(*view.widget, *mime, at));
    dropAt(*view.widget, *mime, at, copy ? Qt::CopyAction : Qt::MoveAction);

    // In the move row, taking out voices 4 to 6 shifts the target from 126 to 123. The block fills
    // 123 to 125, so V6 stands at 125 and V126 and V127 are still last.
    QCOMPARE(namesOf(rig, kNormal1, 125, 127), lastVoices);
    // Rows without a notice end here, after checking that none was recorded; the checks below read
    // the first one.
    if (notice.isEmpty()) {
        QVERIFY(dialogs.notices.isEmpty());
        return;
    }
    QCOMPARE(dialogs.notices.size(), 1);
    QCOMPARE(dialogs.notices.first().icon, QMessageBox::Information);
    // The notice belongs to the owner of the view that was dropped on, not to the source.
    QCOMPARE(dialogs.notices.first().parent, static_cast<QWidget*>(&rig.owner));
    QCOMPARE(dialogs.notices.first().text, notice);
}

// The voice opened into the edit buffer is dragged down the bank: it stays the edit buffer's
// stored version in its new place, for Store and Compare.
void TestVoiceDrag::draggedOpenedVoiceStaysTheEditBuffersSource()
{
    FakeClientServices services; // outlives the console
    LibraryRig rig;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    rig.nameBank(kNormal1, 128);
    // Voice 0 becomes the edit buffer's source before the drag, so the move has a reference to
    // carry along.
    QVERIFY(rig.data->loadToEditBuffer(kNormal1, 0, false));

    const View view = makeView(Kind::List, &rig.owner, kNormal1, *rig.data);
    const auto mime = voiceMime(ownPayload(nullptr, kNormal1, 0, 0, rig.api()));
    const QPoint at = pointOfVoice(*view.widget, *view.list, 4); // the fifth row
    QVERIFY(enterAccepted(*view.widget, *mime, at));
    dropAt(*view.widget, *mime, at, Qt::MoveAction);

    // The move inserts in front of voice 4, and the place given up at 0 closes: V1 to V3 go up by
    // one and V0 lands at 4 - 1 = 3.
    QCOMPARE(rig.nameOf(kNormal1, 0).trimmed(), QStringLiteral("V1"));
    QCOMPARE(rig.nameOf(kNormal1, 3).trimmed(), QStringLiteral("V0"));
    // The starting values differ from the expected ones, so the checks pass only if
    // getEditBufferVoice fills in all three.
    short bank = -1, voice = -1;
    bool notStored = true;
    rig.data->getEditBufferVoice(bank, voice, notStored);
    QVERIFY(!notStored);
    QCOMPARE(bank, short(kNormal1));
    QCOMPARE(voice, short(3));
}

// A drag whose console went, or whose import file was let go, is refused, at the enter and at
// a drop alike.
void TestVoiceDrag::staleSourcesAreRefused()
{
    LibraryRig target;
    target.nameBank(kNormal1, 128);
    const QStringList before = bankNames(target, kNormal1, 128);
    const View view = makeView(Kind::List, &target.owner, kNormal1, *target.data);
    const QPoint at = pointOfVoice(*view.widget, *view.list, 5);

    // Holds just the bytes of the drag, so it can outlive the console that the block below creates
    // and destroys.
    QByteArray fromGoneConsole;
    {
        auto source = std::make_unique<LibraryRig>();
        source->nameBank(kNormal1, 128, QStringLiteral("Gone"));
        fromGoneConsole = ownPayload(nullptr, kNormal1, 0, 1, source->api());
        // Accepted while the source is alive, which shows that the refusal after the block comes
        // from the console's end and not from a bad payload.
        QVERIFY(enterAccepted(*view.widget, *voiceMime(fromGoneConsole), at));
    }
    // The rig is gone by now, and the token in the payload must no longer lead to a console.
    QVERIFY(!enterAccepted(*view.widget, *voiceMime(fromGoneConsole), at));
    dropAt(*view.widget, *voiceMime(fromGoneConsole), at, Qt::MoveAction);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.vxa"));
    QVERIFY(target.console->synthMemory()->saveFile(path));
    void* file = target.data->loadImportFile(path);
    QVERIFY(file);
    TVoiceDragRegistry& registry = TVoiceDragRegistry::instance();
    // Registered with the target's own console, which stays alive, so the second half tests the
    // loss of the file alone.
    registry.registerImportFile(file, target.api());
    const QByteArray fromClosedFile = ownPayload(file, kNormal1, 0, 1, nullptr);
    // As with the console, the payload is first shown to be good while its file is open.
    QVERIFY(enterAccepted(*view.widget, *voiceMime(fromClosedFile), at));
    // From here on the token is unknown to the registry; the payload made from it still carries
    // the same bytes.
    registry.unregisterImportFile(file);
    target.data->closeImportFile(file);
    QVERIFY(!enterAccepted(*view.widget, *voiceMime(fromClosedFile), at));
    dropAt(*view.widget, *voiceMime(fromClosedFile), at, Qt::MoveAction);

    // Checked once for both stale drops: neither may write a voice or report a change.
    QCOMPARE(bankNames(target, kNormal1, 128), before);
    QCOMPARE(target.owner.changes, (QList<QPair<int, int>>{}));
}

QTEST_MAIN(TestVoiceDrag)
#include "tst_voicedrag.moc"
