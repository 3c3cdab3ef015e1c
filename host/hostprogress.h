#pragma once
// The host's progress handler for a total recall: the plug-in reports how far the recall has
// come and how it ended. The host prints each report (when given a printer) and keeps the last
// one. Reference counted; created with one reference; may be called from any thread.

#include "hostinterfaces.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace KtHost {

class CHostProgressHandler final : public IHXClientProgressHandler {
public:
    using Printer = std::function<void(const std::string&)>;

    explicit CHostProgressHandler(Printer print = {});

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT HXProgress(ULONG reserved, ULONG current, ULONG total, const char16_t* text) override;
    HRESULT HXCompleted(ULONG reserved, HRESULT result) override;

    struct Progress {
        ULONG current = 0;
        ULONG total = 0;
        std::string text;   // UTF-8
    };
    std::optional<Progress> lastProgress() const;
    int progressReports() const;
    // The result of the recall once it has completed.
    std::optional<HRESULT> completion() const;

private:
    ~CHostProgressHandler() = default;

    std::atomic<int> m_references{1};
    Printer m_print;
    mutable std::mutex m_mutex;
    std::optional<Progress> m_last;
    int m_reports = 0;
    std::optional<HRESULT> m_completion;
};

} // namespace KtHost
