#pragma once
// The effect dialogs: insertion effect A and B, reverb and chorus. All four have one shape: a
// 367 x 349 dialog whose tab widget's first page holds a type selector and sixteen parameter rows
// in two columns (number label, "StaticText" name label, value field, fader); the reverb and
// chorus dialogs add a RETURN page with fixed rows (return, pan and, in the chorus, the send to
// the reverb). One description per form (TEffectFormSpec) holds what differs: the effect block's
// group, the numbering of the object names and a few exceptions; one builder makes the rows.
//
// The forms know nothing of effects: names, value lists and which rows are in use come from the
// console through the frame, which watches the type parameter and refreshes the pages whenever
// it changes.

#include "populateddetailform.h"

#include <QPoint>
#include <QSize>

#include <span>

namespace NS_EffectForms {

// A fixed row of the RETURN page: its caption, the parameter's name after the block's stem
// ("Return" makes "kNrmRevReturn"), and the label's place; the value field lies 20 pixels right
// of the label and as far below it as the label is high, the fader 70 pixels right of the field.
struct TReturnRow {
    const char* caption;
    const char* parameter;
    QPoint labelPos;
    QSize labelSize{80, 16};
};

struct TEffectFormSpec {
    const char* className;
    // The texts languageChange() sets; init() may replace the caption and the first tab label.
    const char* caption;
    const char* tabLabel;
    const char* initCaption;  // null: init() keeps the caption
    const char* initTabLabel; // null: init() keeps the tab label
    const char* group;        // "kNormalCommonInsA"
    const char* stem;         // "kNrmInsA": the parameters are stem + "Type", "Param1" ...
    // The numbering of the object names: the type selector is "cPullDownMenu" + (base + 1),
    // parameter n's field and fader "cTextSlider" + (base + 2n) and "cFader" + (base + 2n + 1),
    // the type label "textLabel" + (base + 34), number label n + (base + 34 + n), name label n
    // + (base + 50 + n); on the RETURN page the fields and faders of the rows follow from
    // base + 67 and then their labels.
    int base;
    std::span<const TReturnRow> returnRows; // empty: no RETURN page
    // Exceptions of single forms: a number label one pixel left of its column (0: none), and two
    // name labels created in the other order (0: none).
    int shiftedNumberLabel = 0;
    int shiftedNumberLabelX = 0;
    int swappedNameLabel = 0; // name labels n + 1 and n created as n + 1, n
};

extern const TEffectFormSpec kInsertionEFA;
extern const TEffectFormSpec kInsertionEFB;
extern const TEffectFormSpec kReverb;
extern const TEffectFormSpec kChorus;

// The named address of the block's type and of parameter n (1 to 16), in the normal voice's
// vocabulary.
QString typeAddress(const TEffectFormSpec& spec);
QString parameterAddress(const TEffectFormSpec& spec, int n);

} // namespace NS_EffectForms

// The shape of the four effect forms, built from a description.
class CEffectForm : public CPopulatedDetailForm {
    Q_OBJECT
public:
    const NS_EffectForms::TEffectFormSpec& spec() const { return m_spec; }

public Q_SLOTS:
    // With a console: asks the frame to watch the type parameter, then to set the pages up
    // (never signalUpdateTabs(): the type's notifier and the frame's hooks refresh them).
    void connectMemAPI() override;

protected:
    CEffectForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                const NS_EffectForms::TEffectFormSpec& spec);

    // The final caption and tab label, and the address lookup entries of the name labels (and
    // of the RETURN page's labels).
    virtual void init();

private:
    const NS_EffectForms::TEffectFormSpec& m_spec;
};

// Insertion effect A (editors 5, 13, 21).
class InsertionEFA : public CEffectForm {
    Q_OBJECT
public:
    explicit InsertionEFA(QWidget* parent = nullptr, const char* name = nullptr,
                          bool modal = false, Qt::WindowFlags flags = {});
};

// Insertion effect B (editors 6, 14, 22).
class InsertionEFB : public CEffectForm {
    Q_OBJECT
public:
    explicit InsertionEFB(QWidget* parent = nullptr, const char* name = nullptr,
                          bool modal = false, Qt::WindowFlags flags = {});
};

// The reverb (editors 7, 15, 23).
class Reverb : public CEffectForm {
    Q_OBJECT
public:
    explicit Reverb(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags flags = {});
};

// The chorus (editors 9, 17, 25).
class Chorus : public CEffectForm {
    Q_OBJECT
public:
    explicit Chorus(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags flags = {});
};
