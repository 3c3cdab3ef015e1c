// Pictures of the voice select dialog (bank and category mode), the store dialog and the voice
// list by category form as they open on the installed definition set, for people to look at.

#include "appserver.h"
#include "consolerig.h"
#include "dialogsextensions.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"
#include "modalrun.h"
#include "settingsstore.h"
#include "storedialog.h"
#include "temporarysettings.h"
#include "voicelist.h"
#include "voicelistcategory.h"

#include <QDir>
#include <QSettings>
#include <QTest>

namespace {

// Grabs the dialog as it looks at the moment of the call, so the tests call it from the runModal
// callback, while the dialog is open. False means the PNG could not be written and fails the
// caller's QVERIFY.
bool savePicture(QWidget& dialog, const char* name)
{
    // QPixmap::save creates no folders, so the target folder has to exist first. mkpath also
    // succeeds when it is already there, so each picture can ask for it again.
    QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR));
    return dialog.grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name)));
}

} // namespace

class TestVoiceSelectScreenshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }

    void voiceSelect_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("picture");
        QTest::newRow("bank") << 0 << "voiceselect_bank";
        QTest::newRow("category") << 1 << "voiceselect_category";
    }
    void voiceSelect()
    {
        QFETCH(int, mode);
        QFETCH(QString, picture);
        // Stored before the dialog is made, because the saved mode decides whether it opens on
        // banks (0) or categories (1).
        QSettings(SettingsStore::kFormat, SettingsStore::kScope, SettingsStore::kOrganisationDomain,
                  SettingsStore::kProduct)
            .setValue(SettingsStore::kVoiceSeachMode, mode);
        ConsoleRig rig;
        IQuarnVoiceData* data = voiceDataOf(rig.api());
        data->setVoiceName(0, 2, QStringLiteral("Bright Pno"));
        // MSB 63, LSB 0, program 2 is 0x3f0002: the voice just renamed in user bank 0. The dialog
        // therefore opens with "Bright Pno" highlighted.
        rig.api()->MAPI_setIndParam(0x47, 8, 0, 63 << 16 | 0 << 8 | 2, 0,
                                    IMemAPI::ePostMarkSendDirty);
        // Not deleted here: the dialog is gone once runModal returns.
        auto* dialog = new DialogsIEditorExtensions<VoiceList>(nullptr, nullptr, nullptr, nullptr);
        dialog->EX_postInitialize(rig.api());
        QVERIFY(runModal<VoiceList>(dialog, [&](VoiceList& shown) {
            QVERIFY(savePicture(shown, qPrintable(picture)));
        }));
    }

    void storeDialog()
    {
        ConsoleRig rig;
        FakeClientServices services;
        // Done before loadToEditBuffer, since the console passes editor requests such as loading a
        // voice to these services.
        rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        IQuarnVoiceData* data = voiceDataOf(rig.api());
        for (short voice = 0; voice < 6; ++voice)
            data->setVoiceName(0, voice, QStringLiteral("Voice %1").arg(voice + 1));
        // Voice index 3 is the one named "Voice 4" above. The new name is set after the load, so
        // the edit buffer's name differs from the stored one.
        QVERIFY(data->loadToEditBuffer(0, 3, false));
        data->ObserveEditVoiceName();
        data->setEditVoiceName(QStringLiteral("Warm Pad"), 0);
        auto* dialog = new DialogsIEditorExtensions<StoreDialog>(nullptr, nullptr, nullptr, nullptr);
        dialog->EX_postInitialize(rig.api());
        QVERIFY(runModal<StoreDialog>(dialog, [&](StoreDialog& shown) {
            QVERIFY(savePicture(shown, "storedialog"));
        }));
    }

    void voiceListByCategory()
    {
        // The contents of this form are fixed, so it needs no console and EX_postInitialize is not
        // called.
        auto* dialog =
            new DialogsIEditorExtensions<VoiceListCategory>(nullptr, nullptr, nullptr, nullptr);
        QVERIFY(runModal<VoiceListCategory>(dialog, [&](VoiceListCategory& shown) {
            QVERIFY(savePicture(shown, "voicelistcategory"));
        }));
    }

private:
    TemporaryUserSettings m_settings;
};

QTEST_MAIN(TestVoiceSelectScreenshots)
#include "tst_voiceselectscreenshots.moc"
