/*
 * Builds a dialog of one fixed size from a table of rows and runs it when a console is there. The
 * constructor only stores the shape and sets the dialog's properties; the widgets exist once
 * buildForm() has run.
 */
#include "detailform.h"

#include "detailformrows.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

CDetailForm::CDetailForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                         const TShape& shape)
    : QDialog(parent, flags), m_shape(shape)
{
    setModal(modal);
    setObjectName(QString::fromLatin1(name ? name : shape.className));
    setMinimumSize(shape.size);
    setMaximumSize(shape.size);
}

void CDetailForm::buildForm()
{
    m_widgets = NS_Forms::CFormBuilder(NS_Forms::formClasses(), NS_DetailForms::classDefaults(),
                                       m_shape.className)
                    .build(this, m_shape.rows);
    for (const QString& fault : std::as_const(m_widgets.faults))
        qWarning().noquote() << m_shape.className << fault;
    for (const QString& row : std::as_const(m_widgets.unregistered))
        qWarning().noquote() << m_shape.className << "no such class:" << row;
    // The form's own version, whatever the window that wraps it does with the slot later.
    CDetailForm::languageChange();
    // Minimum and maximum size both equal the shape's size, so Qt cuts a larger size hint back to
    // it.
    resize(minimumSizeHint().expandedTo(m_shape.size));
}

IMemAPI* CDetailForm::memapi() const
{
    return nullptr;
}

void CDetailForm::execute()
{
    // exec() runs an event loop of its own in which the dialog may be deleted; the guarded pointer
    // is null then.
    QPointer<CDetailForm> self(this);
    if (memapi())
        exec();
    if (self)
        deleteLater();
}

void CDetailForm::connectMemAPI() {}

void CDetailForm::languageChange()
{
    setWindowTitle(QCoreApplication::translate(m_shape.className, m_shape.caption));
}
