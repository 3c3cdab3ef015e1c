#pragma once
// The library file actions New, Open, Import, Save and Save As: short-lived editors without a
// window. Each asks for a file name where it needs one and hands the work to the console's
// document object by emitting one of its own signals through a connection that exists only for
// that emission; the console reads, converts, writes and reports errors itself.

#include "genericeditorplugin.h"

#include <QObject>
#include <QString>

class QWidget;

class FileIEditorExtensions : public QObject, public IEditorExtensions {
    Q_OBJECT
public:
    // The values are the action's identity; the dialogs add-on's editor ids in the comments.
    enum SaveType {
        Open = 0,   // editor 13
        Import = 1, // editor 14
        Save = 2,   // editor 15
        SaveAs = 3, // editor 33
        New = 4,    // editor 12
    };

    static const char* const filter_open;
    static const char* const filter_save;
    static const char* const file_extension;
    static const char* const filter_import_voice; // null: no filter

    // The parent becomes the QObject parent (and the parent of the overwrite question).
    FileIEditorExtensions(SaveType type, IGenericEditorPluginInterface* addOn, QWidget* parent);
    ~FileIEditorExtensions() override;

    SaveType saveType() const { return m_type; }

    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI* console) override;
    HRESULT EX_module(IGenericEditorPluginInterface** out) override;
    virtual IMemAPI* memapi() const { return m_console; }

public Q_SLOTS:
    // Runs the action when a console is known, then deletes the object (always).
    HRESULT EX_execute() override;

Q_SIGNALS:
    void fileNew();
    void fileOpen(const QString& name, const bool import);
    void fileSave(const QString& name);
    // A save that did not happen (dialog cancelled, overwrite refused): the console drops what
    // its save prompt left pending.
    void fileSaveCancelled();
    // The console takes a host's project load whose state still waits for the GUI thread: the
    // document's file name is then the loaded one.
    void showRestoredProjectState();

protected:
    void ExecNew();
    void ExecOpen();
    void ExecImport();
    void ExecSave();
    void ExecSaveAs();
    // The name to save under, ".vxa" appended to a name without a library file's extension;
    // null when cancelled. A name that begins with a dot is refused with a message, and the
    // dialog asks again.
    QString getSaveFileName();
    // Emits fileSave unless the name is empty or, with ask, the user declines to overwrite.
    // With documentsFile (a Save of the document's own file), a host's project load during the
    // question that gave the document another file makes the Save decide again.
    void DoSave(QString& name, bool ask, bool documentsFile = false);

private:
    // The action of the save type.
    void runAction();
    // The start folder of the Open dialog: the folder of the current library file, else the
    // process's current folder.
    QString openStartFolder() const;
    // The document's file name; a host's project load still on its way to the GUI thread is
    // taken first, so the name is the one of the voices a save writes.
    QString documentFileName();
    // Before New and Open replace the edit buffer: false when an unstored edit is to be kept
    // (the store question's Cancel, a store dialog that stored nothing) or this action went away
    // meanwhile. Leaves compare mode first.
    bool mayReplaceEditBuffer();
    // Asks for a file to open and emits fileOpen(name, import) unless cancelled, or unless the
    // edit buffer is to be kept.
    void openFile(const char* filter, bool import);
    // Connects the signal to the document object's slot of the same signature, runs emitSignal
    // and disconnects again.
    template <class Emit>
    void emitToConsole(const char* slot, const char* signal, Emit emitSignal);

    IMemAPI* m_console = nullptr;
    IGenericEditorPluginInterface* m_addOn; // not counted
    SaveType m_type;
};
