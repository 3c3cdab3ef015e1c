#pragma once
// The shell's event filter: the host hands it the MIDI events of its ports. So far it keeps the
// list of port pairs and whether it is enabled; taking events into its ring and the MIDI input
// thread build on it.

#include "componentobject.h"

#include <QRecursiveMutex>

#include <vector>

class TInputOutput;

class CompIHXEventFilter : public TComponentObject<IHXEventFilter> {
public:
    CompIHXEventFilter(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);

    HRESULT HXOnEvents(IHXEventQueue* queue, const tagHXQSTATUS& status) override;
    HRESULT HXGetSupportedTimeFormats(_HXTIME_FORMAT* first, _HXTIME_FORMAT* second,
                                      ULONG* flags) override;
    HRESULT HXSetTimeFormat(_HXTIME_FORMAT format) override;

    void setEnable(bool on);
    bool isEnable() const;

    // The port pairs the filter delivers to; the main component fills them at each connection.
    void resizePortPairs(int count);
    void setPortPair(int index, TInputOutput* pair);
    void clearPortPairs();
    std::vector<TInputOutput*> portPairs() const;

protected:
    ~CompIHXEventFilter() override = default;

private:
    mutable QRecursiveMutex m_lock;
    std::vector<TInputOutput*> m_portPairs;
    bool m_enabled = false;
};
