/*
 * Finds the nearest parent window that keeps shared records and settles, under a lock, which
 * record stays for a key, counting its users.
 */
#include "cacheserver.h"

#include <QMutexLocker>
#include <QWidget>

TCachedData::~TCachedData() = default;

TCacheServer::~TCacheServer()
{
    qDeleteAll(m_entries);
}

TCacheServer* TCacheServer::FindCacheServer(QWidget* start, QString* caption)
{
    for (QWidget* w = start; w; w = w->parentWidget()) {
        if (auto* server = dynamic_cast<TCacheServer*>(w)) {
            if (caption)
                *caption = w->windowTitle();
            return server;
        }
    }
    return nullptr;
}

TCachedData* TCacheServer::insert(const QString& key, TCachedData* data)
{
    if (!data)
        return nullptr;
    QMutexLocker lock(&m_mutex);
    TCachedData*& entry = m_entries[key];
    // A new key starts as null here. Offering the kept record again only adds a user, since
    // deleting it would leave the entry dangling.
    if (entry && entry != data) {
        delete data;
    } else {
        entry = data;
        entry->key.clear();
    }
    ++entry->refCount;
    return entry;
}
