#pragma once
// In-place number editor: a line edit laid over the parent widget in which the user types a
// value. The line edit is a named child of the parent, created on first use and kept.

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace NS_Utilities {

class CNumEdit : public QObject {
    Q_OBJECT
public:
    CNumEdit(QWidget* parent, const char* name);

    // Shows text (a trailing unit dropped) formatted with the printf format, all selected. A
    // format that does not take the one number given is replaced by "%.1f".
    void doEdit(const QString& text, const char* format);
    // Null when the parent is no widget.
    QLineEdit* editBox();

Q_SIGNALS:
    void numberProposed(double value);

public Q_SLOTS:
    void acceptInput();
    void abortInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace NS_Utilities
