// The editor ids of every add-on, as moduleguids.h names them: each keeps its number (saved
// window layouts and host scripts hold the numbers), and each add-on describes under the id the
// editor the name stands for, so that a caller opening an editor by its name opens that editor.

#include "bundlewindows.h"
#include "moduleguids.h"

#include <QTest>

namespace {

using namespace BundleWindows;

// Gives the guid that a description from the module's add-on has to carry. A module added to the
// enumeration needs a case here, or its rows are compared with the guid of the dialogs.
const QUuid& guidOf(Module module)
{
    switch (module) {
    case Module::Dialogs:
        return DialogsModule::guid;
    case Module::VoiceEdit:
        return VoiceEditModule::guid;
    case Module::DrumKey:
        return DrumKeyModule::guid;
    case Module::NormalElement:
        return NormalElementModule::guid;
    case Module::VoiceLibrary:
        return VoiceLibraryModule::guid;
    case Module::DetailDialogs:
        return DetailDialogsModule::guid;
    case Module::LFO:
        return LFOModule::guid;
    }
    // Reached only by a value that no case names. It keeps the function from ending without a
    // reference to return.
    return DialogsModule::guid;
}

} // namespace

// Lets QTest keep a Module in a data column and fetch it again. The macro has to stand outside
// every namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(BundleWindows::Module)

class TestEditorIds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void namedIdsKeepTheirNumbersAndEditors_data();
    void namedIdsKeepTheirNumbersAndEditors();
};

