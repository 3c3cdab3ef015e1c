#pragma once
// The control-surface manager: drives a surface of 61 keys with LEDs, 9 motor faders, 8
// encoders and a two-line display from a template ("*.tpr") and the "parts.ini" beside it.
// It stays switched off in this system: it is constructed disabled and nothing calls InitSet,
// so refreshes return at once and the destructor sends nothing.
//
// Threads: it has no lock of its own. Surface input and the refresh after a received bulk dump
// come on the MIDI input thread under the console's memory-API lock; the 100 ms timer runs on
// the GUI thread and takes the same lock (through the controller's memory API) around its work.

#include "remoterecords.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class CIniFileJobCache;
class CRemoteSection;
class CPrmCtrl;
class CVoiceBanks;
class QTimerEvent;
struct PRMINFO;

class CRemoteCtrlMng : public QObject {
    Q_OBJECT

public:
    // Flag bits of Refresh.
    enum RefreshFlag : unsigned long {
        kRefreshPage = 0x01,        // redraw the display page
        kRefreshPartLeds = 0x02,
        kRefreshFaders = 0x04,
        kRefreshInit = 0x08,        // send the init message, back to the initial route
        kRefreshAll = 0x0F,         // exactly this value repaints everything
        kRefreshLed41Off = 0x10,
        kRefreshRemoteMode = 0x20,  // take the remote mode from the controller's flags
        kRefreshRemoteOff = 0x40,
        kRefreshValues = 0x80,      // the display's values (the page while a fader value shows)
    };

    static constexpr int kKeyCount = 61;
    static constexpr int kFaderCount = 9;
    static constexpr int kEncoderCount = 8;
    static constexpr int kLcdLineLength = 55;
    // The longest display message: header, address, a whole line, F7.
    static constexpr int kMaxLcdMsgSize = 63;
    static constexpr int kTimerInterval = 100; // ms per refresh tick
    static constexpr int kRemoteModeKey = 41;
    static constexpr int kSelectedChKey = 26;
    static constexpr int kShiftKey = 44;
    // Channel strips of the surface: a fader, keys and an encoder each.
    static constexpr int kStrips = 8;
    // A note-on on a key's note number sets its LED; velocity 127 lights it.
    static constexpr unsigned char kNoteOn = 0x90;
    static constexpr unsigned char kLedOn = 127;
    // Characters of one display cell.
    static constexpr int kCellCharacters = 6;
    // The most bytes a parameter value can have.
    static constexpr int kMaxValueBytes = 4;
    using ValueBytes = std::array<unsigned char, kMaxValueBytes>;
    // Where GetParam reads a value from: the stored one, or the parameter's default.
    static constexpr unsigned long kSourceCurrent = 1;
    static constexpr unsigned long kSourceDefault = 2;
    // The index of an instrument part travels as an 8-bit number: eight parts per group, the
    // master after them.
    static constexpr int kMaxBankGroups = 31;
    // A template's lists, and the nodes of its window tree, are never longer than this.
    static constexpr int kMaxListSize = 256;
    static constexpr int kMaxTreeNodes = 1024;
    // The deepest window tree a route can name.
    static constexpr int kMaxTreeDepth = kRouteSize;
    static constexpr int kParamSelectTables = 10;

    CRemoteCtrlMng();
    ~CRemoteCtrlMng() override;

    // --- lifecycle and refresh ---
    // Controller, remote type (0 "NONE", 1 "TQ8"), template folder: reads the template and
    // starts the manager. After a failed read the manager stays disabled.
    void InitSet(CPrmCtrl* prmCtrl, unsigned long remoteType, QString templateDir);
    void Refresh(unsigned long flags);
    // Schedules Refresh(flags) after `time` ms (negative: the template's display time).
    void StartRefreshTimer(unsigned long flags, int time);
    void ResetAllStatus();
    void ClearDispFaderFlg();
    void DispModeKeyOnCtrl();
    // The 100 ms tick that counts down to the waiting refresh.
    void timerEvent(QTimerEvent* event) override;

