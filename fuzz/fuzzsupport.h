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
#include <QStandardPaths>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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
    size_t left() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Applies the input's edits to `image`: each edit is a 3-byte big-endian offset (taken modulo
// the image size), a length byte, and that many bytes written from the offset on, cut at the
// image's end. A fuzzer rarely hits a fixed file size by itself; this keeps the size and lets
// it reach any byte of the image.
inline void applyEdits(QByteArray& image, Input& in)
{
    if (image.isEmpty())
        return;
    while (in.left() >= 4) {
        const qsizetype offset = static_cast<qsizetype>(in.bigEndian(3)) % image.size();
        const QByteArray bytes = in.take(in.byte());
        const qsizetype n = std::min(bytes.size(), image.size() - offset);
        std::memcpy(image.data() + offset, bytes.constData(), static_cast<size_t>(n));
    }
}

// A file of a fixed shape, damaged as the input says: a control byte (bit 0: cut the file at a
// 3-byte big-endian offset taken modulo its size), then the edits of applyEdits.
inline QByteArray damaged(const QByteArray& valid, Input& in)
{
    QByteArray bytes = valid;
    const uint8_t control = in.byte();
    if ((control & 1) && !bytes.isEmpty())
        bytes.truncate(static_cast<qsizetype>(in.bigEndian(3)) % bytes.size());
    applyEdits(bytes, in);
    return bytes;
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
