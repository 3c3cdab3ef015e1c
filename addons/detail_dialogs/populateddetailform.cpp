#include "populateddetailform.h"

void CPopulatedDetailForm::connectMemAPI()
{
    if (!memapi())
        return;
    Q_EMIT signalInitialise();
    Q_EMIT signalUpdateTabs();
}
