/*
 * Takes progress and completion reports for a recall, prints them and keeps the latest for the
 * host to query. A report's UTF-16 text becomes UTF-8 first, then goes to the printer, and only
 * then is stored under the mutex that the getters also take. The object's lifetime rests on its
 * reference count alone.
 */
#include "hostprogress.h"

#include "pluginloader.h"

namespace KtHost {

namespace {

constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80000004u);
// A text longer than this is cut: the plug-in's text is zero-terminated, but a missing end must
// not make the host read on without bound.
constexpr size_t kTextLimit = 4096;

// A null pointer gives an empty string. The limit counts UTF-16 units, not output bytes.
std::string utf8Of(const char16_t* text)
{
    std::string out;
    for (size_t i = 0; text && text[i] && i < kTextLimit; ++i) {
        char32_t code = text[i];
        // Looking one unit ahead stays within the text: text[i] is not zero, so the next unit is
        // at worst the terminator, which fails the range test.
        if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code < 0xE000) {
            // An unpaired surrogate has no valid UTF-8 form, so the replacement character stands
            // in.
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

} // namespace

CHostProgressHandler::CHostProgressHandler(Printer print) : m_print(std::move(print)) {}

HRESULT CHostProgressHandler::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return kNoInterface;
    // The handler has no identifier of its own at the boundary: it is only ever handed over.
    if (!SameIID(iid, kIID_IUnknown)) {
        *object = nullptr;
        return kNoInterface;
    }
    *object = static_cast<IUnknown*>(this);
    // The caller receives a reference of its own and must release it.
    AddRef();
    return 0;
}

ULONG CHostProgressHandler::AddRef()
{
    return ULONG(++m_references);
}

ULONG CHostProgressHandler::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    const int left = --m_references;
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT CHostProgressHandler::HXProgress(ULONG, ULONG current, ULONG total, const char16_t* text)
{
    Progress progress{current, total, utf8Of(text)};
    // The printer runs before the lock is taken, so it may call the getters without deadlock; they
    // still answer with the previous report.
    if (m_print)
        m_print("recall: " + std::to_string(current) + " of " + std::to_string(total)
                + (progress.text.empty() ? std::string() : ", " + progress.text));
    std::lock_guard lock(m_mutex);
    m_last = std::move(progress);
    ++m_reports;
    return 0;
}

HRESULT CHostProgressHandler::HXCompleted(ULONG, HRESULT result)
{
    if (m_print)
        m_print("recall completed: " + resultText(result));
    std::lock_guard lock(m_mutex);
    m_completion = result;
    return 0;
}

// Returns a copy, empty until the first report.
std::optional<CHostProgressHandler::Progress> CHostProgressHandler::lastProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_last;
}

int CHostProgressHandler::progressReports() const
{
    std::lock_guard lock(m_mutex);
    return m_reports;
}

std::optional<HRESULT> CHostProgressHandler::completion() const
{
    std::lock_guard lock(m_mutex);
    return m_completion;
}

} // namespace KtHost
