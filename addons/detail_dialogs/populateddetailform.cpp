/*
 * Emits the frame's set-up and refresh signals once a console is there, and starts label fitting
 * on the first showing.
 */
#include "populateddetailform.h"

#include "controlutilities.h"

#include <QLabel>

void CPopulatedDetailForm::connectMemAPI()
{
    if (!memapi())
        return;
    Q_EMIT signalInitialise();
    Q_EMIT signalUpdateTabs();
}

void CPopulatedDetailForm::showEvent(QShowEvent* event)
{
    if (m_fitLabelTexts) {
        // Cleared first, so later showings don't start the fitting again.
        m_fitLabelTexts = false;
        for (QLabel* label : findChildren<QLabel*>())
            NS_Utilities::keepTextFitted(label);
    }
    CDetailForm::showEvent(event);
}
