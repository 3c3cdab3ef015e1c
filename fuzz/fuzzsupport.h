#pragma once
// Helpers shared by the fuzz targets: reading an input as a stream of choices, patching a
// valid-shaped image with the input's edits, and the model built once from the installed
// definition set of the build's bundle.

#include "corefoundation.h"
#include "prmctrl.h"
#include "synthmemory.h"
#include "tmidiproxyinout.h"
#include "utilities.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace KtFuzz {

// The input read front to back; past its end every read gives 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t bigEndian(int bytes)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | byte();
        return value;
    }
    // Up to `count` bytes, fewer at the end of the input.
    QByteArray take(size_t count)
    {
        const size_t n = count < left() ? count : left();
        QByteArray bytes(reinterpret_cast<const char*>(m_data + m_pos), static_cast<qsizetype>(n));
        m_pos += n;
        return bytes;
    }
    QByteArray rest() { return take(left()); }
    // The rest of the input into `bytes`, whose buffer is reused.
    void copyRest(QByteArray& bytes)
    {
        bytes.resize(static_cast<qsizetype>(left()));
        std::memcpy(bytes.data(), m_data + m_pos, left());
        m_pos = m_size;
    }
    size_t left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Where an edit of the input lands in an image of `size` bytes. Without anchors: a 3-byte
// big-endian offset taken modulo the size (any byte of the image). With anchors (the offsets
// of a format's fields in a valid image): a 2-byte big-endian anchor number taken modulo their
// count, then a signed byte added to that anchor, so that most edits hit a field the reader
// tests rather than the data between them. Answers -1 for a position outside the image.
class Positions {
public:
    Positions() = default;
    explicit Positions(std::vector<qsizetype> anchors) : m_anchors(std::move(anchors)) {}

    qsizetype next(Input& in, qsizetype size) const
    {
        if (size <= 0)
            return -1;
        if (m_anchors.empty())
            return static_cast<qsizetype>(in.bigEndian(3)) % size;
        const qsizetype anchor = m_anchors[in.bigEndian(2) % m_anchors.size()];
        const qsizetype at = anchor + static_cast<int8_t>(in.byte());
        return at >= 0 && at < size ? at : -1;
    }

private:
    std::vector<qsizetype> m_anchors;
};

// Applies the input's edits to `size` bytes at `image`: each edit is a position (Positions),
// a length byte, and that many bytes written from the position on, cut at the image's end. A
// fuzzer rarely hits a fixed file size by itself; this keeps the size and lets it reach any
// byte of the image.
inline void applyEdits(char* image, qsizetype size, Input& in, const Positions& at = {})
{
    while (size > 0 && in.left() >= 4) {
        const qsizetype offset = at.next(in, size);
        const QByteArray bytes = in.take(in.byte());
        if (offset < 0)
            continue;
        const qsizetype n = std::min(bytes.size(), size - offset);
        std::memcpy(image + offset, bytes.constData(), static_cast<size_t>(n));
    }
}

inline void applyEdits(QByteArray& image, Input& in, const Positions& at = {})
{
    applyEdits(image.data(), image.size(), in, at);
}

// A file of a fixed shape, damaged as the input says, made in `bytes` (whose buffer is reused
// from one input to the next: no large allocation per input): a control byte (bit 0: cut the
// file at a position, see Positions), then the edits of applyEdits.
inline void damageInto(const QByteArray& valid, QByteArray& bytes, Input& in,
                       const Positions& at = {})
{
    bytes.resize(valid.size());
    std::memcpy(bytes.data(), valid.constData(), static_cast<size_t>(valid.size()));
    const uint8_t control = in.byte();
    if (control & 1) {
        const qsizetype cut = at.next(in, bytes.size());
        if (cut >= 0)
            bytes.truncate(cut);
    }
    applyEdits(bytes, in, at);
}

inline QByteArray damaged(const QByteArray& valid, Input& in, const Positions& at = {})
{
    QByteArray bytes;
    damageInto(valid, bytes, in, at);
    return bytes;
}

// Writes `bytes` over the file at `path` (one file reused for every input, where a path is the
// only way in); the process stops when it cannot.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// A port pair that drops what the engine sends.
class NullPort : public TMIDIProxyInOut {
public:
    int read(int, const void*, bool, bool) override { return 0; }
    int write(int, const void*) override { return 0; }
    QUuid portIdentity(int) const override { return QUuid(); }
    long selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }
};

#ifdef KT_FUZZ_BUNDLE_DIR
// The build's bundle as the plug-in's, with standard paths in test mode, so that nothing touches
// the user's settings.
inline void useBuildBundle()
{
    static const bool registered = [] {
        QStandardPaths::setTestModeEnabled(true);
        KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                         QStringLiteral(KT_FUZZ_BUNDLE_DIR));
        return true;
    }();
    (void)registered;
}

// A model built on the build's bundle, given a port pair that drops what it sends; the process
// stops when the definition set did not build.
template <class Model>
Model* withNullPort(Model* built, bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "the installed definition set did not build\n");
        std::abort();
    }
    static NullPort port;
    built->SetMIDI(&port, 0);
    return built;
}

// The controller on the installed definition set of the build's bundle, built on first use and
// kept for the process.
inline CPrmCtrl& model()
{
    static CPrmCtrl* controller = [] {
        useBuildBundle();
        auto* built = new CPrmCtrl(nullptr);
        return withNullPort(built, built->CreatePrmCtrl(0));
    }();
    return *controller;
}

// The console's synth memory front (with a controller of its own) on the same definition set,
// built on first use and kept for the process.
inline CSynthMemory& front()
{
    static CSynthMemory* memory = [] {
        useBuildBundle();
        auto* built = new CSynthMemory(nullptr);
        return withNullPort(built, built->bankController() != nullptr);
    }();
    return *memory;
}
#endif

} // namespace KtFuzz
