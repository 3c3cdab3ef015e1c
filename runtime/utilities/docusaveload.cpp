#include "docusaveload.h"

#include "carbonservices.h"
#include "dialogs.h"
#include "regularfile.h"
#include "replacedfile.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace NS_Utilities {

namespace {

constexpr OSType kCreator = 0x214B5137; // '!KQ7'

// Caption: the window's caption (else the fallback), followed by " - kind".
QString composeCaption(const QString& kind, QWidget* parent, const QString& fallback)
{
    const QString base = parent ? parent->window()->windowTitle() : fallback;
    if (base.isEmpty())
        return kind;
    return kind.isEmpty() ? base : base + QStringLiteral(" - %1").arg(kind);
}

void setCreator(const QString& path)
{
    FSSpec spec;
    FInfo info;
    if (qt_mac_create_fsspec(path, &spec) == noErr && FSpGetFInfo(&spec, &info) == noErr) {
        info.fdCreator = kCreator;
        FSpSetFInfo(&spec, &info); // a file system without Finder information is no failure
    }
}

// A document file larger than this is refused unread: no document of this system comes near it.
constexpr qint64 kMaxDocumentSize = 64 * 1024 * 1024;

QStringList pieces(const QVariant& value)
{
    return value.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

TDocuSaveLoad::TDocuSaveLoad() = default;
TDocuSaveLoad::~TDocuSaveLoad() = default;

QWidget* TDocuSaveLoad::dialogParent(QWidget* parent) const
{
    return parent ? parent : dynamic_cast<QWidget*>(const_cast<TDocuSaveLoad*>(this));
}

QString TDocuSaveLoad::caption(QWidget* parent, const QString& fallback) const
{
    return composeCaption(DSL_documentKind(), parent, fallback);
}

bool TDocuSaveLoad::DSL_documentDirty() const
{
    return m_dirty;
}

bool TDocuSaveLoad::DSL_documentSaved() const
{
    return m_saved;
}

int32_t TDocuSaveLoad::DSL_loadTest(QDataStream&, int)
{
    return KtResult::Ok;
}

QString TDocuSaveLoad::DSL_documentKind() const
{
    return QString();
}

QString TDocuSaveLoad::DSL_documentName() const
{
    if (m_documentName.isEmpty())
        m_documentName = QStringLiteral("Untitled %1").arg(m_untitledCounter++);
    return m_documentName;
}

QString TDocuSaveLoad::DSL_prompt() const
{
    QStringList kinds;
    for (int i = 0; i < m_extensions.size(); ++i)
        kinds << m_descriptions.value(i) + QStringLiteral("( *") + m_extensions.at(i) + QLatin1Char(')');
    return kinds.join(QStringLiteral(";;"));
}

QString TDocuSaveLoad::DSL_defaultExt()
{
    return m_extensions.value(0);
}

int TDocuSaveLoad::DSL_appendExt(QString& name, const QString& filter)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > name.lastIndexOf(QLatin1Char('/')))
        name.truncate(dot);
    if (!filter.isNull()) {
        for (int i = 0; i < m_extensions.size(); ++i) {
            if (filter.contains(m_extensions.at(i), Qt::CaseInsensitive)) {
                name += m_extensions.at(i);
                return i;
            }
        }
    }
    name += DSL_defaultExt();
    return 0;
}

void TDocuSaveLoad::DSL_replaceExtension(int index, const QString& extension)
{
    if (index >= 0 && index < m_extensions.size())
        m_extensions[index] = extension;
}

void TDocuSaveLoad::DSL_registerExtension(const QString& extension, const QString& description)
{
    m_extensions << extension;
    m_descriptions << description;
}

bool TDocuSaveLoad::DSL_checkFileFormat(const QString& text, const QVariant& value) const
{
    const QStringList parts = pieces(value);
    return parts.size() > 3 && parts.at(3) == text;
}

bool TDocuSaveLoad::DSL_checkFileFormat(float version, const QVariant& value) const
{
    const QStringList parts = pieces(value);
    if (parts.size() < 4)
        return false;
    // Same major version, and not older than the file's version.
    const float fileVersion = parts.at(1).toFloat();
    return int(version) == int(fileVersion) && version >= fileVersion;
}

