#pragma once
// The normal element editor's form: one element of a normal voice, with its element LFO, its
// wave name, the filter and EQ types and six graphs (note/velocity limits, pitch, filter and
// amplitude envelopes, filter, EQ). Every control names its parameter by an "FE" address,
// relative to the window's server channel, so one form serves all four elements: element n is
// bound to server channel n - 1. The form has no console of its own (memapi() is null); the
// editor window gives it one.

#include "formbuilder.h"

#include <QPixmap>
#include <QWidget>

class CEQEdit;
class CFilterEdit;
class CSimpleNotifier;
class IMemAPI;

class NormalElement : public QWidget {
    Q_OBJECT
public:
    // Without a name the form is called "NormalElement".
    explicit NormalElement(QWidget* parent = nullptr, const char* name = nullptr,
                           Qt::WindowFlags flags = {});
    ~NormalElement() override;

    virtual IMemAPI* memapi() const;
    // Element 1 to 4: its background and caption. Any other value changes nothing; it does
    // not rebind (the window sets it once, before it has a console).
    virtual void setElementIndex(unsigned short element);
    virtual unsigned short elementIndex() const;
    virtual void initComboBoxesFromMemAPI();

    // A widget of the form by its object name, when it is of class T.
    template <class T = QWidget>
    T* member(const QString& name) const
    {
        return qobject_cast<T*>(m_form.widget(name));
    }
    // What the build of the rows reported (classes missing, pictures unknown, faults).
    const NS_Forms::TFormWidgets& form() const { return m_form; }
    const QPixmap& background() const { return m_background; }
    // Whether the console's edit buffer holds a normal voice: the form takes input only then.
    bool editsNormalVoice() const { return m_editsNormalVoice; }

public Q_SLOTS:
    virtual void connectMemAPI();
    virtual void OnEnterCompareMode(bool entering);
    virtual void filterTypeChanged(int type);
    virtual void eqTypeChanged(int type);
    virtual void userOrPresetWaveSelected(int);
    virtual void waveSelectorClicked();
    virtual void waveNamesChanged();
    virtual void detailButtonClicked();
    virtual void OnEditBufferLoaded(short bank, short voice);
    virtual void halfDamperSwChanged(int);
    virtual void languageChange();

Q_SIGNALS:
    void detailClick();
    void openWaveSelect(int element);

protected:
    virtual void init();

private:
    NS_Forms::TFormWidgets m_form;
    unsigned short m_elementIndex = 0;
    CSimpleNotifier* m_filterTypeNotifier = nullptr;
    CSimpleNotifier* m_eqTypeNotifier = nullptr;
    CSimpleNotifier* m_waveNumberNotifier = nullptr;
    CEQEdit* m_eqGraph = nullptr;
    CFilterEdit* m_filterGraph = nullptr;
    QPixmap m_background;
    bool m_editsNormalVoice = true;
};
