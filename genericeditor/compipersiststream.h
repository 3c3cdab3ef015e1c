#pragma once
// Project persistence: the host saves the editor's state (preferences, the console's document
// data and the layout of the editor windows) into its project and loads it back through this
// aggregated object of the main component. The console writes and reads the chunk itself.

#include "componentobject.h"

class CompIHXInitialise;

class CompIPersistStream : public TComponentObject<IPersistStream> {
public:
    // The largest chunk a save writes, and the largest a load accepts.
    static constexpr uint32_t kSizeMax = 0x1000000;

    CompIPersistStream(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);

    HRESULT GetClassID(Z_GUID* id) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, bool clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // The GUI thread's part of a load posted from a host thread: before the connection has made
    // the console the component keeps the stream until it has; else the load runs now.
    void loadOnGuiThread(IStream* stream);

protected:
    ~CompIPersistStream() override = default;

private:
    CompIHXInitialise* component() const;
};
