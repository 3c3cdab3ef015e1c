#pragma once
// Document mix-in: dirty and saved states, a name, registered file kinds and the dialogs for
// discarding, saving and loading a document. Reading and writing are the document's own.
// Result codes: KtResult::Ok, Cancelled (the user cancelled), Failure; the document's own codes
// pass through unchanged.

#include <QString>
#include <QStringList>
#include <cstdint>

class QDataStream;
class QFile;
class QVariant;
class QWidget;

namespace NS_Utilities {

class TDocuSaveLoad {
public:
    TDocuSaveLoad();
    virtual ~TDocuSaveLoad();
    TDocuSaveLoad(const TDocuSaveLoad&) = delete;
    TDocuSaveLoad& operator=(const TDocuSaveLoad&) = delete;

    // The program's name: the caption of message boxes when no window caption exists.
    virtual QString DSL_moduleName() const = 0;
    virtual int32_t DSL_newSession() = 0;
    // The int arguments are the caller's; the base does not read them.
    virtual int32_t DSL_save(QWidget* parent, int);
    virtual int32_t DSL_okToLoad(QWidget* parent, int, QFile& file);
    virtual int32_t DSL_load(QWidget* parent, int);
    virtual int32_t DSL_saveAs(QWidget* parent, int);
    virtual bool DSL_documentDirty() const;
    virtual bool DSL_documentSaved() const;
    virtual int32_t DSL_saveViaStream(QDataStream& stream, int kind) = 0;
    virtual int32_t DSL_loadViaStream(QDataStream& stream, int kind) = 0;
    // Non-zero: the file holds another kind of data. Every file is acceptable here.
    virtual int32_t DSL_loadTest(QDataStream& stream, int kind);
    virtual void DSL_eraseCurrentDocument(int kind) = 0;
    virtual void DSL_updateDocumentStatus(QString& fileName) = 0;
    virtual QString DSL_hostAppName() const = 0;
    virtual QString DSL_documentKind() const;

    // "Untitled N" while the document has no name.
    QString DSL_documentName() const;
    // 0 when the document may be discarded (saved, not dirty, or the user said No).
    int32_t DSL_discardCurrentDocument(QWidget* parent, int);
    // The file dialogs' filter of the registered kinds.
    QString DSL_prompt() const;
    QString DSL_defaultExt();
    // Gives name the extension of the kind the filter names (else the default); answers that
    // kind's index.
    int DSL_appendExt(QString& name, const QString& filter);
    void DSL_replaceExtension(int index, const QString& extension);
    void DSL_registerExtension(const QString& extension, const QString& description);
    // value: text pieces separated by ";".
    bool DSL_checkFileFormat(const QString& text, const QVariant& value) const;
    bool DSL_checkFileFormat(float version, const QVariant& value) const;

    // The document's state; its users set and clear the dirty flag directly.
    bool m_dirty = false;
    bool m_saved = false;

protected:
    mutable QString m_documentName;
    QString m_fileName;
    QString m_text;

private:
    QWidget* dialogParent(QWidget* parent) const;
    QString caption(QWidget* parent, const QString& fallback) const;
    // After writing or reading: a failure leaves the document dirty and unsaved; a success in
    // the default kind gives the document to the file.
    int32_t finishTransfer(int32_t result, int kind, QString& fileName);

    QStringList m_extensions;   // with their dot; the first is the default
    QStringList m_descriptions;
    mutable int32_t m_untitledCounter = 1;
};

} // namespace NS_Utilities