    bool IsEnabled() const { return m_nEnable == 1; }
    // The console's bank list (not owned), for bank and voice names.
    void SetVoiceBanks(CVoiceBanks* banks) { m_pVoiceBanks = banks; }
    CVoiceBanks* VoiceBanks() const { return m_pVoiceBanks; }
    int TimerId() const { return m_nTimerId; }

    // --- the template ---
    bool MakeList(QString folder);
    // The controller whose MIDI types the template's addresses are checked against, for reading
    // a template without starting the manager (InitSet sets it too).
    void SetPrmCtrl(CPrmCtrl* prmCtrl) { m_pPrmCtrl = prmCtrl; }
    // Runs every section reader on a parsed template and reads the parameter-select tables from
    // a parsed "parts.ini" (either may be null: an unreadable file). The folder walk of MakeList
    // is a thin layer over it. Shows each failure's box; true when every section was read.
    bool ReadTemplate(const CIniFileJobCache* tpl, const CIniFileJobCache* partsIni);
    bool CheckTempFileSupport(QString path, QString typeName);
    bool CheckTempFileSupport(const CIniFileJobCache* tpl, const QString& typeName);

    bool ReadInitMsg(const CIniFileJobCache* tpl);
    bool ReadKeyID(const CIniFileJobCache* tpl);
    bool ReadFaderID(const CIniFileJobCache* tpl);
    bool ReadEncoderID(const CIniFileJobCache* tpl);
    bool ReadBankGroupList(const CIniFileJobCache* tpl);
    bool ReadLcdAddrList(const CIniFileJobCache* tpl);
    bool ReadWindowFormatList(const CIniFileJobCache* tpl);
    bool ReadWindowList(const CIniFileJobCache* tpl);
    bool ReadWindowTreeList(const CIniFileJobCache* tpl);
    // 1: `section` has children (in `list`); 0: it is a window (`windowNo` set); -1: failed.
    int ReadNextTree(const CIniFileJobCache* tpl, const QString& section,
                     QList<windowTreeStruct>* list, int& windowNo, int depth = 1);
    bool ReadFormSection(const CIniFileJobCache* tpl);
    bool ReadPartMixerForm(const CIniFileJobCache* tpl, WINDOW_INFO* window);
    bool ReadMultiEditForm(const CIniFileJobCache* tpl, WINDOW_INFO* window);
    // One line of a form; false for a missing line or record, or a line short of its fields.
    bool ReadParamLine(const char* line, PARAM_STR_INFO* out);
    bool ReadVariaLine(const char* line, VARIA_STR_INFO* out);
    bool ReadConstLine(const char* line, CONST_STR_INFO* out);
    void ReadParamSelectInfo(const CIniFileJobCache* partsIni);
    bool ReadDispStyleList(const CIniFileJobCache* tpl);
    bool ReadDispStyleSubList(const CIniFileJobCache* tpl, DISP_STYLE_INFO* style);
    bool ReadBitMaskPatternList(const CIniFileJobCache* tpl);
    bool ReadFaderAddrList(const CIniFileJobCache* tpl);
    bool ReadFaderMasterAddr(const CIniFileJobCache* tpl);
    bool ReadDisplayTime(const CIniFileJobCache* tpl);
    bool ReadKeyOnJumpList(const CIniFileJobCache* tpl);
    bool ReadKnobCombList(const CIniFileJobCache* tpl);
    bool ReadInvalidChar(const CIniFileJobCache* tpl);
    bool ReadInitDispWindowTree(const CIniFileJobCache* tpl);
    // The first knob whose push key (byKey) or encoder id equals `number`; -1 none.
    int SearchKnobCombNumber(int number, bool byKey) const;

