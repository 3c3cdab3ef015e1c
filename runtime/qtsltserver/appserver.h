#pragma once
// The Qt application server: runs a Qt application inside a host process, pumped by a 1 ms
// event-loop timer on the host's main loop, and owns the process-wide marshalling dispatcher.

#include <cstdint>

class QApplication;
class QRecursiveMutex;
class CMarshallDispatcher;

class CAppServer {
public:
    static CAppServer* Instance();
    void release();
    void use();
    int32_t usageCount() const;
    QApplication* app() const;
    static CMarshallDispatcher* MS();
    CMarshallDispatcher* ms() const;
    static void PrepareForBusyAction();

    static QRecursiveMutex* s_lock;
    static CAppServer* s_singleton;
    static QApplication* s_application;
    static CMarshallDispatcher* s_marshallDispatcher;

private:
    CAppServer();
    ~CAppServer();
    int32_t m_useCount;
};
