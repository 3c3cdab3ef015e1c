#pragma once
// The import dialog as the add-on makes it, on the real console (optionally a variant of its
// definition set), with the add-on, a workspace and client services that record the editors
// opened; and voice files of this editor and of earlier models, built from their record layouts.

#include "VoiceLibrary_addon.h"
#include "converterfixture.h"
#include "importextensions.h"
#include "synthmemory.h"
#include "voicelibraryfixture.h"
#include "vxatoktvxaconverter.h"
#include "vxbtovxaconverter.h"
#include "vxctovxaconverter.h"
#include "vxdtovxaconverter.h"

#include <QFile>
#include <QMdiArea>
#include <QPointer>

#include <functional>

struct ImportRig : ConsoleRig {
    explicit ImportRig(const std::function<void(const TInstalledBundle&)>& editSet = {})
        : ConsoleRig(Set::Installed, editSet)
    {
        console->MAPI_setWorkspace(&workspace);
        console->MAPI_associate(&port, &prefs, 0, &services);
        addOn->GP_initialize(console, &services);
    }
    ~ImportRig() { addOn->Release(); }

    // The add-on's import dialog, handed the console as the shell does.
    ImportIEditorExtensions* openDialog()
    {
        auto* dialog = dynamic_cast<ImportIEditorExtensions*>(
            addOn->GP_create(VoiceLibraryModule::kImportDialogEditor, nullptr));
        if (dialog)
            dialog->EX_postInitialize(console);
        return dialog;
    }
    QString nameOf(int bank, int voice) const
    {
        QString category;
        return data->voiceNameCategory(short(bank), short(voice), category).trimmed();
    }
    void nameBank(int bank, int voices, const QString& prefix) const
    {
        for (int voice = 0; voice < voices; ++voice)
            data->setVoiceName(short(bank), short(voice), prefix + QString::number(voice));
    }

    // Saves the library, its drum voices named "Kit<n>", as a file of this editor at `path`;
    // the library's drum voices are then named "Lib<n>".
    bool saveKitFile(const QString& path) const
    {
        nameBank(2, 32, QStringLiteral("Kit"));
        const bool saved = console->synthMemory()->saveFile(path);
        nameBank(2, 32, QStringLiteral("Lib"));
        return saved;
    }

    IQuarnVoiceData* data = dynamic_cast<IQuarnVoiceData*>(console->MAPI_qself());
    TOwnerWindow owner{console};
    QMdiArea workspace;
    TMenuServices services;
    VoiceLibraryAddOn* addOn = new VoiceLibraryAddOn;
};

// A definition set whose second normal bank is named as a board bank: the import dialog leaves
// it out, so that the drum bank comes second in its bank list.
inline void secondBankNamedPlugIn(const TInstalledBundle& bundle)
{
    bundle.replace(QStringLiteral("VEKT5_7.tpm"),
                   "[Category1]\r\ncurrent=0\r\nname=Normal User 2\r\n",
                   "[Category1]\r\ncurrent=0\r\nname=Normal Plug-in 2\r\n");
}

namespace ImportFiles {

using C = CQuarnFileConverter;

// A file of an earlier model: its header, size and normal voice records, and where its probed
// voice appears in the import (bank and voice).
struct Form {
    const char* fileName;
    C::HeaderBlock (*header)();
    int size;
    int trailer;      // bytes after the image: the multi-part editor's file
    int records;      // first normal voice record
    int recordSize;
    int normalVoices; // records of normal voices
    int probedVoice;  // the file's normal voice that carries the probe name
    int bank, voice;  // where the import shows it
};

inline C::HeaderBlock vxaHeader() { return CVXAToKTVXAConverter::referenceBlock(); }
inline C::HeaderBlock vxdHeader() { return CVXDToVXAConverter::referenceBlock(); }
inline C::HeaderBlock vxcHeader() { return CVXCToVXAConverter::referenceBlock(); }
inline C::HeaderBlock vxbHeader() { return CVXBToVXAConverter::referenceBlock(); }

inline const Form kForms[] = {
    {"earlier.vxa", vxaHeader, C::kImageSize, 0, C::kNormalVoices.records,
     C::kNormalVoices.recordSize, 256, 130, 1, 2},
    {"multi.vxn", vxaHeader, C::kImageSize, 2048, C::kNormalVoices.records,
     C::kNormalVoices.recordSize, 256, 130, 1, 2},
    {"quarn.vxd", vxdHeader, CVXDToVXAConverter::kFileSize, 0, 26400, 880, 128, 127, 0, 127},
    {"rack.vxc", vxcHeader, CVXCToVXAConverter::kFileSize, 0, 5632,
     CVXCToVXAConverter::kNormalRecord, 256, 255, 1, 127},
    {"rackzt.vxb", vxbHeader, CVXBToVXAConverter::kFileSize, 0, 8192, 952, 256, 255, 1, 127},
};

inline const char kProbeName[] = "IMPORT 001";

// Every normal voice named "VOICE nnn", the probed one kProbeName.
inline QByteArray build(const Form& form)
{
    QByteArray data = ConverterFixture::file(form.size, form.header());
    for (int voice = 0; voice < form.normalVoices; ++voice) {
        const int record = form.records + voice * form.recordSize;
        const QByteArray name = voice == form.probedVoice
            ? QByteArray(kProbeName)
            : QStringLiteral("VOICE %1").arg(voice, 3, 10, QLatin1Char('0')).toLatin1();
        ConverterFixture::pokeText(data, record, name.constData());
    }
    return data + QByteArray(form.trailer, '\x3C');
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace ImportFiles