    // --- parameter access ---
    CPrmCtrl* GetPrmCtrl() const { return m_pPrmCtrl; }
    int GetCnvData(int count, unsigned char* bytes);
    void ConvDwordToData(int count, unsigned long value, unsigned char* bytes);
    bool GetParam(_RCPARAM_INFO* info, QString& text, unsigned long longText, unsigned long source);
    bool GetParamName(_RCPARAM_INFO* info, QString& text, unsigned long longText);
    bool GetParamRange(_RCPARAM_INFO* info, long& min, long& max);
    bool ChangeDocumentParam(_RCPARAM_INFO* info, QString& text, unsigned long longText,
                             unsigned long mode);
    bool ChangeValueAndSendMsg(_RCPARAM_INFO* info, int cell, int width, int style, int mask);
    bool SendValueMsg(_RCPARAM_INFO* info, int cell, int width, int style, int mask);
    bool GetInitValueAndSendMsg(_RCPARAM_INFO* info, int cell, int width, int style, int mask);
    bool ReverseValueAndSendMsg(_RCPARAM_INFO* info, int cell, int width, int style, int mask);

    // --- special parameter handlers ---
    bool CheckGetParam(_RCPARAM_INFO* info, QString& text, unsigned long longText,
                       unsigned char* data, PRMINFO* prm);
    bool CheckChangeParam(_RCPARAM_INFO* info, QString& text, unsigned long longText,
                          unsigned char* data, PRMINFO* prm, unsigned long mode);
    bool GetSelectParam(CPrmCtrl* ctrl, _RCPARAM_INFO* info, unsigned long longText,
                        QString& text, unsigned short table, unsigned char* data, PRMINFO* prm);
    bool CheckSelectParam(CPrmCtrl* ctrl, _RCPARAM_INFO* info, unsigned long longText,
                          QString& text, unsigned short table, unsigned char* data, PRMINFO* prm,
                          unsigned long mode);
    bool SetMultiParamData(CPrmCtrl* ctrl, _RCPARAM_INFO* info, unsigned char* data, PRMINFO* prm);
    bool GetQuarnZtInsertion(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                             unsigned short part, unsigned char* data, PRMINFO* prm);
    bool CheckQuarnZtInsertion(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                               unsigned short part, unsigned char* data, PRMINFO* prm,
                               unsigned long mode);
    bool GetQuarnRackInsertion(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                               unsigned short part, unsigned char* data, PRMINFO* prm);
    bool CheckQuarnRackInsertion(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                 unsigned short part, unsigned char* data, PRMINFO* prm,
                                 unsigned long mode);
    bool GetQuarnRackBank(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                          unsigned long longText, unsigned char* data, PRMINFO* prm);
    bool CheckQuarnRackBank(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                            unsigned long longText, unsigned char* data, PRMINFO* prm,
                            unsigned long mode);
    bool GetQuarnRackVoiceNum(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                              unsigned char* data, PRMINFO* prm);
    bool CheckQuarnRackVoiceNum(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                                unsigned char* data, PRMINFO* prm, unsigned long mode);
    bool CheckQuarnRackSustain(CPrmCtrl* ctrl, _RCPARAM_INFO* info, unsigned short part,
                               unsigned char* data, PRMINFO* prm);
    bool SetParamData(_RCPARAM_INFO* info, int n, unsigned char* data, PRMINFO* prm, bool trigger);

    // --- surface input ---
    // One message of the surface; `changed` receives the address bytes of the parameter it
    // changed (null when none), which stay the manager's.
    void SetReceiveMsg(unsigned char status, unsigned char data1, unsigned char data2,
                       bool keysToo, unsigned char** changed);
    void GMEModeManagement(unsigned char status, unsigned char data1, unsigned char data2);
    void KeyCmdCtrl(unsigned char note, unsigned char velocity);
    void KeyOnCtrl(int key);
    void StatusKeyOnCtrl(int strip);
    void StatusMasterKeyOnCtrl();
    bool SelectedChKeyOnCtrl() const;
    void SoloKeyOnCtrl();
    void KeyOnAndDisplay(int key);
    void KnobKeyOnCtrl(int key);
    bool ToggleCtrl(int knob, FORM_MULTI_EDIT* form);
    bool ToggleCtrl(int knob, FORM_PART_MIXER* form);
    void EncoderCmdCtrl(unsigned char controller, unsigned char value);
    void AddEncValue(int number, bool up, int steps);
    void ClearEncValue();
    void EncoderKnobCtrl(int encoderId, bool up, unsigned char steps);
    void FaderCmdCtrl(int channel, unsigned char lsb, unsigned char msb);
    void ChangeFaderParam(unsigned char part, int position);
    void UpdateRemoteParam();
    void ResetFaderValue();
    bool RenewalFader(int part);
    void RenewalAllFader();
    // A parameter changed elsewhere: motor faders and display follow. Always true.
    bool ChangeParam(_RCPARAM_INFO* info);
    bool FaderRemoteCtrl(_RCPARAM_INFO* info);
    bool EncoderRemoteCtrl(_RCPARAM_INFO* info);

