// The control-surface manager's template reader on arbitrary file bytes: the support check and
// every section reader over one parsed input, which serves as its "parts.ini" as well. The
// addresses are checked against the MIDI types of the installed definition set; the readers'
// message boxes are answered at once.

#include "dialogs.h"
#include "fuzzsupport.h"
#include "inifilejobcache.h"
#include "remotectrlmng.h"

namespace {

class SilentDialogs : public NS_Utilities::CDialogs {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon, QWidget*, const QString&,
                                        const QString&, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        return QMessageBox::Ok;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static SilentDialogs dialogs;
    NS_Utilities::CDialogs::replace(&dialogs);
    KtFuzz::model();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CIniFileJobCache parsed(bytes);
    CRemoteCtrlMng manager;
    manager.SetPrmCtrl(&KtFuzz::model());
    manager.CheckTempFileSupport(&parsed, QStringLiteral("TQ8"));
    manager.ReadTemplate(&parsed, &parsed);
    manager.SearchKnobCombNumber(size > 0 ? data[0] : 0, true);
    return 0;
}
