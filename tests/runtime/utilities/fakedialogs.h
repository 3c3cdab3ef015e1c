#pragma once
// Answers the utilities library's dialogs from scripted replies and records what was shown.

#include "dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>

struct ShownMessage {
    QMessageBox::Icon icon;
    QWidget* parent;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

struct ShownFileDialog {
    QString start;
    QString filter;
    QString caption;
};

class FakeDialogs : public NS_Utilities::CDialogs {
public:
    FakeDialogs() { replace(this); }
    ~FakeDialogs() override { replace(nullptr); }

    QList<QMessageBox::StandardButton> answers;  // one per message box; Ok when none is left
    QStringList fileNames;                       // the file dialogs' answers; cancelled when none is left
    QString selectedFilter;                      // and the filter they report as chosen
    QList<ShownMessage> messages;
    QList<ShownMessage> notices;                 // the notices, with Ok as their button
    QStringList withdrawn;                       // the texts of the notices withdrawn
    QList<ShownFileDialog> fileDialogs;
    // Runs while each message box is up, as work its event loop runs would (a host's call).
    std::function<void()> whileShown;

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        messages.append({icon, parent, caption, text, buttons, defaultButton});
        const QMessageBox::StandardButton answer =
            answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        if (const auto shown = whileShown)
            shown();
        return answer;
    }
    void notice(QMessageBox::Icon icon, QWidget* parent, const QString& caption,
                const QString& text) override
    {
        notices.append({icon, parent, caption, text, QMessageBox::Ok, QMessageBox::Ok});
    }
    void withdrawNotice(const QString& text) override { withdrawn.append(text); }
    QString saveFileName(const QString& start, const QString& filter, const QString& caption,
                         QString* selected) override
    {
        return answerFileDialog(start, filter, caption, selected);
    }
    QString openFileName(const QString& start, const QString& filter, const QString& caption,
                         QString* selected) override
    {
        return answerFileDialog(start, filter, caption, selected);
    }

private:
    QString answerFileDialog(const QString& start, const QString& filter, const QString& caption,
                             QString* selected)
    {
        fileDialogs.append({start, filter, caption});
        if (selected)
            *selected = selectedFilter;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
};
