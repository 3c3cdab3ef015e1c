#pragma once
// Sharing of cut image frames between controls with identical pictures. A window that also
// derives from TCacheServer keeps one data record per key; a control asks the first server
// among its parents for the record of its key and uses what it gets back. No window of the
// editor is a cache server at present, so every control keeps its own data.

#include <QMap>
#include <QMutex>
#include <QString>

class QWidget;

// Data a control may share through a cache server: a reference count (the users of the
// record) and the key it was offered under (cleared once the server keeps it).
class TCachedData {
public:
    TCachedData() = default;
    virtual ~TCachedData();
    TCachedData(const TCachedData&) = delete;
    TCachedData& operator=(const TCachedData&) = delete;

    int refCount = 0;
    QString key;
};

// An additional base of a window. It owns the records it keeps and releases them only when
// it goes; the controls that share a record never delete it.
class TCacheServer {
public:
    TCacheServer() = default;
    ~TCacheServer();
    TCacheServer(const TCacheServer&) = delete;
    TCacheServer& operator=(const TCacheServer&) = delete;

    // The first widget from start upwards that is also a cache server, or null. caption, when
    // given, receives that widget's window title. GUI thread (walks the widget tree).
    static TCacheServer* FindCacheServer(QWidget* start, QString* caption);

    // The record kept under key: the one already there (data is then deleted), else data
    // itself, kept from now on with its own key cleared. The result has one more user. Null
    // for null data.
    TCachedData* insert(const QString& key, TCachedData* data);

private:
    QMutex m_mutex;
    QMap<QString, TCachedData*> m_entries;
};
