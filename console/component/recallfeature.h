#pragma once
// The units of a total recall: each feature uploads (editor to instrument) or downloads
// (instrument to editor) one part of the instrument's state through the synth memory. The bulk
// engine's reports go to the receiver given to recall(), the RecallLogic that runs the features.
//
// Threads: features are run by RecallLogic under the memory-API lock, on whatever thread moves
// the recall on (GUI, MIDI input or host thread).

#include <QList>
#include <QString>

#include <atomic>

class CSynthMemory;
class QObject;

class recall_feature {
public:
    explicit recall_feature(const QString& name) : m_name(name) {}
    virtual ~recall_feature() = default;
    recall_feature(const recall_feature&) = delete;
    recall_feature& operator=(const recall_feature&) = delete;

    // Starts the transfer; true also when there is no synth memory (nothing happens then).
    virtual bool recall(CSynthMemory* memory, bool upload, QObject* receiver, int interval) = 0;
    // The name the progress text shows.
    virtual QString GetIncludedName() const { return m_name; }
    // Uploads of this feature are joined into one multiple-bulk send.
    virtual bool needMultipleBulkControl() const { return true; }
    // A new segment of a multiple-bulk send: true when the shown item changed.
    virtual bool CheckUpdateItem(int) { return false; }
    virtual bool IsThereRemainingFeature() const { return false; }
    virtual bool IsThereIncludedFeature() const { return false; }

    const QString& name() const { return m_name; }

    // Downloads first ask with the interval in the request; cleared for the rest of a recall
    // when such a request goes unanswered, so that the plain form is used.
    static std::atomic<bool> m_usingSpecialBulkRequest;

protected:
    // The interval while special requests are used, else -1 (no interval byte).
    static int requestInterval(int interval)
    {
        return m_usingSpecialBulkRequest.load() ? interval : -1;
    }

private:
    QString m_name;
};

class recall_multi : public recall_feature {
public:
    recall_multi();
    bool recall(CSynthMemory* memory, bool upload, QObject* receiver, int interval) override;
    bool needMultipleBulkControl() const override { return false; }
};

class recall_current_voice : public recall_feature {
public:
    recall_current_voice();
    bool recall(CSynthMemory* memory, bool upload, QObject* receiver, int interval) override;
    bool needMultipleBulkControl() const override { return false; }
};

// A bank of user voices: bulk-send list `bank` and request list `bank` of the definition.
class recall_voice_bank : public recall_feature {
public:
    recall_voice_bank(const QString& name, int bank);
    bool recall(CSynthMemory* memory, bool upload, QObject* receiver, int interval) override;
    int bank() const { return m_bank; }

private:
    int m_bank;
};

// The storage header and footer that frame a multiple-bulk send; nothing on download.
class recall_header : public recall_feature {
public:
    recall_header();
    bool recall(CSynthMemory* memory, bool upload, QObject* receiver, int interval) override;
};

class recall_footer : public recall_feature {
public:
    recall_footer();
    bool recall(CSynthMemory* memory, bool upload, QObject* receiver, int interval) override;
};

// Uploads several features as one multiple-bulk send: header, the features, footer. Segments of
// the send name the included feature being sent.
class recall_includefeature : public recall_feature {
public:
    recall_includefeature(recall_feature* header, recall_feature* footer);
    bool recall(CSynthMemory* memory, bool upload, QObject* receiver, int interval) override;
    QString GetIncludedName() const override;
    bool CheckUpdateItem(int segment) override;
    bool IsThereRemainingFeature() const override { return m_currentItem < m_includedCount; }
    bool IsThereIncludedFeature() const override { return true; }

    // Takes every feature out of `features`, framed by the header and the footer; an empty list
    // leaves nothing to run.
    void Attach(QList<recall_feature*>& features);

private:
    int m_currentItem = 0;
    int m_includedCount = 0;
    QList<recall_feature*> m_queue; // not owned
    recall_feature* m_header;
    recall_feature* m_footer;
    QList<QString> m_names;
};
