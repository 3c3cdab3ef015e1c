// The definition-file reader on arbitrary file bytes: parses them, then asks for every section
// and key the file itself names (as the model's readers do) and splits each value found with
// the delimiter sets and field readers the model uses.

#include "inifilejob.h"
#include "inifilejobcache.h"

#include <QByteArray>
#include <QList>

#include <iterator>

namespace {

// Names a file gives: "[name]" section lines and "key=" item lines, cut to the reader's sizes.
struct Names {
    QList<QByteArray> sections;
    QList<QByteArray> keys;
};

Names namesIn(const QByteArray& bytes)
{
    constexpr int kMost = 16; // enough to reach every kind of line without slowing each run
    Names names;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && names.sections.size() < kMost) {
            const qsizetype close = line.indexOf(']');
            names.sections.append(line.mid(1, close < 0 ? -1 : close - 1)
                                      .left(CIniFileJob::kTextSize - 1));
        } else if (const qsizetype eq = line.indexOf('='); eq > 0 && names.keys.size() < kMost) {
            names.keys.append(line.left(eq).trimmed().left(CIniFileJob::kTextSize - 1));
        }
    }
    return names;
}

void splitValue(CIniFileJob& job, const char* value, uint8_t choice)
{
    static const char* const kDelimiters[] = {"\t,", ",", " \t", "\t", ",. ", ""};
    const char* delimiters = kDelimiters[choice % std::size(kDelimiters)];
    char token[CIniFileJob::kTextSize];
    job.Get1stStrToken(value, delimiters, token);
    for (int i = 0; i < 8; ++i)
        job.Get2ndStrToken(token);
    QString text;
    job.Get1stStrToken(value, delimiters, text);
    job.Get2ndStrToken(text);
    job.Get1stNumToken(value, delimiters);
    for (int i = 0; i < 8; ++i)
        job.Get2ndNumToken();
    job.Get1stHexToken(value, delimiters);
    for (int i = 0; i < 8; ++i)
        job.Get2ndHexToken();

    // Fixed-width fields: the out buffer holds one field, as at the callers.
    const int width = 1 + choice % 8;
    char field[CIniFileJob::kTextSize];
    for (int a = -1; a < 6; ++a) {
        job.GetStrToken(value, field, a, width);
        job.GetNumToken(value, a, width);
        job.GetNumToken(value, a);
    }
    CIniFileJob::DecimalValue(value);
    CIniFileJob::HexValue(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CIniFileJobCache parsed(bytes);
    CIniFileJob job(&parsed);
    const Names names = namesIn(bytes);

    uint8_t choice = size > 0 ? data[0] : 0;
    QList<QByteArray> parents = names.sections.mid(0, 1);
    parents.prepend(QByteArray());
    for (const QByteArray& section : names.sections) {
        for (const QByteArray& parent : parents) {
            if (!job.GetSection(section.constData(), parent.isNull() ? nullptr : parent.constData()))
                continue;
            for (const QByteArray& key : names.keys) {
                for (int n = 0; n < 2; ++n) {
                    char value[CIniFileJob::kValueSize];
                    int number = 0;
                    job.GetItem(key.constData(), number, n);
                    if (job.GetItem(key.constData(), value, n) && n == 0)
                        splitValue(job, value, choice++);
                }
            }
        }
    }
    // The same questions through the QString interface of the parsed file.
    for (const QByteArray& section : names.sections.mid(0, 4)) {
        QString stored;
        parsed.HasSection(QString::fromLatin1(section), QString(), stored);
        for (const QByteArray& key : names.keys.mid(0, 4)) {
            QString out;
            int number = 0;
            parsed.GetItem(QString::fromLatin1(section), QString::fromLatin1(key), out, 0);
            parsed.GetItemNum(QString::fromLatin1(section), QString::fromLatin1(key), number, 1);
        }
    }
    return 0;
}