// The id of a row comes from moduleguids.h and the stored number is written out here, so the two
// are independent. When a row fails after a change to the header, the header has to go back to the
// old number, as saved data still holds it.
void TestEditorIds::namedIdsKeepTheirNumbersAndEditors_data()
{
    QTest::addColumn<Module>("module");
    QTest::addColumn<int>("id");
    // The number projects and scripts hold.
    QTest::addColumn<int>("stored");
    // The name the add-on's description gives the editor; empty: it gives none.
    QTest::addColumn<QString>("described");
    // The values have to be streamed in the order in which the columns were added above.
    const auto row = [](const char* name, Module module, int id, int stored, const char* described) {
        QTest::newRow(name) << module << id << stored << QString::fromLatin1(described);
    };
    using namespace DialogsModule;
    const Module dialogs = Module::Dialogs;
    row("dialogs: manual", dialogs, kManualEditor, 1, "Manual");
    row("dialogs: about", dialogs, kAboutEditor, 2, "About");
    row("dialogs: receive", dialogs, kReceiveDialogEditor, 3, "ReceiveVoice");
    row("dialogs: receiving", dialogs, kReceivingDialogEditor, 4, "");
    row("dialogs: setup", dialogs, kSetupDialogEditor, 5, "Setup");
    row("dialogs: transmit", dialogs, kTransmitDialogEditor, 6, "TransmitVoice");
    row("dialogs: transmitting", dialogs, kTransmittingDialogEditor, 7, "");
    row("dialogs: voice list", dialogs, kVoiceListEditor, 8, "Voice List");
    row("dialogs: preset receive", dialogs, kPresetReceiveEditor, 9, "Receive Preset Voices");
    row("dialogs: arpeggio type", dialogs, kArpeggioTypeEditor, 10, "Arp Select");
    row("dialogs: tool bar", dialogs, kToolbarEditor, 11, "Toolbar");
    row("dialogs: new", dialogs, kNewActionEditor, 12, "New");
    row("dialogs: open", dialogs, kOpenActionEditor, 13, "Open");
    row("dialogs: import", dialogs, kImportActionEditor, 14, "");
    row("dialogs: save", dialogs, kSaveActionEditor, 15, "Save");
    row("dialogs: close", dialogs, kCloseEditor, 16, "Close");
    // The ids run from 17 upwards with the channel, which counts from 0: 17 + 15 = 32. The two
    // ends stand for the range, and the next editor follows at 33.
    row("dialogs: voice select, channel 0", dialogs, voiceSelectEditor(0), 17, "Part Voice");
    row("dialogs: voice select, channel 15", dialogs, voiceSelectEditor(15), 32, "Part Voice");
    row("dialogs: save as", dialogs, kSaveAsActionEditor, 33, "SaveAs");
    row("dialogs: send the edit buffer", dialogs, kSendEditBufferEditor, 34, "");
    row("dialogs: empty", dialogs, kEmptyEditor, 35, "");
    row("dialogs: send the stored voice", dialogs, kSendStoredSourceEditor, 36, "");
    row("dialogs: store", dialogs, kStoreDialogEditor, 37, "");
    row("dialogs: drum key wave", dialogs, kDrumKeyWaveEditor, 38, "Wave Select");
    row("dialogs: normal phrase", dialogs, kNormalPhraseEditor, 39, "Phrase Select");
    row("dialogs: drum phrase", dialogs, kDrumPhraseEditor, 40, "Phrase Select");
    row("dialogs: board phrase", dialogs, kBoardPhraseEditor, 41, "Phrase Select");
    // Elements count from 1, unlike the channels above, so element 4 has 42 + 3 = 45.
    row("dialogs: element 1 wave", dialogs, elementWaveEditor(1), 42, "Wave Select");
    row("dialogs: element 4 wave", dialogs, elementWaveEditor(4), 45, "Wave Select");
    // Five sub-functions, also counted from 1, fill 46 to 50.
    row("dialogs: arpeggio sub-function 1", dialogs, arpeggioSubFunctionEditor(1), 46, "");
    row("dialogs: arpeggio sub-function 5", dialogs, arpeggioSubFunctionEditor(5), 50, "");

    row("voice edit", Module::VoiceEdit, VoiceEditModule::kVoiceEditEditor, 1, "Edit");
    row("drum key", Module::DrumKey, DrumKeyModule::kDrumKeyEditor, 1, "Drum Key Editor");
    // Ids are counted separately in each add-on, so 1 turns up again here. The guid checked in the
    // test tells the editors apart.
    row("element 1", Module::NormalElement, NormalElementModule::elementEditor(1), 1,
        "Normal Element Editor");
    row("element 4", Module::NormalElement, NormalElementModule::elementEditor(4), 4,
        "Normal Element Editor");

    const Module library = Module::VoiceLibrary;
    row("library: window", library, VoiceLibraryModule::kLibraryWindowEditor, 1, "Library");
    row("library: import", library, VoiceLibraryModule::kImportDialogEditor, 2, "Import");
    row("library: transmission", library, VoiceLibraryModule::kMonitorTransmissionEditor, 3,
        "Monitor Dialog");
    row("library: copy", library, VoiceLibraryModule::kCopyEditor, 4, "Copy");
    row("library: paste", library, VoiceLibraryModule::kPasteEditor, 5, "Paste");
    row("library: initialize", library, VoiceLibraryModule::kInitializeEditor, 6, "Init Voice");
    row("library: monitor", library, VoiceLibraryModule::kMonitorEditor, 7, "Monitor");
    row("library: edit", library, VoiceLibraryModule::kEditSelectedVoiceEditor, 8, "Edit");
    row("library: common", library, VoiceLibraryModule::kCommonEditor, 9, "Common");
    row("library: store", library, VoiceLibraryModule::kStoreEditor, 10, "Store");
    row("library: compare", library, VoiceLibraryModule::kCompareEditor, 11, "Compare");

    using namespace DetailDialogsModule;
    const Module detail = Module::DetailDialogs;
    row("detail: element 1", detail, elementDetailEditor(1), 1, "Element 1 detail");
    row("detail: element 4", detail, elementDetailEditor(4), 4, "Element 4 detail");
    // Every voice type has the same eight windows in the same order, so its first id settles the
    // rest: 5 to 12, 13 to 20 and 21 to 28. The last window differs by type, and its name is kept
    // in own.
    const struct {
        const char* voice;
        const VoiceTypeEditors& editors;
        int first;
        const char* own;
    } types[] = {{"Normal", kNormalVoice, 5, "Portamento"},
                 {"Plugin", kBoardVoice, 13, "Plugin Element"},
                 {"Drum", kDrumVoice, 21, "Drum Key"}};
    for (const auto& type : types) {
        // The order of this list is part of the check, since a window's place decides the number
        // it is compared with.
        const std::pair<int, const char*> windows[] = {
            {type.editors.insertionEffect1, "Insertion Effect 1"},
            {type.editors.insertionEffect2, "Insertion Effect 2"},
            {type.editors.reverb, "Reverb"},
            {type.editors.arpeggio, "Arpeggio"},
            {type.editors.chorus, "Chorus"},
            {type.editors.controllerSet, "Controller Set"},
            {type.editors.controllerSetLFO, "Controller Set Common LFO"},
            {type.editors.own, type.own}};
        // Counts up by one for each window. For the drum voice, Chorus is the fifth entry and so
        // has to be 21 + 4 = 25.
        int stored = type.first;
        for (const auto& [id, name] : windows) {
            // The voice type goes before each name, even where the name already holds the word:
            // the last plugin window is described as "Plugin Plugin Element", with id 13 + 7 = 20.
            const QByteArray described = QByteArray(type.voice) + ' ' + name;
            QTest::newRow(QByteArray("detail: " + described).constData())
                << detail << id << stored++ << QString::fromLatin1(described);
        }
    }
    // The board windows continue after the drum voice's last id, 28. Seven of them take 29 to 35,
    // and only the two ends are checked.
    row("detail: board B1", detail, boardNativeEditor(1), 29, "Plugin Native Parameter");
    row("detail: board B7", detail, boardNativeEditor(7), 35, "Plugin Native Parameter");

    row("lfo: common", Module::LFO, LFOModule::kCommonLFOEditor, 1, "Common LFO");
    row("lfo: drum control set", Module::LFO, LFOModule::kDrumControlSetEditor, 2,
        "Drum Control Set");
    row("lfo: board control set", Module::LFO, LFOModule::kBoardControlSetEditor, 3,
        "Plugin Control Set");
    row("lfo: user", Module::LFO, LFOModule::kUserLFOEditor, 4, "User LFO");
}

// Checks the number first, then asks the add-on for the description under that id and compares the
// module and the name in it.
void TestEditorIds::namedIdsKeepTheirNumbersAndEditors()
{
    QFETCH(Module, module);
    QFETCH(int, id);
    QFETCH(int, stored);
    QFETCH(QString, described);
    QCOMPARE(id, stored);
    TBundle bundle;
    // Starts at a value other than 0, so the check below also shows that the call has set it.
    long err = -1;
    TGP_Information* info = bundle.addOn(module)->GP_inforamtion(id, &err);
    QVERIFY(info);
    QCOMPARE(err, 0L);
    QCOMPARE(info->module, guidOf(module));
    // The name is held by pointer and may be null. A null pointer counts as an empty name, which
    // is how the rows with "" pass.
    QCOMPARE(info->name ? *info->name : QString(), described);
    // The description goes back to the add-on that handed it out and is not deleted here.
    bundle.addOn(module)->GP_releaseInformation(info);
}

QTEST_MAIN(TestEditorIds)
#include "tst_editorids.moc"
