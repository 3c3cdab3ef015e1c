#include "replacedfile.h"

namespace KtPlatform {

bool writeWhole(QIODevice& device, const char* data, qint64 length)
{
    while (length > 0) {
        const qint64 done = device.write(data, length);
        if (done <= 0)
            return false;
        data += done;
        length -= done;
    }
    return true;
}

TReplacedFile::TReplacedFile(const QString& path) : m_file(path)
{
    m_file.setDirectWriteFallback(false);
}

TReplacedFile::~TReplacedFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void TReplacedFile::failed()
{
    if (m_file.error() != QFileDevice::NoError)
        m_cause = m_file.errorString();
}

bool TReplacedFile::open()
{
    m_cause.clear();
    m_old = fileStatus(m_file.fileName());
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    failed();
    return false;
}

bool TReplacedFile::write(const char* data, qint64 length)
{
    if (writeWhole(m_file, data, length))
        return true;
    cancel();
    return false;
}

void TReplacedFile::cancel()
{
    failed();
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool TReplacedFile::commit()
{
    if (m_old.exists && !giveModeAndOwner(m_file.handle(), m_old, &m_cause)) {
        m_file.cancelWriting();
        return false;
    }
    if (m_file.commit())
        return true;
    failed();
    return false;
}

} // namespace KtPlatform
