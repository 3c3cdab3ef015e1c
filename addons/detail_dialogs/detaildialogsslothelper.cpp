/*
 * Each slot turns a request from a detail form into an editor id of the dialogs add-on and passes
 * it to openSelector(), which asks the shell to open that editor. The slots that take a number
 * check it first, because the id is computed from it.
 */
#include "detaildialogsslothelper.h"

#include "iclientservices.h"
#include "moduleguids.h"

#include <QWidget>

DetailDialogsSlotHelper::DetailDialogsSlotHelper(IClientServices* clientServices)
    : m_clientServices(clientServices)
{
}

void DetailDialogsSlotHelper::openSelector(int editorId) const
{
    if (!m_clientServices)
        return;
    QWidget* window = nullptr;
    m_clientServices->CS_openEditor(DialogsModule::guid, editorId, &window, nullptr, true);
}

void DetailDialogsSlotHelper::slotArpTypeSelect()
{
    openSelector(DialogsModule::kArpeggioTypeEditor);
}

void DetailDialogsSlotHelper::slotWaveTypeSelect(int nElement)
{
    // Both ends count: 0 and 4 go through, while -1 and 5 open nothing.
    if (nElement < 0 || nElement > 4)
        return;
    openSelector(DialogsModule::elementWaveEditor(nElement));
}

void DetailDialogsSlotHelper::slotDrumWaveTypeSelect()
{
    openSelector(DialogsModule::kDrumKeyWaveEditor);
}

void DetailDialogsSlotHelper::slotDrumVoiceSelect()
{
    openSelector(DialogsModule::kFirstVoiceSelectEditor);
}

void DetailDialogsSlotHelper::slotArpSFAssignTypeSelect(int nSFAssign)
{
    // Any other value would open an unrelated editor of the dialogs add-on (0: a wave list).
    if (nSFAssign < 1 || nSFAssign > 5)
        return;
    openSelector(DialogsModule::arpeggioSubFunctionEditor(nSFAssign));
}