    // --- display pages and window tree ---
    bool MakeLcdString(int window);
    bool MakeParamNameLcdString(unsigned char* buffer, PARAM_STR_INFO* line);
    bool MakeParamValueLcdString(unsigned char* buffer, PARAM_STR_INFO* line);
    bool MakeVariaLowerLcdString(unsigned char* buffer, VARIA_STR_INFO* line);
    bool MakeConstUpperLcdString(unsigned char* buffer, CONST_STR_INFO* line);
    bool MakeParamConstLcdString(unsigned char* buffer, FORM_MULTI_EDIT* form);
    bool RedrawLcdPage();
    bool RefreshLcdValue();
    void DisplayFaderValue();
    void DisplayFaderValue(int part);
    bool DispEncoderValue(ENCODER_INFO* encoder, FORM_MULTI_EDIT* form);
    bool DispEncoderValue(ENCODER_INFO* encoder, FORM_PART_MIXER* form);
    bool DispEncoderInitValue(int knob, FORM_MULTI_EDIT* form);
    bool DispEncoderInitValue(int knob, FORM_PART_MIXER* form);
    bool ChangeLcdPage();
    bool ChangeLcdPage(int direction);
    // The enter (before) and leave (after) messages of a window's form; false for a number
    // outside the window list.
    bool SendMsgBeforeChange(int window);
    bool SendMsgAfterChange(int window);
    // Lookups along a route of kRouteSize bytes: the window it leads to, the number of children
    // and the display shift number of the node it ends at; -1 when none.
    int GetWindowNumber(const unsigned char* route) const;
    int GetCategorySize(const unsigned char* route) const;
    int GetDispShiftNumber(const unsigned char* route) const;
    // The same below a top-level entry: `route` is the rest of a route after its first byte.
    bool SearchWindowNumber(const QList<windowTreeStruct>* list, const unsigned char* route,
                            int& out) const;
    bool SearchCategorySize(const QList<windowTreeStruct>* list, const unsigned char* route,
                            int& out) const;
    bool SearchDispShiftNumber(const QList<windowTreeStruct>* list, const unsigned char* route,
                               int& out) const;
    // The current route becomes the initial one; the depth of the current route (-1: no end).
    void TreeRouteRestore();
    int GetCurrentTreeSize() const;

    // --- surface output ---
    void SendChMessage(unsigned char status, unsigned char data1, unsigned char data2);
    void SendLongMessage(const char* bytes, int count);
    void SendMsg(QString text);
    void SendInitMsg();
    int SetLedStatus(unsigned char note, unsigned char value);
    int SetKeyStatus(unsigned char note, unsigned char velocity);
    void SendLedMsg(int led, unsigned char value);
    void AllLedRestore();
    void AllLedOff();
    void SelLedOff();
    void SetMuteStatus(int part, bool mute);
    void SetSoloStatus(int part, bool solo);
    void RenewalStatusLed();
    void RenewalSelLed();
    void ResetPartLedStatus();

