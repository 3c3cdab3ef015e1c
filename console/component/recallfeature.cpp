/*
 * Maps each transferable part of the instrument's state to a pair of synth memory calls, one that
 * sends it and one that requests it. recall() picks the call by direction and hands on the
 * receiver. The header and footer act on upload alone and frame the banks that the include feature
 * sends as one unit. That feature must be filled by Attach() before each upload, because its
 * recall() empties the queue, while the names and the count stay for the progress reports that
 * follow.
 */
#include "recallfeature.h"

#include "recalllogic.h"
#include "synthmemory.h"

std::atomic<bool> recall_feature::m_usingSpecialBulkRequest{true};

recall_multi::recall_multi() : recall_feature(QStringLiteral("Multi")) {}

bool recall_multi::recall(CSynthMemory* memory, bool upload, QObject* receiver, int interval)
{
    if (!memory)
        return true;
    // The interval matters to the request alone, and requestInterval() turns it into -1 once
    // special requests are switched off.
    if (upload)
        memory->sendMultiBulk(receiver);
    else
        memory->requestMultiBulk(receiver, requestInterval(interval));
    return true;
}

recall_current_voice::recall_current_voice() : recall_feature(QStringLiteral("Current")) {}

bool recall_current_voice::recall(CSynthMemory* memory, bool upload, QObject* receiver,
                                  int interval)
{
    if (!memory)
        return true;
    if (upload)
        memory->sendEditBufferBulk(receiver);
    else
        memory->requestEditBuffBulk(receiver, requestInterval(interval));
    return true;
}

recall_voice_bank::recall_voice_bank(const QString& name, int bank)
    : recall_feature(name), m_bank(bank)
{
}

bool recall_voice_bank::recall(CSynthMemory* memory, bool upload, QObject* receiver,
                               int interval)
{
    if (!memory)
        return true;
    if (upload)
        memory->sendUserVoiceBulk(m_bank, receiver);
    else
        memory->requestUserVoiceBulk(m_bank, receiver, requestInterval(interval));
    return true;
}

recall_header::recall_header() : recall_feature(QString::fromLatin1(RecallLogic::STR_MULTIPLE_HEADER))
{
}

bool recall_header::recall(CSynthMemory* memory, bool upload, QObject* receiver, int)
{
    if (memory && upload)
        memory->sendMultipleBulkHeader(receiver);
    return true;
}

recall_footer::recall_footer() : recall_feature(QString::fromLatin1(RecallLogic::STR_MULTIPLE_FOOTER))
{
}

bool recall_footer::recall(CSynthMemory* memory, bool upload, QObject* receiver, int)
{
    if (memory && upload)
        memory->sendMultipleBulkFooter(receiver);
    return true;
}

recall_includefeature::recall_includefeature(recall_feature* header, recall_feature* footer)
    : recall_feature(QString::fromLatin1(RecallLogic::STR_INCLUDEFEATURE)),
      m_header(header),
      m_footer(footer)
{
}

bool recall_includefeature::recall(CSynthMemory* memory, bool upload, QObject* receiver,
                                   int interval)
{
    if (!memory || !upload)
        return true;
    // Taking from the front keeps the order header, features, footer.
    while (!m_queue.isEmpty())
        m_queue.takeFirst()->recall(memory, true, receiver, interval);
    return true;
}

QString recall_includefeature::GetIncludedName() const
{
    // With two names attached, items 0 and 1 give a name; item 2, past the last feature, gives an
    // empty string.
    return m_currentItem >= 0 && m_currentItem < m_names.size() ? m_names.at(m_currentItem)
                                                                : QString();
}

bool recall_includefeature::CheckUpdateItem(int segment)
{
    // Repeated reports of one segment return false, so the caller counts each change of item once.
    if (segment == m_currentItem)
        return false;
    m_currentItem = segment;
    return true;
}

void recall_includefeature::Attach(QList<recall_feature*>& features)
{
    // Leftovers of an earlier upload must go first, or they would be sent again.
    m_queue.clear();
    m_names.clear();
    m_currentItem = 0;
    m_includedCount = 0;
    if (features.isEmpty())
        return;
    m_queue.append(m_header);
    while (!features.isEmpty()) {
        recall_feature* feature = features.takeFirst();
        m_names.append(feature->name());
        ++m_includedCount;
        m_queue.append(feature);
    }
    m_queue.append(m_footer);
}
