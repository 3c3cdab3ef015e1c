/*
 * Gives each board a dialog class of its own over one shared form. The classes differ in the
 * number their constructor hands to CBoardForm, from 1 to 7, and add no state, so what a dialog
 * shows and does comes from the base class.
 */
#pragma once
// The seven board dialogs, XPB300B1 to XPB300B7: each names its board's description
// (boardtables.cpp); B1 also has an empty destroy().

#include "boardform.h"

class XPB300B1 : public CBoardForm {
    Q_OBJECT
public:
    // The board number is fixed by the class and is not a parameter, so a caller picks the board
    // by picking the class. The constructor is explicit because its defaults would otherwise let a
    // plain QWidget pointer convert to a dialog.
    explicit XPB300B1(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {})
        : CBoardForm(parent, name, modal, flags, 1)
    {
    }

    // Empty; nothing calls it.
    virtual void destroy() {}
};

// Q_OBJECT is repeated in each class so that Qt's meta-object reports that class's own name
// instead of the base's.
class XPB300B2 : public CBoardForm {
    Q_OBJECT
public:
    explicit XPB300B2(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {})
        : CBoardForm(parent, name, modal, flags, 2)
    {
    }
};

class XPB300B3 : public CBoardForm {
    Q_OBJECT
public:
    explicit XPB300B3(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {})
        : CBoardForm(parent, name, modal, flags, 3)
    {
    }
};

class XPB300B4 : public CBoardForm {
    Q_OBJECT
public:
    explicit XPB300B4(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {})
        : CBoardForm(parent, name, modal, flags, 4)
    {
    }
};

class XPB300B5 : public CBoardForm {
    Q_OBJECT
public:
    explicit XPB300B5(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {})
        : CBoardForm(parent, name, modal, flags, 5)
    {
    }
};

class XPB300B6 : public CBoardForm {
    Q_OBJECT
public:
    explicit XPB300B6(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {})
        : CBoardForm(parent, name, modal, flags, 6)
    {
    }
};

// The number passed below must stay in step with the class name, since the compiler would accept
// another board's number without complaint.
class XPB300B7 : public CBoardForm {
    Q_OBJECT
public:
    explicit XPB300B7(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {})
        : CBoardForm(parent, name, modal, flags, 7)
    {
    }
};
