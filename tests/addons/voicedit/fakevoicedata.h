/*
 * Stands in for the voice-data side of the console so that a window can be tested without one. A
 * test sets the public fields of the document, lets the window run against it, then reads back the
 * fields and the log of changing calls. The window gets at the document through the memory API
 * class at the end, whose QObject pointer is redirected to it. Most other operations return false,
 * zero, null or an empty text, so they read as refused or absent.
 */
#pragma once
// A console document that reports an edit buffer of a voice type of the test's choosing and
// records what the window asks of it; every other voice-data operation does nothing.

#include "fakememapi.h"
#include "iquarnvoicedata.h"

#include <QObject>
#include <QStringList>

// QObject has to stay the first base, since moc requires that of a class with several bases.
class TFakeVoiceData : public QObject, public IQuarnVoiceData {
    Q_OBJECT
public:
    int editType = 0;
    QString editName = QStringLiteral("Fake");
    bool editBufferDirty = false;
    // Net count of suppressMIDI calls: on, on, off leaves 1. Zero means that each suppression was
    // released, and a negative value means more releases than suppressions.
    int midiSuppression = 0;
    // The operations that change the console, in order.
    QStringList changes;

    void* loadImportFile(QString) override { return nullptr; }
    void closeImportFile(void*) override {}
    bool copyToMainVoices(void*, short, short, short, short, bool) override { return false; }
    QString importBankName(void*, short) override { return {}; }
    int importBankType(void*, short) override { return 0; }
    QString importVoiceName(void*, short, short) override { return {}; }
    QString bankName(short) override { return {}; }
    int bankType(short) override { return 0; }
    QString shortBankName(int, int) override { return {}; }
    bool isBankEditable(short) override { return false; }
    QString nthDisplayBank(short, short&, short&, short&) override { return {}; }
    QString voiceName(short, short) override { return {}; }
    QString voiceNameCategory(short, short, QString&) override { return {}; }
    void setVoiceName(short, short, const QString&) override {}
    bool initVoice(short, short) override { return false; }
    bool loadToEditBuffer(short, short, bool) override { return false; }
    bool storeEditBuffer(short, short) override { return false; }
    void setCompareMode(bool) override {}
    bool compareMode() override { return false; }
    void setMonitorMode(bool) override {}
    bool monitorMode() override { return false; }
    bool copyToClipboard(short, short, short, void*) override { return false; }
    bool pasteFromClipboard(short, short) override { return false; }
    bool moveVoices(short, short, short, short) override { return false; }
    void monitorImportVoice(void*, short, short) override {}
    void monitorVoice(short, short) override {}
    void monitorEditBuffVoice(short, short) override {}
    // The references are left untouched, so the caller reads back whatever it put in them.
    void getEditBufferVoice(short&, short&, bool&) override {}
    void setCurrDrumKeyChannel(int) override {}
    int getCurrDrumKeyChannel() override { return 0; }
    bool isEditBufferDirty() override { return editBufferDirty; }
    // Logged even when the flag does not change, and without its value; onDirty is not emitted.
    void setEditBufferDirty(bool dirty) override
    {
        editBufferDirty = dirty;
        changes << QStringLiteral("setEditBufferDirty");
    }
    bool isVoiceLibraryDirty() override { return false; }
    void setVoiceLibraryDirty(bool) override {}
    bool isDocDirty() override { return false; }
    void setDocDirty(bool) override {}
    bool canPasteFromClipboard(short, short) override { return false; }
    QString getEditVoiceName() override { return editName; }
    // Only the log takes the new name: "Bass" adds "setEditVoiceName Bass", while getEditVoiceName
    // still returns what the test put in editName. The type is dropped.
    void setEditVoiceName(const QString& name, int) override
    {
        changes << QStringLiteral("setEditVoiceName ") + name;
    }
    // The text follows from the number, so an editType of 2 reads "Type 2".
    void getEditVoiceType(int& type, QString& text) override
    {
        type = editType;
        text = QStringLiteral("Type %1").arg(editType);
    }
    void ObserveEditVoiceName() override {}
    void setCurrentFileName(const QString&) override {}
    // Returns a reference, hence the member behind it; it stays empty because setCurrentFileName
    // drops its argument.
    const QString& getCurrentFileName() override { return m_fileName; }
    bool getVoiceData(short, short, short, QByteArray&) override { return false; }
    bool setVoiceData(short, short, const QByteArray&) override { return false; }
    // Board 3 is logged as "selectPluginBoard 3"; the flag is not recorded.
    void selectPluginBoard(int board, bool) override
    {
        changes << QStringLiteral("selectPluginBoard %1").arg(board);
    }
    void initPluginBoardData() override { changes << QStringLiteral("initPluginBoardData"); }
    void setPluginBoardCheck(bool) override {}
    void NP_editorClosing(const QString&) override {}
    void NP_setCurrentNativeParamsEditor(const QString&, QWidget*) override {}
    bool NP_anyPluginNativeParamsDialogsOpen() override { return false; }
    QWidget* NP_closeAllButOneNativeParamsDialog(const QString&, bool, IClientServices*) override
    {
        return nullptr;
    }
    bool setMonitorVoice(int, int, void*, bool) override { return false; }
    void getMonitorVoice(int&, int&, void*&) override {}
    void flush(bool) override {}
    void suppressMIDI(bool on) override { midiSuppression += on ? 1 : -1; }
    void stopBulkRequest() override {}
    QString voiceNameAndCategory(short, short, short, QString&) override { return {}; }
    bool currentFileWasOpenedOrSaved() override { return false; }
    void transmitMonitorVoice(int, int, void*, bool) override {}
    void endAudition(AuditionEnd, const void*) override {}

Q_SIGNALS:
    // Nothing in this class emits these signals; a test emits them itself to play the console's
    // part.
    void enterCompareMode(bool on);
    void onDirty(bool dirty);
    void voiceStored(int category, int voice);
    void editBufferLoaded(short category, short voice);
    void editVoiceNameChanged(const QString& name, int type);

private:
    QString m_fileName;
};

// The fake memory with that document as its QObject face.
class TFakeVoiceDataMemAPI : public CFakeMemAPI {
public:
    // The base constructor has already run and the document member exists by now. The object the
    // base held is deleted first, because overwriting the pointer would leak it.
    TFakeVoiceDataMemAPI()
    {
        delete m_qself;
        m_qself = &document;
    }
    // The document is a member, not a heap object, and is destroyed before the base destructor
    // runs. Clearing the pointer keeps the base from finding a dead object there.
    ~TFakeVoiceDataMemAPI() override { m_qself = nullptr; }

    TFakeVoiceData document;
};