    // --- display geometry and messages ---
    int GetLcdAddrOffset(int cell, bool upper, int length) const;
    void SetLcdOverField(int cell, bool upper, int count);
    int GetLcdOverField(int cell, bool upper) const;
    void ClearLcdOverField();
    int MakeLcdMsg(unsigned char* buffer, int cell, bool upper, const unsigned char* chars, int n);
    int MakeLcdMsg(unsigned char* buffer, int cell, bool upper, QString text, int width);
    int MakeLcdMsg(unsigned char* buffer, int cell, bool upper, bool clear,
                   const unsigned char* chars, int n);

public slots:
    // Runs the waiting refresh at once.
    void OnTimer();

signals:
    // Asks the console to show an editor window; (-1, -1, -1) after a change from the surface.
    void openGuiWindow(int window, int route1, int value);

private:
    friend class TestRemoteTemplate;
    friend class TestRemoteLifecycle;
    friend class TestRemoteOutput;
    friend class TestRemoteDisplay;
    friend class TestRemoteParams;
    friend class TestRemoteSpecial;
    friend class TestRemotePages;
    friend class TestRemoteInput;

    // The manager after a read that failed, or before one: no refresh, no surface input.
    void Disable();
    void RefreshUnlocked(unsigned long flags);
    void CopyInitRoute();
    // The top-level entry a route starts at; null for a route without depth or a first byte
    // that names no entry.
    const TOP_WINDOW_TREE* TopEntryOf(const unsigned char* route) const;
    // The index of the top-level entry a route byte names; -1 none.
    int TopIndex(unsigned char byte) const;
    bool SendWindowMsgs(int window, bool entering);
    // Display pages: the page of a window into two page buffers; a page buffer as the line
    // message of its line (false when none could be built).
    bool ComposePage(WINDOW_INFO& window, unsigned char* upper, unsigned char* lower);
    bool SendPageLine(const unsigned char* page, bool upper);
    // What a form line shows of its parameter: the name, or the value's long or short text after
    // the line's mask and style; the invalid text of `width` characters when it has none.
    enum class ItemText { Name, LongValue, ShortValue };
    QByteArray ParamItemText(_RCPARAM_INFO& info, ItemText what, int style, int mask, int width);
    QByteArray InvalidText(int width) const;
    // A shown value through a bit mask (0 or 1) and a display style (the last matching text).
    void ApplyDisplayRule(_RCPARAM_INFO* info, QString& text, int style,
                          const BIT_MASK* mask) const;
    // After a window change: the window's enter messages and page, the editor window signalled.
    void EnterWindow(int window, int leftGuiWindow);
    // The address length the controller gives the MIDI type (at least 1).
    int AddressLength(int midiType) const;
    bool ReadLcdStrInfo(CRemoteSection& form, const char* subSection, int16_t midiFormat,
                        LCD_STR_INFO& out);
    bool ReadSendMsgs(CRemoteSection& form, CStrArray& first, CStrArray& second);

    // Output: one message to the remote port through the console's check of data bytes.
    void SendToSurface(const unsigned char* bytes, int count);
    int KeyOfNote(unsigned char note) const;
    int StripOfPart(int part) const;

    // Display: a cell's address on a line, and the line image.
    uint8_t LcdAddr(int cell, bool upper) const;
    std::array<char, kLcdLineLength>& LcdLine(bool upper);
    int MakeCellMsg(unsigned char* buffer, int cell, bool upper, const unsigned char* chars,
                    int n) const;

    // Parameter access: the controller's record of the parameter; false without a controller,
    // an address or such a parameter.
    bool LookUpParam(const _RCPARAM_INFO* info, PRMINFO& prm) const;
    const BIT_MASK* BitMaskAt(int mask) const;
    const DISP_STYLE_INFO* DispStyleAt(int style) const;
    // The display of a value-and-send operation: the value text (or the invalid text) at the
    // field, and the page redraw after the display time. True when a message was built.
    bool SendValueDisplay(_RCPARAM_INFO* info, QString text, int cell, int width, int style,
                          const BIT_MASK* mask);

    // Surface input: keys by number, the shown window's form, fader parameters and positions.
    struct CurrentForm {
        FORM_PART_MIXER* partMixer = nullptr;
        FORM_MULTI_EDIT* multiEdit = nullptr;
    };
    bool KeyIs(int key, unsigned char note) const;
    bool KeyHeld(int key) const;
    int LedOf(int key) const;
    void ChangeBankGroup(int group);
    CurrentForm FormOfCurrentWindow();
    QByteArray* FaderAddrOfPart(int part);
    void SendFaderPos(int strip, int position);