int32_t TDocuSaveLoad::DSL_discardCurrentDocument(QWidget* parent, int)
{
    if (!cancelPopupWidgets())
        return KtResult::Cancelled;
    if (!DSL_documentDirty())
        return KtResult::Ok;
    QWidget* owner = dialogParent(parent);
    const auto answer = CDialogs::current().message(
        QMessageBox::Question, owner, caption(owner, QStringLiteral("Save Changes...")),
        QStringLiteral("Save changes to ") + DSL_documentName() + QLatin1Char('?'),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    switch (answer) {
    case QMessageBox::Yes:
        return DSL_save(parent, 0);
    case QMessageBox::No:
        m_dirty = false;
        m_saved = false;
        return KtResult::Ok;
    case QMessageBox::Cancel:
        return KtResult::Cancelled;
    default:
        return KtResult::Ok;
    }
}

int32_t TDocuSaveLoad::finishTransfer(int32_t result, int kind, QString& fileName)
{
    if (result != KtResult::Ok) {
        m_dirty = true;
        m_saved = false;
    } else if (kind == 0) {
        DSL_updateDocumentStatus(fileName);
    }
    return result;
}

int32_t TDocuSaveLoad::DSL_saveAs(QWidget* parent, int flag)
{
    m_saved = false;
    return DSL_save(parent, flag);
}

int32_t TDocuSaveLoad::DSL_save(QWidget* parent, int)
{
    // The file dialog's and the questions' loops may see the window go: later ones go over none.
    const QPointer<QWidget> owner(dialogParent(parent));
    CDialogs& dialogs = CDialogs::current();
    QString name = DSL_documentName();
    QString selectedFilter;
    if (!m_saved) {
        const QString answer = dialogs.saveFileName(name, DSL_prompt(),
                                                    QStringLiteral("Choose a filename to save under"),
                                                    &selectedFilter);
        if (answer.isEmpty())
            return KtResult::Cancelled;
        name = answer;
    }
    const int kind = DSL_appendExt(name, selectedFilter);
    const auto notSaved = [&](const QString& cause) {
        // The cause, and what to do: the document is still here, and the old file unchanged.
        dialogs.message(QMessageBox::Critical, owner, caption(owner, DSL_moduleName()),
                        cause.isEmpty()
                            ? QStringLiteral("Document \"%1\" not saved.").arg(name)
                            : QStringLiteral("Document \"%1\" not saved: %2.\nThe file is as it was "
                                             "and the document is kept: save it under another name "
                                             "or in another folder.")
                                  .arg(name, cause),
                        QMessageBox::Ok, QMessageBox::Ok);
        return KtResult::Failure;
    };
    // The new file is made beside the old one before anything is asked: a file that cannot be
    // replaced (a device node, a FIFO, a read-only file or folder) is said at once, never asked
    // about. The old file stays as it was until every byte of the new one is on the disk.
    KtPlatform::TReplacedFile file(name);
    if (!file.open())
        return notSaved(file.cause());
    if (!m_saved && QFile::exists(name)
        && dialogs.message(QMessageBox::Question, owner, caption(owner, QStringLiteral("Overwrite File?")),
                           QStringLiteral("A file called %1 already exists. Do you want to overwrite it?")
                               .arg(name),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            != QMessageBox::Yes) {
        file.cancel();
        return notSaved(QString());
    }
    // Written whole in one go, so that a short write goes on until the system says why.
    QByteArray bytes;
    int32_t result;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_3_3);
        result = DSL_saveViaStream(stream, kind);
    }
    if (result != KtResult::Ok) {
        file.cancel();
        return finishTransfer(result, kind, name);
    }
    if (!file.write(bytes.constData(), bytes.size()) || !file.commit()) {
        finishTransfer(KtResult::Failure, kind, name);
        return notSaved(file.cause());
    }
    setCreator(name);
    return finishTransfer(result, kind, name);
}

int32_t TDocuSaveLoad::DSL_okToLoad(QWidget* parent, int, QFile& file)
{
    // Only a regular file is opened: a FIFO or a device would be waited on or read without end.
    const QString name = file.fileName();
    const KtPlatform::TFileRead opened = KtPlatform::openRegularFile(file, name, kMaxDocumentSize);
    if (opened)
        return KtResult::Ok;
    QWidget* owner = dialogParent(parent);
    CDialogs::current().message(QMessageBox::Critical, owner, caption(owner, DSL_moduleName()),
                                QStringLiteral("Could not open '%1' for reading: %2")
                                    .arg(name, opened.cause),
                                QMessageBox::Ok, QMessageBox::Ok);
    return KtResult::Failure;
}

int32_t TDocuSaveLoad::DSL_load(QWidget* window, int flag)
{
    // The question's and the file dialog's loops may see the window go: later ones go over none.
    const QPointer<QWidget> parent(window);
    const bool wasDirty = m_dirty;
    if (const int32_t discarded = DSL_discardCurrentDocument(parent, flag); discarded != KtResult::Ok)
        return discarded;

    QString selectedFilter;
    QString name = CDialogs::current().openFileName(QString(), DSL_prompt(),
                                                    QStringLiteral("Choose a document to load"),
                                                    &selectedFilter);
    if (name.isEmpty()) {
        m_dirty = wasDirty && !m_saved;
        return KtResult::Cancelled;
    }
    // The filter decides the kind; the file opened is the one chosen, whatever the case of its
    // extension.
    QString kindName = name;
    const int kind = DSL_appendExt(kindName, selectedFilter);
    QFile file(name);
    const int32_t opened = DSL_okToLoad(parent, flag, file);
    if (opened < 0) {
        m_dirty = wasDirty;
        return opened;
    }
    int32_t tested;
    {
        QDataStream stream(&file);
        stream.setVersion(QDataStream::Qt_3_3);
        tested = DSL_loadTest(stream, kind);
    }
    file.seek(0);
    if (tested != 0) {
        QWidget* owner = dialogParent(parent);
        CDialogs::current().message(QMessageBox::Critical, owner, caption(owner, DSL_moduleName()),
                                    QStringLiteral("Different Kinds of Data!"), QMessageBox::Ok,
                                    QMessageBox::Ok);
        m_dirty = wasDirty;
        return KtResult::Failure;
    }

    DSL_eraseCurrentDocument(kind);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    int32_t result;
    {
        QDataStream stream(&file);
        stream.setVersion(QDataStream::Qt_3_3);
        result = DSL_loadViaStream(stream, kind);
    }
    file.close();
    return finishTransfer(result, kind, name);
}

} // namespace NS_Utilities
