/*
 * Carries the editor's project state between a host stream and the console, which it reaches
 * through the outer main component. Save and Load first offer the host's stream to the console,
 * and turn to a length-prefixed byte block only when it answers NotImplemented. A load that comes
 * on a host thread before there is a console is read at once, then posted, and comes back through
 * loadOnGuiThread, which defers it or runs Load again.
 */
#include "compipersiststream.h"

#include "chunkstream.h"
#include "compihxinitialise.h"
#include "hoststreamio.h"
#include "imemapi.h"
#include "marshallers.h"
#include "quarnimemapi.h"
#include "userinterfaceserver.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

CompIPersistStream::CompIPersistStream(IUnknown* outer, const Z_GUID& factoryId,
                                       bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompIPersistStream, kIID_IPersistStream>)
{
}

CompIHXInitialise* CompIPersistStream::component() const
{
    // An outer object of another class gives null here, just as no outer does, so callers test the
    // result before using it.
    return m_outer ? dynamic_cast<CompIHXInitialise*>(m_outer) : nullptr;
}

HRESULT CompIPersistStream::GetClassID(Z_GUID* id)
{
    if (!id || !component())
        return KtResult::Failure;
    *id = CompIHXInitialise::guid;
    return KtResult::Ok;
}

HRESULT CompIPersistStream::IsDirty()
{
    CompIHXInitialise* main = component();
    // Ok means there are unsaved changes; a clean document and a missing component both answer
    // Failure.
    return main && main->documentDirty() ? KtResult::Ok : KtResult::Failure;
}

HRESULT CompIPersistStream::Save(IStream* stream, bool clearDirty)
{
    CompIHXInitialise* main = component();
    if (!main || !main->userInterfaceServer() || !main->console() || !stream)
        return KtResult::Failure;
    IMemAPI* console = main->console();
    HRESULT result = HRESULT(console->MAPI_saveIStream(stream));
    // Any other answer is final, errors included: the fallback must not add a second form to a
    // stream the console has handled.
    if (result != KtResult::NotImplemented)
        return result;

    // A console that does not write the chunk itself: the shell's own form, the length and the
    // bytes of the console's stream.
    QByteArray bytes;
    QDataStream data(&bytes, QIODevice::WriteOnly);
    data.setVersion(QDataStream::Qt_3_3);
    result = HRESULT(console->MAPI_saveViaStream(data));
    if (result != KtResult::Ok)
        return result;
    if (clearDirty)
        main->setDocumentDirty(false);
    result = HRESULT(write_int4(stream, ULONG(bytes.size())));
    if (result != KtResult::Ok)
        return result;
    ULONG done = 0;
    result = stream->Write(bytes.constData(), ULONG(bytes.size()), &done);
    // A short write counts as failure even when the stream reports Ok: with 1000 bytes to write
    // and done at 600, the project would be cut off.
    return result == KtResult::Ok && done != ULONG(bytes.size()) ? KtResult::Failure : result;
}

HRESULT CompIPersistStream::Load(IStream* stream)
{
    CompIHXInitialise* main = component();
    if (!main || !main->userInterfaceServer())
        return KtResult::Failure;
    IMemAPI* console = main->console();
    if (!console) {
        // The host loads its project before it connects: the load waits on the GUI thread, where
        // the connection makes the console. The chunk is read and checked whole now, so that the
        // host hears of a project the console would refuse, and does not save over it.
        if (NS_Utilities::mainThreadRunning())
            return KtResult::Failure;
        QByteArray chunk;
        if (const HRESULT checked = HRESULT(QuarnIMemAPI::readCheckedChunk(stream, chunk));
            checked != KtResult::Ok)
            return checked;
        auto* held = new CChunkStream(std::move(chunk), stream);
        TSimpleMarshaller::post(new IPersistStream_Load_params(this, held));
        // Gives up the local reference only after the posted record has been built with the
        // stream.
        held->Release();
        return KtResult::Ok;
    }
    HRESULT result = HRESULT(console->MAPI_loadIStream(stream));
    if (result != KtResult::NotImplemented)
        return result;

    QByteArray bytes;
    result = HRESULT(readChunkBody(stream, kSizeMax, bytes));
    if (result != KtResult::Ok)
        return result;
    // The version must match the one Save sets, or the console would decode the values differently
    // from how they were written.
    QDataStream data(bytes);
    data.setVersion(QDataStream::Qt_3_3);
    return HRESULT(console->MAPI_loadViaStream(data));
}

void CompIPersistStream::loadOnGuiThread(IStream* stream)
{
    CompIHXInitialise* main = component();
    // The console may have appeared since the load was posted, so this is asked again here. A
    // disposed component gets no deferred load; without a console, Load then answers Failure on
    // this thread.
    if (main && !main->console() && !main->disposed())
        main->deferProjectLoad(stream);
    else
        Load(stream);
}

HRESULT CompIPersistStream::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return KtResult::Failure;
    size->QuadPart = kSizeMax;
    return KtResult::Ok;
}