    // Special handlers: the rack handlers' address bytes and their bytes of the voice-bank list.
    bool ReadRackByte(CPrmCtrl* ctrl, _RCPARAM_INFO* info, PRMINFO* prm, int offset, int& out);
    bool WriteRackVoice(_RCPARAM_INFO* info, PRMINFO* prm, int msb, int lsb, int program);
    bool SetInsertionSwitch(CPrmCtrl* ctrl, _RCPARAM_INFO* info, QString& text,
                            unsigned short part, unsigned long mode);

    CPrmCtrl* m_pPrmCtrl = nullptr;
    uint32_t m_nRemoteType = 0;
    QString m_strTemplateDir;
    uint8_t m_bSurfaceOn = 0;
    uint8_t m_bPluginMode = 0;
    int32_t m_nEnable = 0; // refreshes and surface input act only while it is exactly 1
    QString m_strTemplateFile;
    CStrArray m_aInitMsg;
    QList<KEY_INFO> m_vKeyList;
    QList<FADER_INFO> m_vFaderList;
    QList<ENCODER_INFO> m_vEncoderList;
    QList<WINDOW_INFO> m_vWindowList;
    QList<WIND_FORM_INFO> m_vWindFormList;
    QList<LCD_ADDR_LIST> m_vLcdAddrList;
    QList<FADER_ADDR_INFO> m_vFaderAddrList;
    QByteArray m_pFaderMasterAddr; // empty: no master address
    int16_t m_nFaderMidiFormat = 0;
    int16_t m_nFaderMasterMidiFormat = 0;
    QList<TOP_WINDOW_TREE> m_vWindowTree;
    int32_t m_nBankGroupNum = 1;
    int32_t m_nCurBankGroup = 0;
    int32_t m_nFaderBankGroup = 0;
    int32_t m_nSelPart = 0;
    uint8_t m_bSoloMode = 0;
    QList<PART_INFO> m_vPartInfo;
    uint8_t m_nMasterSoloLed = 127;
    uint8_t m_nMasterMuteLed = 127;
    int32_t m_nMasterFader = 508;
    uint8_t m_bMasterFaderMoved = 0;
    std::array<char, kLcdLineLength> m_szLcdUpper{};
    std::array<char, kLcdLineLength> m_szLcdLower{};
    int32_t m_nDispTime = 0;
    std::array<unsigned char, kRouteSize> m_szInitTreeRoute{};
    std::array<unsigned char, kRouteSize> m_szTreeRoute{};
    int32_t m_nDispMode = 0;
    QList<KEY_ON_JUMP_INFO> m_vKeyOnJumpList;
    QList<KNOB_COMB_INFO> m_vKnobCombList;
    uint8_t m_bDispFader = 0;
    uint8_t m_nInvalidCharType = 0;
    char m_cInvalidChar = ' ';
    char m_szInvalidChars[57] = {}; // terminated, at most 56 characters
    QList<std::optional<DISP_STYLE_INFO>> m_vDispStyleList; // empty entry: the style failed
    QList<BIT_MASK> m_vBitMaskList;
    unsigned char* m_pChangedAddress = nullptr; // into the manager's own records
    uint8_t m_bShiftStatusLatch = 0;
    uint8_t m_bFaderRenewal = 0;
    std::array<uint8_t, 8> m_abKnobKeyOn{};
    std::array<QList<PARAM_SELECT_CATEGORY_DATA>, kParamSelectTables> m_avParamSelect;
    uint32_t m_nRefreshFlags = 0;
    CVoiceBanks* m_pVoiceBanks = nullptr; // the console's; not owned
    int32_t m_nTimerId = 0;
    int32_t m_nRefreshCount = -1; // timer ticks until the waiting refresh; -1 none
    int m_nTreeNodes = 0;         // nodes of the window tree read so far
};
