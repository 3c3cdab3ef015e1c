#pragma once
// Synthetic voice drags for the bank views: payload bytes under the voice type, delivered to a
// view's viewport as the window system delivers them.

#include "LibraryDragObjects.h"
#include "voicedrag.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>

#include <memory>

inline std::unique_ptr<QMimeData> voiceMime(const QByteArray& payload,
                                            const QString& firstFormat = QString())
{
    auto mime = std::make_unique<QMimeData>();
    if (!firstFormat.isEmpty())
        mime->setData(firstFormat, "x");
    mime->setData(QString::fromLatin1(kVoiceDragMimeType), payload);
    return mime;
}

// The payload of a drag this process starts.
inline QByteArray ownPayload(void* importFile, int bank, int first, int last, IMemAPI* console)
{
    std::unique_ptr<QMimeData> mime(QVoiceDrag::create(importFile, bank, first, last, console));
    return mime->data(QString::fromLatin1(kVoiceDragMimeType));
}

// Where the item of `voice` lies in the view's viewport (scrolled into sight first).
inline QPoint pointOfVoice(QAbstractItemView& view, IVoiceList& list, int voice)
{
    for (ZVoiceItem* item = list.begin(); item; item = list.next()) {
        if (item->voice() != voice)
            continue;
        if (auto* row = dynamic_cast<QTreeWidgetItem*>(item)) {
            auto& tree = static_cast<QTreeWidget&>(view);
            tree.scrollToItem(row);
            return tree.visualItemRect(row).center();
        }
        auto* entry = dynamic_cast<QListWidgetItem*>(item);
        auto& icons = static_cast<QListWidget&>(view);
        icons.scrollToItem(entry);
        return icons.visualItemRect(entry).center();
    }
    return {};
}

inline bool enterAccepted(QAbstractItemView& view, const QMimeData& mime, const QPoint& at)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(view.viewport(), &enter);
    return enter.isAccepted();
}

inline void dropAt(QAbstractItemView& view, const QMimeData& mime, const QPoint& at,
                   Qt::DropAction action)
{
    QDropEvent drop(at, action, &mime, Qt::LeftButton,
                    action == Qt::CopyAction ? Qt::ControlModifier : Qt::ShiftModifier);
    drop.setDropAction(action);
    QCoreApplication::sendEvent(view.viewport(), &drop);
}
