// Named addresses on arbitrary text: the parse, the choice of the entry for server channels at
// the edges of every entry's range, and the symbolic-name query. The entries handed out must
// lie in the array the parse made (ASan) and a taken entry must be resolved.

#include "lookuputility.h"
#include "namedaddress.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <memory>

namespace {

// Malformed and unknown names are the normal case here: their warnings are not printed.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::abort();
    Q_UNUSED(message);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quiet);
    NS_LookupUtility::AddRef();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IMemAPI::TCompleteAddress parsed{0, nullptr};
    const int count = ParseNamedAddress(QString::fromLatin1(bytes), parsed);
    const std::unique_ptr<IMemAPI::TSingleAddress[]> entries(parsed.entries);
    if (count != parsed.count || count < 0 || count > kMaxAddressEntries
        || (count > 0) != (parsed.entries != nullptr))
        std::abort();

    for (int i = 0; i < count; ++i) {
        const IMemAPI::TSingleAddress& entry = parsed.entries[i];
        for (const int serverChannel :
             {entry.rangeStart - 1, int(entry.rangeStart), entry.rangeStart + entry.rangeLength - 1,
              entry.rangeStart + entry.rangeLength, 0, 32767}) {
            IMemAPI::TSingleAddress bound{};
            if (SelectAddressEntry(parsed, serverChannel, bound) && bound.element < 0)
                std::abort(); // an unresolved entry was bound
        }
    }

    const QByteArray text = bytes + '\0';
    IMemAPI::TSymbolQuery queries[2] = {{text.constData(), -1, -1}, {nullptr, -1, -1}};
    TranslateSymbolicNames(queries);
    return 0;
}
