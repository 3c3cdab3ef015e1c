// The control-surface manager's template reader: the choice of the "*.tpr" in a folder and the
// readers of its sections, and the parameter-select tables of "parts.ini".
//
// Every reader opens its own reader on the parsed file, reports its first failure in a warning
// box whose caption is the message and whose text is "ERROR", and returns false; a failed
// reader does not stop the later ones. Besides the checks the format has always had, every
// count is bounded (kMaxListSize, kMaxBankGroups, the tree's depth and node count), every line
// must hold the fields its grammar reads, and an address must be as long as its MIDI type's.

#include "remotectrlmng.h"

#include "dialogs.h"
#include "inifilejob.h"
#include "inifilejobcache.h"
#include "prmctrl.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The index is `m_nRemoteType`. MakeList bounds it by the size of this array, so a new type needs
// its name here, and that name is what the templates' "Support" items are compared with.
const char* const kRemoteTypeName[] = {"NONE", "TQ8"};

// Messages, as the template's authors know them.
const char* const kSupportSectionMissing = "A section was not found... : [%s]\n";
// These strings are printf formats that `fail` hands to QString::asprintf. Nothing checks the
// arguments against them, so a caller must match their number, order and types and pass `const
// char*`, not a QByteArray or QString.
const char* const kSupportKeyMissing = "Keyword \"%s\" was not found...\nSECTION [%s]";
const char* const kItemWasMissing =
    "This number was not found...\n SECTION [%s] - ITEM [%s] - NUMBER [%d]";
const char* const kSectionMissing = "A section is not found... : [%s]\n";
const char* const kKeyMissing = "Keyword \"%s\" is not found...\nSECTION [%s]";
const char* const kSubKeyMissing =
    "Keyword \"%s\" is not found...\nSECTION [%s] - SUB SECTION [%s]";
const char* const kItemMissing =
    "This number is not found...\n SECTION [%s] - ITEM [%s] - NUMBER [%d]";
const char* const kSubItemMissing =
    "This number is not found...\n SECTION [%s] - SUB SECTION [%s] - ITEM [%s] - NUMBER [%d]";
const char* const kNumberWrong = "Number of \"%s\" is not right...(%d)\nSECTION [%s]";
// The arguments are section, item and number, while kNumberWrong just above takes the key, the
// number and then the section.
const char* const kValueWrong = "A value is not right...\n SECTION [%s] - ITEM [%s] - NUMBER [%d]";
const char* const kMinus = "A value of \"%s\" is a minus...(%d) : [%s]\n";
const char* const kMustBeOne = "A value of \"%s\" must be 1, but becomes %d...\nSECTION [%s]";
const char* const kNotRegistered = "[%s] is not registered with [WindowList]...";
const char* const kTreeFailed = "Cannot build a Window-Tree...\n SECTION [%s]";
const char* const kOneChar = "I can register only character one...\nSECTION [%s]";
const char* const kTypeUndefined = "<Type>=%d : This number is not defined...\nSECTION [%s]";
// This and the next two hold no placeholder, so they go to `fail` without arguments.
const char* const kConstLineFailed = "Function \"ReadConstLine\" gave back an error.";
const char* const kVariaLineFailed = "Function \"ReadVariaLine\" gave back an error.";
const char* const kParamLineFailed = "Function \"ReadParamLine\" gave back an error.";

// MakeList replaces the default text with "Not support" and puts the type in the caption.
void warn(const QString& caption, const QString& text = QStringLiteral("ERROR"))
{
    NS_Utilities::CDialogs::current().message(QMessageBox::Warning, nullptr, caption, text,
                                              QMessageBox::Ok, QMessageBox::Ok);
}

// Shows the formatted message and answers false, the reader's result.
template <typename... Args>
bool fail(const char* format, Args... args)
{
    // Without arguments the text is shown as it stands, so a percent sign in it would not be taken
    // as a placeholder.
    if constexpr (sizeof...(Args) == 0)
        warn(QString::fromLatin1(format));
    else
        warn(QString::asprintf(format, args...));
    return false;
}

// The fields of `text` between any of `separators`; runs of separators count as one, so no
// field is empty.
QList<QByteArray> fields(const QByteArray& text, const char* separators)
{
    // `start` is the index where the open field began, or -1 between fields. "0, Mixer" split at "
    // ," opens at 0, closes "0" at 1, passes the blank at 2 and closes "Mixer" at 8. Since empty
    // fields vanish, "1,,5" gives two fields and what follows a gap moves one place down.
    QList<QByteArray> out;
    qsizetype start = -1;
    // The loop runs one step past the last character so that a field reaching the end of the text
    // is closed too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The size test has to come first, because `at(i)` is out of range when `i` equals the
        // size.
        const bool separator = i == text.size() || std::strchr(separators, text.at(i)) != nullptr
            || text.at(i) == '\0';
        if (separator && start >= 0) {
            out.append(text.mid(start, i - start));
            start = -1;
        } else if (!separator && start < 0) {
            start = i;
        }
    }
    return out;
}

// A null array is accepted: its constData() is an empty string and not a null pointer, so
// `f.value(n)` beyond the last field can be passed straight in.
int decimal(const QByteArray& field)
{
    return CIniFileJob::DecimalValue(field.constData());
}

// Pairs of hexadecimal digits, one byte each; an odd last digit is ignored.
QByteArray hexField(const QByteArray& field)
{
    // "0A1F" has four digits and gives the two bytes 0x0A and 0x1F. A field of one digit gives an
    // empty array, which the callers' address length checks then refuse.
    QByteArray bytes(field.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(CIniFileJob::HexValue(field.mid(2 * i, 2).constData()) & 0xFF);
    return bytes;
}

// A route text: one-digit levels between "-", at most kRouteSize - 1 of them; the bytes end
// with the end mark. False for any other text.
bool routeFrom(const QByteArray& text, QByteArray& route)
{
    // "1-2-3" gives the bytes 1, 2, 3 and the end mark. The limit of kRouteSize - 1 levels leaves
    // room for that mark, so a route takes up at most kRouteSize bytes.
    const QList<QByteArray> levels = fields(text, " \t\r\n-");
    if (levels.isEmpty() || levels.size() > kRouteSize - 1)
        return false;
    route.clear();
    for (const QByteArray& level : levels) {
        // Two digits without a "-" between them, as in "12-3", make the text invalid. `route` then
        // keeps the levels read so far, so a caller must not use it after false.
        if (level.size() != 1 || level.at(0) < '0' || level.at(0) > '9')
            return false;
        // The level is stored as a number and not as its character: '3' becomes 3.
        route.append(static_cast<char>(level.at(0) - '0'));
    }
    route.append(static_cast<char>(kRouteEnd));
    return true;
}

// Copies `text` into a fixed field, cut to leave room for the terminator.
template <size_t N>
void copyCut(char (&field)[N], const QByteArray& text)
{
    // A field of 8 bytes takes at most 7 characters. The bytes after the terminator are left as
    // they were.
    const size_t n = std::min(static_cast<size_t>(text.size()), N - 1);
    std::memcpy(field, text.constData(), n);
    field[n] = '\0';
}

} // namespace

// One section of the template, read through a reader of its own.
class CRemoteSection {
public:
    // The parsed file is held by a plain pointer and must outlive this object. The position lies
    // in `m_job`, so two objects on the same file can stand at different sections at once.
    explicit CRemoteSection(const CIniFileJobCache* parsed) : m_parsed(parsed), m_job(parsed) {}

    // The name is kept even when the section is not found, because callers report the failure
    // through `name()`. An empty `parent` is passed on as a null pointer; ReadLcdStrInfo gives the
    // form's name to reach a sub-section.
    bool select(const QByteArray& name, const QByteArray& parent = QByteArray())
    {
        m_name = name;
        return m_job.GetSection(name.constData(), parent.isEmpty() ? nullptr : parent.constData());
    }
    // `n` picks one of several lines with the same key: 0 is the first, 1 the second. `out` is
    // written only on success.
    bool text(const char* key, QByteArray& out, int n = 0)
    {
        char value[CIniFileJob::kValueSize];
        if (!m_job.GetItem(key, value, n))
            return false;
        out = QByteArray(value);
        return true;
    }
    bool number(const char* key, int& out, int n = 0) { return m_job.GetItem(key, out, n); }
    bool item(int index, QByteArray& out, int n = 0)
    {
        // The temporary key array lives until the end of this statement, so its pointer stays
        // valid for the whole call.
        return text(QByteArray::number(index).constData(), out, n);
    }
    // The standard count of a list: "Size" present, not negative, not above the bound.
    bool listSize(int& size)
    {
        // Failures are reported here, so a caller just returns false and must not warn again.
        if (!number("Size", size))
            return fail(kKeyMissing, "Size", name());
        return countInRange("Size", size);
    }
    // A count of 0 passes and gives an empty list. Callers test the count here before they size a
    // list by it or loop over it, which keeps a wrong number in the template from causing a huge
    // allocation.
    bool countInRange(const char* key, int count)
    {
        if (count < 0)
            return fail(kMinus, key, count, name());
        if (count > CRemoteCtrlMng::kMaxListSize)
            return fail(kNumberWrong, key, count, name());
        return true;
    }
    // The pointer belongs to `m_name`, so it is good until the next `select`.
    const char* name() const { return m_name.constData(); }
    // Lets a helper that was handed a form open a second reader on the same file without moving
    // the form's own position.
    const CIniFileJobCache* parsed() const { return m_parsed; }

private:
    const CIniFileJobCache* m_parsed;
    CIniFileJob m_job;
    QByteArray m_name;
};

namespace {

// The list idiom: section `section` with "Size" and the items "0" to Size - 1. The list is
// resized to the count (new entries as constructed); `read(item, entry)` fills one entry and
// answers false for an item it cannot take, which fails the list there.
template <typename T, typename ReadItem>
bool readList(const CIniFileJobCache* tpl, const char* section, QList<T>& list, ReadItem read)
{
    // Up to the check of "Size" a failure leaves `list` as it was. After that the list has its new
    // length, and a failure at item i leaves entries 0 to i - 1 filled and the rest as
    // constructed.
    CRemoteSection s(tpl);
    if (!s.select(section))
        return fail(kSectionMissing, section);
    int size = 0;
    if (!s.listSize(size))
        return false;
    list = QList<T>(size);
    for (int i = 0; i < size; ++i) {
        QByteArray item;
        if (!s.item(i, item))
            return fail(kItemMissing, section, "Size", i);
        // The message names "Size" as the item and `i` as the number, so the author of a template
        // finds the line by its index, counted from 0.
        if (!read(item, list[i]))
            return fail(kValueWrong, section, "Size", i);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The template and its steps

bool CRemoteCtrlMng::MakeList(QString folder)
{
    // The bound has to be tested before the name is looked up, since the type is used as an index
    // into the table.
    if (m_nRemoteType >= std::size(kRemoteTypeName)) {
        warn(QString::number(m_nRemoteType), QStringLiteral("Not support"));
        return false;
    }
    const QString typeName = QString::fromLatin1(kRemoteTypeName[m_nRemoteType]);
    // QDir::Size puts the largest file first, so when several templates support the type the
    // largest one is taken.
    const QStringList entries = QDir(folder).entryList({QStringLiteral("*.tpr")}, QDir::AllEntries,
                                                       QDir::Size);
    QString chosen;
    for (const QString& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        // A file without a readable "Support" section brings up its own warning here, and the
        // search goes on with the next file.
        if (CheckTempFileSupport(path, typeName)) {
            chosen = path;
            break;
        }
    }
    if (chosen.isEmpty()) {
        warn(typeName, QStringLiteral("Not support"));
        return false;
    }
    // The path is stored only once a template has been found, so a failed search keeps the
    // previous one.
    m_strTemplateFile = chosen;
    return ReadTemplate(CIniFileJobCache::GetCacheEntry(chosen),
                        CIniFileJobCache::GetCacheEntry(folder + QStringLiteral("/parts.ini")));
}

// An initialiser list is evaluated from left to right, and the steps rely on that:
// ReadWindowFormatList gives the form types that ReadWindowList copies, the tree reader looks its
// leaves up in the window list, and ReadFormSection fills in the forms of those same windows.
bool CRemoteCtrlMng::ReadTemplate(const CIniFileJobCache* tpl, const CIniFileJobCache* partsIni)
{
    // The node count is shared by the trees of one template, so it has to start again from 0 for
    // each read.
    m_nTreeNodes = 0;
    // Every step runs, whatever the earlier ones gave; the order carries their dependencies.
    const bool results[] = {
        ReadInitMsg(tpl),          ReadKeyID(tpl),
        ReadFaderID(tpl),          ReadEncoderID(tpl),
        ReadBankGroupList(tpl),    ReadLcdAddrList(tpl),
        ReadWindowFormatList(tpl), ReadFaderMasterAddr(tpl),
        ReadWindowList(tpl),       ReadWindowTreeList(tpl),
        ReadFormSection(tpl),      ReadFaderAddrList(tpl),
        ReadDisplayTime(tpl),      ReadKeyOnJumpList(tpl),
        ReadKnobCombList(tpl),     ReadInvalidChar(tpl),
        ReadInitDispWindowTree(tpl), ReadDispStyleList(tpl),
        ReadBitMaskPatternList(tpl),
    };
    // This reader returns nothing, so a missing "parts.ini" does not make the template fail.
    ReadParamSelectInfo(partsIni);
    bool all = true;
    // The number shown is the step's place in the list above, from 0: 0 is ReadInitMsg, 8 is
    // ReadWindowList, 18 is ReadBitMaskPatternList. It comes in addition to the reader's own
    // warning, and inserting a step renumbers the later ones.
    for (int step = 0; step < static_cast<int>(std::size(results)); ++step) {
        if (!results[step]) {
            warn(QString::asprintf("CRemoteCtrlMng::MakeList - %d", step));
            all = false;
        }
    }
    return all;
}

bool CRemoteCtrlMng::CheckTempFileSupport(QString path, QString typeName)
{
    return CheckTempFileSupport(CIniFileJobCache::GetCacheEntry(path), typeName);
}

// An item serves every type whose name begins with it (so an empty item serves all).
bool CRemoteCtrlMng::CheckTempFileSupport(const CIniFileJobCache* tpl, const QString& typeName)
{
    CRemoteSection s(tpl);
    if (!s.select("Support"))
        return fail(kSupportSectionMissing, "Support");
    int size = 0;
    if (!s.number("Size", size))
        return fail(kSupportKeyMissing, "Size", "Support");
    const QByteArray type = typeName.toLatin1();
    // A size of 0 or less skips the loop, and the template counts as not supporting the type.
    for (int i = 0; i < size; ++i) {
        QByteArray item;
        if (!s.item(i, item))
            return fail(kItemWasMissing, "Support", "Size", i);
        // For the type "TQ8" the items "TQ8" and "TQ" match, while "TQ8X" does not.
        if (type.startsWith(item))
            return true;
    }
    // No warning here, because during MakeList's search a template meant for another type is an
    // ordinary case.
    return false;
}

bool CRemoteCtrlMng::ReadInitMsg(const CIniFileJobCache* tpl)
{
    CRemoteSection s(tpl);
    if (!s.select("InitItem"))
        return fail(kSectionMissing, "InitItem");
    // The section does not hold the messages themselves. The key for the running mode gives the
    // name of the section that does, so the two modes can have different lists or share one.
    const char* key = m_bPluginMode == 1 ? "Plugin" : "Standalone";
    QByteArray name;
    if (!s.text(key, name))
        return fail(kKeyMissing, key, "InitItem");
    CRemoteSection messages(tpl);
    if (!messages.select(name))
        return fail(kSectionMissing, name.constData());
    int size = 0;
    if (!messages.listSize(size))
        return false;
    // The old messages are dropped only when the new count is known to be good, so the earlier
    // failures keep them.
    m_aInitMsg = CStrArray();
    for (int i = 0; i < size; ++i) {
        QByteArray line;
        if (!messages.item(i, line))
            return fail(kItemMissing, messages.name(), "Size", i);
        m_aInitMsg.SetAt(i, QString::fromLatin1(line));
    }
    return true;
}

namespace {

// The hexadecimal identifiers of a list of fixed length. `counted` is false when the section's
// count was wrong, so that the caller leaves its list as it was.
bool readIds(const CIniFileJobCache* tpl, const char* section, int required,
             const char* countMessage, QList<uint8_t>& ids, bool& counted)
{
    counted = false;
    CRemoteSection s(tpl);
    if (!s.select(section))
        return fail(kSectionMissing, section);
    int size = 0;
    if (!s.number("Size", size))
        return fail(kKeyMissing, "Size", section);
    // The message is given the required count, not the one found in the file.
    if (size != required)
        return fail(countMessage, required);
    // Set before the items are read, so that a failure at a later item still lets the caller take
    // over the identifiers gathered so far.
    counted = true;
    for (int i = 0; i < size; ++i) {
        QByteArray item;
        if (!s.item(i, item))
            return fail(kItemMissing, section, "Size", i);
        // Only the low byte is kept: "1F" gives 0x1F, and "11F" would give 0x1F as well.
        ids.append(static_cast<uint8_t>(CIniFileJob::HexValue(item.constData()) & 0xFF));
    }
    return true;
}

} // namespace

bool CRemoteCtrlMng::ReadKeyID(const CIniFileJobCache* tpl)
{
    QList<uint8_t> ids;
    bool counted = false;
    const bool ok = readIds(tpl, "KeyIDList", kKeyCount,
                            "Number of KEY ID is not right.\nYou must register %d ID by all means.",
                            ids, counted);
    if (counted) {
        // The list gets its full length and its numbers even when an item could not be read, so an
        // index below kKeyCount stays valid afterwards.
        m_vKeyList = QList<KEY_INFO>(kKeyCount);
        for (int i = 0; i < kKeyCount; ++i)
            m_vKeyList[i].keyNo = i;
        // The loop is bounded by the identifiers actually read, which are fewer than kKeyCount
        // after a failed item. The remaining keys keep the identifier they were constructed with.
        for (int i = 0; i < ids.size(); ++i)
            m_vKeyList[i].keyId = ids.at(i);
    }
    return ok;
}

bool CRemoteCtrlMng::ReadFaderID(const CIniFileJobCache* tpl)
{
    QList<uint8_t> ids;
    bool counted = false;
    const bool ok = readIds(
        tpl, "FaderIDList", kFaderCount,
        "Number of FADER ID is not right.\nYou must register %d ID by all means.", ids, counted);
    if (counted) {
        m_vFaderList = QList<FADER_INFO>(kFaderCount);
        for (int i = 0; i < kFaderCount; ++i)
            m_vFaderList[i].faderNo = i;
        // The identifier is added to 0xE0 and the sum stored as one byte: 3 gives 0xE3. From 0x20
        // on the sum no longer fits and wraps, as 0xE0 + 0x20 gives 0.
        for (int i = 0; i < ids.size(); ++i)
            m_vFaderList[i].faderStatus = static_cast<uint8_t>(0xE0 + ids.at(i));
    }
    return ok;
}

bool CRemoteCtrlMng::ReadEncoderID(const CIniFileJobCache* tpl)
{
    QList<uint8_t> ids;
    bool counted = false;
    const bool ok = readIds(
        tpl, "EncoderIDList", kEncoderCount,
        "Number of ENCODER ID is not right.\nYou must register %d ID by all means.", ids, counted);
    // As with keys and faders, a wrong count leaves the previous encoder list in place, and an
    // unreadable item leaves the later encoders without their identifiers.
    if (counted) {
        m_vEncoderList = QList<ENCODER_INFO>(kEncoderCount);
        for (int i = 0; i < kEncoderCount; ++i)
            m_vEncoderList[i].encoderNo = i;
        for (int i = 0; i < ids.size(); ++i)
            m_vEncoderList[i].encoderId = ids.at(i);
    }
    return ok;
}

// The indexes of instrument parts are 8-bit, so more groups than kMaxBankGroups would reach
// wrong parts.
bool CRemoteCtrlMng::ReadBankGroupList(const CIniFileJobCache* tpl)
{
    CRemoteSection s(tpl);
    if (!s.select("BankGroup"))
        return fail(kSectionMissing, "BankGroup");
    int size = 0;
    if (!s.number("Size", size)) {
        // One group is the fallback for a missing or wrong count, so that the number stays usable
        // although the step fails. When the whole section is missing the previous number is kept.
        m_nBankGroupNum = 1;
        return fail(kKeyMissing, "Size", "BankGroup");
    }
    // 0 is refused as well, so a number stored from the file lies between 1 and kMaxBankGroups.
    if (size <= 0 || size > kMaxBankGroups) {
        m_nBankGroupNum = 1;
        return fail(kNumberWrong, "Size", size, "BankGroup");
    }
    m_nBankGroupNum = size;
    return true;
}

bool CRemoteCtrlMng::ReadLcdAddrList(const CIniFileJobCache* tpl)
{
    // Two hexadecimal numbers of at most two digits each, separated by ",".
    const auto read = [](const QByteArray& item, LCD_ADDR_LIST& cell) {
        // Only the first comma counts. " 1A, 05" gives 0x1A for the upper and 0x05 for the lower
        // address.
        const qsizetype comma = item.indexOf(',');
        const auto address = [](const QByteArray& text) {
            // The blanks have to go before the cut to two characters, or they would use up the
            // places of the digits.
            const QByteArray digits = text.trimmed().left(2);
            return static_cast<uint8_t>(CIniFileJob::HexValue(digits.constData()) & 0xFF);
        };
        // Without a comma the whole item is the upper address, and the lower one stays as
        // constructed.
        cell.upperAddr = address(item.left(comma < 0 ? item.size() : comma));
        if (comma >= 0)
            cell.lowerAddr = address(item.mid(comma + 1));
        return true;
    };
    return readList(tpl, "LcdAddrStruct", m_vLcdAddrList, read);
}

bool CRemoteCtrlMng::ReadWindowFormatList(const CIniFileJobCache* tpl)
{
    const auto read = [](const QByteArray& item, WIND_FORM_INFO& format) {
        // The form type decides later which reader ReadFormSection runs: 0 for the part mixer, 1
        // for the multi edit. Other numbers are accepted here and simply get no form.
        format.formType = decimal(item);
        format.route = QByteArray(kRouteSize, '\0');
        return true;
    };
    return readList(tpl, "WindowFormat", m_vWindFormList, read);
}

// A format number outside the format list, or a line without a name, fails the list.
bool CRemoteCtrlMng::ReadWindowList(const CIniFileJobCache* tpl)
{
    const auto read = [this](const QByteArray& item, WINDOW_INFO& window) {
        const QList<QByteArray> tokens = fields(item, " ,\t\n");
        // A line that is too short is given the number -1, so the range test below refuses it
        // together with the wrong numbers.
        const int format = tokens.size() >= 2 ? decimal(tokens.at(0)) : -1;
        if (format < 0 || format >= m_vWindFormList.size())
            return false;
        window.name = QString::fromLatin1(tokens.at(1));
        // The line names a place in the format list, and the type found there is copied. With
        // formats of types 1 and 0, the line "0 Edit" gives a window of type 1.
        window.formType = m_vWindFormList.at(format).formType;
        return true;
    };
    return readList(tpl, "WindowList", m_vWindowList, read);
}

bool CRemoteCtrlMng::ReadWindowTreeList(const CIniFileJobCache* tpl)
{
    CRemoteSection s(tpl);
    if (!s.select("WindowTreeList"))
        return fail(kSectionMissing, "WindowTreeList");
    int size = 0;
    if (!s.listSize(size))
        return false;
    m_vWindowTree = QList<TOP_WINDOW_TREE>(size);
    for (int i = 0; i < size; ++i) {
        QByteArray item;
        if (!s.item(i, item))
            return fail(kItemMissing, "WindowTreeList", "Size", i);
        const QList<QByteArray> tokens = fields(item, " ,\t\n");
        // Six fields are read below by fixed index. Further ones are ignored.
        if (tokens.size() < 6)
            return fail(kValueWrong, "WindowTreeList", "Size", i);
        TOP_WINDOW_TREE& entry = m_vWindowTree[i];
        // The number is narrowed to a signed byte, so it keeps its value only from -128 to 127.
        entry.guiWindowId = static_cast<int8_t>(decimal(tokens.at(0)));
        entry.name = QString::fromLatin1(tokens.at(1));
        entry.formatNo = decimal(tokens.at(2));
        entry.selChState = decimal(tokens.at(3));
        entry.partNo = decimal(tokens.at(4));
        entry.bankGroupNo = decimal(tokens.at(5));
        QList<windowTreeStruct> children;
        int windowNo = -1;
        // The result is 1 for a section with children, 0 for a name that stands for a window of
        // the window list, and -1 for a failure that has already been reported. The depth starts
        // anew for every top entry, but the node count runs on.
        const int result = ReadNextTree(tpl, entry.name, &children, windowNo);
        if (result == -1)
            return fail(kTreeFailed, tokens.at(1).constData());
        // An entry has either children or a window number. A `windowNo` of -1 marks the entries
        // that lead on to children.
        entry.children = result == 1 ? children : QList<windowTreeStruct>();
        entry.windowNo = result == 1 ? -1 : windowNo;
    }
    return true;
}

// A cycle or a tree deeper than a route can name stops at kMaxTreeDepth levels; a tree that
// names its sections over and over stops at kMaxTreeNodes nodes.
int CRemoteCtrlMng::ReadNextTree(const CIniFileJobCache* tpl, const QString& section,
                                 QList<windowTreeStruct>* list, int& windowNo, int depth)
{
    const QByteArray name = section.toLatin1();
    if (name.isEmpty() || !list) {
        fail(kSectionMissing, name.constData());
        return -1;
    }
    // The depth is tested first, so a call that is too deep is not counted. Every other call with
    // a name counts as one node, leaves included.
    if (depth > kMaxTreeDepth || ++m_nTreeNodes > kMaxTreeNodes) {
        fail(kTreeFailed, name.constData());
        return -1;
    }
    // Each level of the recursion has its own reader. With a shared one, the child's `select`
    // would move the parent away from the items it still has to read.
    CRemoteSection s(tpl);
    if (!s.select(name)) {
        fail(kSectionMissing, name.constData());
        return -1;
    }
    int size = 0;
    // A section without "Size" is a leaf: its name must be in the window list, and with equal
    // names the lowest index wins. This is why ReadWindowList has to run before the trees are
    // read.
    if (!s.number("Size", size)) {
        for (int k = 0; k < m_vWindowList.size(); ++k) {
            if (m_vWindowList.at(k).name == section) {
                windowNo = k;
                return 0;
            }
        }
        fail(kNotRegistered, name.constData());
        return -1;
    }
    if (size < 0) {
        fail(kMinus, "Size", size, name.constData());
        return -1;
    }
    if (size > kMaxListSize) {
        fail(kNumberWrong, "Size", size, name.constData());
        return -1;
    }
    *list = QList<windowTreeStruct>(size);
    for (int i = 0; i < size; ++i) {
        QByteArray child;
        if (!s.item(i, child)) {
            fail(kItemWasMissing, name.constData(), "Size", i);
            return -1;
        }
        QList<windowTreeStruct> grandChildren;
        int childWindow = -1;
        // The child is read into local variables and copied into the entry only when its whole
        // branch has succeeded.
        const int result = ReadNextTree(tpl, QString::fromLatin1(child), &grandChildren,
                                        childWindow, depth + 1);
        // The failure is passed up through the levels and each one warns with its own section
        // name, so one bad leaf at depth three brings up several boxes, from the inside out.
        if (result == -1) {
            fail(kTreeFailed, name.constData());
            return -1;
        }
        windowTreeStruct& entry = (*list)[i];
        if (result == 1) {
            entry.children = grandChildren;
            entry.windowNo = -1;
            // The recursion gives back the children but not its reader, so the child's section is
            // opened again for this one setting. It is optional: without it the shift is -1 and no
            // warning appears.
            CRemoteSection childSection(tpl);
            int shift = -1;
            if (!childSection.select(child) || !childSection.number("DispShiftNum", shift))
                shift = -1;
            entry.dispShiftNum = shift;
        } else {
            // A leaf takes its window number from the recursion, and its shift is set to -1 like
            // that of a section without the setting.
            entry.windowNo = childWindow;
            entry.dispShiftNum = -1;
        }
    }
    return 1;
}

bool CRemoteCtrlMng::ReadFormSection(const CIniFileJobCache* tpl)
{
    for (WINDOW_INFO& window : m_vWindowList) {
        // The first form that fails ends the step, so the windows after it in the list are not
        // read. Windows of types other than 0 and 1 are passed over and do not fail.
        if (window.formType == 0 && !ReadPartMixerForm(tpl, &window))
            return false;
        if (window.formType == 1 && !ReadMultiEditForm(tpl, &window))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Forms and their lines

// The parameter-change format of the MIDI type gives the length (low byte of its type info).
int CRemoteCtrlMng::AddressLength(int midiType) const
{
    if (!m_pPrmCtrl)
        return 1;
    // The low byte is taken as signed, so 0xFF becomes -1 when it is used as the format's number.
    const auto format = static_cast<int8_t>(m_pPrmCtrl->GetAdrCateInfo(midiType) & 0xFF);
    // At least 1, so that even with a format of length 0 an empty address, such as one made from a
    // single digit, fails the callers' length test.
    return std::max<int>(1, m_pPrmCtrl->GetMidiFrmtInfo(format).adrsLen);
}

// The two message lists of a form: the second list reads the second appearance of each key.
bool CRemoteCtrlMng::ReadSendMsgs(CRemoteSection& form, CStrArray& first, CStrArray& second)
{
    // Both lists use the keys "0", "1" and so on within one section, and `list` doubles as the `n`
    // that tells them apart. Changing the order of the two arrays would mix up the messages.
    const char* const keys[] = {"SendMsg1Size", "SendMsg2Size"};
    CStrArray* lists[] = {&first, &second};
    for (int list = 0; list < 2; ++list) {
        int count = 0;
        if (!form.number(keys[list], count))
            return fail(kKeyMissing, keys[list], form.name());
        if (!form.countInRange(keys[list], count))
            return false;
        for (int i = 0; i < count; ++i) {
            QByteArray line;
            if (!form.item(i, line, list))
                return fail(kItemMissing, form.name(), keys[list], i);
            lists[list]->SetAt(i, QString::fromLatin1(line));
        }
    }
    return true;
}

bool CRemoteCtrlMng::ReadLcdStrInfo(CRemoteSection& form, const char* subSection,
                                    int16_t midiFormat, LCD_STR_INFO& out)
{
    // The sub-section gets a reader of its own, so that `form` stays at its section for the next
    // call: ReadPartMixerForm reads two sub-sections from the same form.
    CRemoteSection s(form.parsed());
    if (!s.select(subSection, form.name()))
        return fail(kKeyMissing, subSection, form.name());
    int count = 0;
    if (!s.number("ConstantSize", count))
        return fail(kSubKeyMissing, "ConstantSize", form.name(), subSection);
    // A negative count is caught here to give the message for constant lines. `countInRange` then
    // has only the upper bound left to refuse.
    if (count < 0)
        return fail(kConstLineFailed);
    if (!s.countInRange("ConstantSize", count))
        return false;
    for (int i = 0; i < count; ++i) {
        QByteArray line;
        if (!s.item(i, line))
            return fail(kSubItemMissing, form.name(), subSection, "ConstantSize", i);
        CONST_STR_INFO constant;
        if (!ReadConstLine(line.constData(), &constant))
            return fail(kConstLineFailed);
        out.constants.append(constant);
    }
    if (!s.number("VariableSize", count))
        return fail(kSubKeyMissing, "VariableSize", form.name(), subSection);
    if (count < 0)
        return fail(kVariaLineFailed);
    if (!s.countInRange("VariableSize", count))
        return false;
    for (int i = 0; i < count; ++i) {
        QByteArray line;
        // Constants and variables are both numbered from 0 in the same sub-section. The 1 asks for
        // the second line with that key, which belongs to the variable.
        if (!s.item(i, line, 1))
            return fail(kSubItemMissing, form.name(), subSection, "VariableSize", i);
        VARIA_STR_INFO variable;
        // An address longer than the MIDI type needs is accepted, a shorter one fails the form,
        // since code that takes the address by the type's length would read beyond its end.
        if (!ReadVariaLine(line.constData(), &variable)
            || variable.address.size() < AddressLength(midiFormat))
            return fail(kVariaLineFailed);
        // The line itself carries no MIDI type; it takes over the "MidiFormat" of its form.
        variable.midiType = midiFormat;
        out.variables.append(variable);
    }
    return true;
}

bool CRemoteCtrlMng::ReadPartMixerForm(const CIniFileJobCache* tpl, WINDOW_INFO* window)
{
    if (!window || window->name.isEmpty())
        return false;
    // Dropped before the reading starts, so that after a failure the window has no part mixer form
    // rather than an outdated one.
    window->partMixer.reset();
    CRemoteSection s(tpl);
    if (!s.select(window->name.toLatin1()))
        return fail(kSectionMissing, s.name());
    // The form is built in a local object and moved into the window at the end, so a half-read
    // form is not seen from outside.
    FORM_PART_MIXER form;
    int midiFormat = 0;
    if (!s.number("MidiFormat", midiFormat))
        return fail(kKeyMissing, "MidiFormat", s.name());
    form.midiFormat = static_cast<int16_t>(midiFormat);
    if (!ReadSendMsgs(s, form.sendMsg1, form.sendMsg2)
        || !ReadLcdStrInfo(s, "DispModeValue", form.midiFormat, form.dispModeValue)
        || !ReadLcdStrInfo(s, "DispModeName", form.midiFormat, form.dispModeName))
        return false;
    window->partMixer = std::move(form);
    // A window has one form at a time, so storing this one removes the other kind.
    // ReadMultiEditForm does the same the other way round.
    window->multiEdit.reset();
    return true;
}

bool CRemoteCtrlMng::ReadMultiEditForm(const CIniFileJobCache* tpl, WINDOW_INFO* window)
{
    if (!window || window->name.isEmpty())
        return false;
    window->multiEdit.reset();
    CRemoteSection s(tpl);
    if (!s.select(window->name.toLatin1()))
        return fail(kSectionMissing, s.name());
    FORM_MULTI_EDIT form;
    int midiFormat = 0;
    if (!s.number("MidiFormat", midiFormat))
        return fail(kKeyMissing, "MidiFormat", s.name());
    form.midiFormat = static_cast<int16_t>(midiFormat);
    if (!ReadSendMsgs(s, form.sendMsg1, form.sendMsg2))
        return false;
    QByteArray constant;
    if (!s.text("ConstantStr", constant))
        return fail(kKeyMissing, "ConstantStr", s.name());
    // "5,Volume" gives position 5 and the text "Volume". A line with one field sets just the
    // position, and an empty one gives position 0; neither fails the form.
    const QList<QByteArray> constFields = fields(constant, ",\n");
    form.constLcdPos = constFields.isEmpty() ? 0 : decimal(constFields.at(0));
    if (constFields.size() > 1)
        form.constText = QString::fromLatin1(constFields.at(1));
    int count = 0;
    if (!s.number("ParamSize", count))
        return fail(kKeyMissing, "ParamSize", s.name());
    if (count < 0)
        return fail(kParamLineFailed);
    if (!s.countInRange("ParamSize", count))
        return false;
    for (int i = 0; i < count; ++i) {
        QByteArray line;
        if (!s.item(i, line))
            return fail(kItemMissing, s.name(), "ParamSize", i);
        PARAM_STR_INFO param;
        // As with the variable lines, the address length can be checked only here, because
        // ReadParamLine does not know the form's MIDI type.
        if (!ReadParamLine(line.constData(), &param)
            || param.address.size() < AddressLength(form.midiFormat))
            return fail(kParamLineFailed);
        param.midiType = form.midiFormat;
        form.params.append(param);
    }
    window->multiEdit = std::move(form);
    window->partMixer.reset();
    return true;
}

namespace {

// Blanks are not separators here, so display texts keep theirs: "0,16, Pan" gives the text " Pan".
// A text cannot contain a comma.
constexpr const char* kLineSeparators = ",\n";

} // namespace

bool CRemoteCtrlMng::ReadConstLine(const char* line, CONST_STR_INFO* out)
{
    if (!line || !out)
        return false;
    const QList<QByteArray> f = fields(QByteArray(line), kLineSeparators);
    // Fields after the third are ignored.
    if (f.size() < 3)
        return false;
    out->bankGroup = decimal(f.at(0));
    out->lcdPos = decimal(f.at(1));
    out->text = f.at(2);
    return true;
}

namespace {

// The fields a varia line (after its bank group) and a param line share, from field `at` on:
// knob, toggle, cell, width, address, special code, bit mask, display style, own-text flag and
// the optional own text. False when the line is short of them.
template <typename Line>
bool readKnobFields(const QList<QByteArray>& f, qsizetype at, Line& out, uint8_t& useOwn,
                    QByteArray& own)
{
    // Nine fields are required and the tenth, the own text, is not. A param line starts at 0 and
    // needs 9, a varia line starts at 1 and needs 10. As `fields` drops empty ones, a line must
    // write 0 for an unused number and may not leave it blank.
    if (f.size() < at + 9)
        return false;
    out.knobNo = decimal(f.at(at));
    out.toggle = decimal(f.at(at + 1)) != 0;
    out.lcdPos = decimal(f.at(at + 2));
    out.cellWidth = decimal(f.at(at + 3));
    out.address = hexField(f.at(at + 4));
    // The high 16 bits choose the special kind and the low 16 its argument: "00200003" gives kind
    // 32, the rack's insertion switch, for part 3.
    out.specialCode = static_cast<uint32_t>(CIniFileJob::HexValue(f.at(at + 5).constData()));
    out.bitMaskNo = decimal(f.at(at + 6));
    out.dispStyleNo = decimal(f.at(at + 7));
    useOwn = decimal(f.at(at + 8)) != 0;
    // `value` gives an empty array when the line ends before this field, where `at` would not be
    // allowed.
    own = f.value(at + 9);
    return true;
}

} // namespace

bool CRemoteCtrlMng::ReadVariaLine(const char* line, VARIA_STR_INFO* out)
{
    if (!line || !out)
        return false;
    const QList<QByteArray> f = fields(QByteArray(line), kLineSeparators);
    if (f.isEmpty() || !readKnobFields(f, 1, *out, out->useOwnText, out->text))
        return false;
    out->bankGroup = decimal(f.at(0));
    return true;
}

bool CRemoteCtrlMng::ReadParamLine(const char* line, PARAM_STR_INFO* out)
{
    if (!line || !out)
        return false;
    return readKnobFields(fields(QByteArray(line), kLineSeparators), 0, *out, out->useOwnName,
                          out->name);
}

// Tables 1 to 9 from "ParamSelectType1" on; the first missing section ends them, a missing
// category item ends the reading. A second read starts from empty tables.
void CRemoteCtrlMng::ReadParamSelectInfo(const CIniFileJobCache* partsIni)
{
    for (QList<PARAM_SELECT_CATEGORY_DATA>& table : m_avParamSelect)
        table.clear();
    // The tables stay empty without the file. The parameter-select handlers then answer false, and
    // the ordinary path shows the value.
    if (!partsIni)
        return;
    CRemoteSection s(partsIni);
    // The section numbered n fills the table n - 1, so a special code with the argument 0 uses
    // "ParamSelectType1". The last table of the array has no section and stays empty.
    for (int n = 1; n < kParamSelectTables; ++n) {
        if (!s.select("ParamSelectType" + QByteArray::number(n)))
            return;
        int count = 0;
        // A section without its count leaves just this table empty, and the next section is still
        // read.
        if (!s.number("CategoryNum", count))
            continue;
        // The items count from 1 to the count itself, unlike the template's lists, which count
        // from 0.
        for (int k = 1; k <= count; ++k) {
            QByteArray line;
            if (!s.item(k, line))
                return;
            // A category line is split as a token line of at most 255 characters.
            const QList<QByteArray> f = fields(line.left(CIniFileJob::kTextSize - 1), "\t,");
            PARAM_SELECT_CATEGORY_DATA category;
            // Short lines are not refused: `value` gives empty fields for whatever the line does
            // not have.
            copyCut(category.longName, f.value(0));
            copyCut(category.shortName, f.value(1));
            // Both limits belong to the category: with 0 and 99, the values 0 and 99 still match
            // and 100 goes to another category.
            category.minValue = decimal(f.value(2));
            category.maxValue = decimal(f.value(3));
            category.strTableKey = static_cast<int16_t>(decimal(f.value(4)));
            // The order in the file matters. A step out of a category goes to the neighbour by
            // index, so the categories have to be listed by rising values, and where two overlap
            // the first one wins.
            m_avParamSelect[n - 1].append(category);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Display styles and bit masks

bool CRemoteCtrlMng::ReadDispStyleList(const CIniFileJobCache* tpl)
{
    CRemoteSection s(tpl);
    if (!s.select("DispStyleList"))
        return fail(kSectionMissing, "DispStyleList");
    int size = 0;
    if (!s.listSize(size))
        return false;
    m_vDispStyleList = QList<std::optional<DISP_STYLE_INFO>>(size);
    for (int i = 0; i < size; ++i) {
        QByteArray name;
        if (!s.item(i, name))
            return fail(kItemWasMissing, "DispStyleList", "Size", i);
        DISP_STYLE_INFO style;
        style.name = QString::fromLatin1(name);
        // A style that cannot be read leaves its place empty instead of being left out, so the
        // display style numbers in the parameter lines still point to the right entries. The
        // reader has warned by then, but the step counts as successful.
        if (ReadDispStyleSubList(tpl, &style))
            m_vDispStyleList[i] = style;
    }
    return true;
}

bool CRemoteCtrlMng::ReadDispStyleSubList(const CIniFileJobCache* tpl, DISP_STYLE_INFO* style)
{
    if (!style)
        return false;
    CRemoteSection s(tpl);
    if (!s.select(style->name.toLatin1()))
        return fail(kSectionMissing, s.name());
    int paramSize = 0;
    if (!s.number("ParamSize", paramSize))
        return fail(kKeyMissing, "ParamSize", s.name());
    if (paramSize < 1) {
        style->paramSize = 0;
        return fail(kNumberWrong, "ParamSize", paramSize, s.name());
    }
    style->paramSize = paramSize;
    int size = 0;
    if (!s.listSize(size))
        return false;
    style->styles = QList<DISP_STYLE>(size);
    for (int i = 0; i < size; ++i) {
        QByteArray item;
        if (!s.item(i, item))
            return fail(kItemMissing, s.name(), "Size", i);
        // Blanks are kept, so a display text may contain them. The key stays in its written form
        // and is not converted to a number here.
        const QList<QByteArray> f = fields(item, ",\n");
        if (f.size() < 2)
            return fail(kValueWrong, s.name(), "Size", i);
        style->styles[i].key = f.at(0);
        style->styles[i].text = f.at(1);
    }
    return true;
}

// The declared byte count must match the hex field's.
bool CRemoteCtrlMng::ReadBitMaskPatternList(const CIniFileJobCache* tpl)
{
    const auto read = [](const QByteArray& item, BIT_MASK& mask) {
        const QList<QByteArray> f = fields(item, ",\n");
        // The length is compared in bytes: "2,007F" has four digits, which make two bytes as
        // declared.
        if (f.size() < 2 || f.at(1).size() / 2 != decimal(f.at(0)))
            return false;
        mask.byteCount = decimal(f.at(0));
        mask.bytes = hexField(f.at(1));
        // The same digits are also read as one number with the first byte highest: "007F" gives
        // the bytes 0x00 and 0x7F and the mask 0x7F.
        mask.mask = static_cast<uint32_t>(CIniFileJob::HexValue(f.at(1).constData()));
        return true;
    };
    return readList(tpl, "BitMaskPattern", m_vBitMaskList, read);
}

// ---------------------------------------------------------------------------------------------
// Fader addresses, jumps, knobs and display settings

bool CRemoteCtrlMng::ReadFaderAddrList(const CIniFileJobCache* tpl)
{
    // Every failure goes through here or resets the format itself, so the MIDI format is not 0
    // only after a complete read. The list may still have its new length with some entries
    // unfilled.
    const auto failed = [this](auto... args) {
        m_nFaderMidiFormat = 0;
        return fail(args...);
    };
    CRemoteSection s(tpl);
    if (!s.select("FaderValueDisplay"))
        return failed(kSectionMissing, "FaderValueDisplay");
    int midiFormat = 0;
    if (!s.number("MidiFormat", midiFormat))
        return failed(kKeyMissing, "MidiFormat", "FaderValueDisplay");
    m_nFaderMidiFormat = static_cast<int16_t>(midiFormat);
    int size = 0;
    // `listSize` has warned already, so the format is reset by hand instead of through `failed`,
    // which would bring up a second box.
    if (!s.listSize(size)) {
        m_nFaderMidiFormat = 0;
        return false;
    }
    m_vFaderAddrList = QList<FADER_ADDR_INFO>(size);
    const int length = AddressLength(midiFormat);
    for (int i = 0; i < size; ++i) {
        QByteArray item;
        if (!s.item(i, item))
            return failed(kItemMissing, "FaderValueDisplay", "Size", i);
        const QList<QByteArray> f = fields(item, " ,\t\n");
        // Half the number of digits is the number of bytes `hexField` will make, so the length is
        // known before the conversion. With a length of 3, "430A0" gives two bytes and is refused.
        if (f.size() < 2 || f.at(0).size() / 2 < length || f.at(1).size() / 2 < length)
            return failed(kValueWrong, "FaderValueDisplay", "Size", i);
        m_vFaderAddrList[i].address1 = hexField(f.at(0));
        m_vFaderAddrList[i].address2 = hexField(f.at(1));
    }
    return true;
}

bool CRemoteCtrlMng::ReadFaderMasterAddr(const CIniFileJobCache* tpl)
{
    // Format and address are reset together, so a failed read does not leave a format without its
    // address.
    const auto failed = [this](auto... args) {
        m_nFaderMasterMidiFormat = 0;
        m_pFaderMasterAddr.clear();
        return fail(args...);
    };
    m_pFaderMasterAddr.clear();
    CRemoteSection s(tpl);
    if (!s.select("FaderMasterValueDisplay"))
        return failed(kSectionMissing, "FaderMasterValueDisplay");
    int midiFormat = 0;
    if (!s.number("MidiFormat", midiFormat))
        return failed(kKeyMissing, "MidiFormat", "FaderMasterValueDisplay");
    m_nFaderMasterMidiFormat = static_cast<int16_t>(midiFormat);
    int size = 0;
    if (!s.number("Size", size))
        return failed(kKeyMissing, "Size", "FaderMasterValueDisplay");
    if (size != 1)
        return failed(kMustBeOne, "Size", size, "FaderMasterValueDisplay");
    QByteArray item;
    if (!s.item(0, item))
        return failed(kItemMissing, "FaderMasterValueDisplay", "Size", 0);
    const QByteArray address = hexField(item);
    if (address.size() < AddressLength(midiFormat))
        return failed(kValueWrong, "FaderMasterValueDisplay", "Size", 0);
    // Stored only after the length test, so an address that is not empty is long enough for its
    // MIDI type.
    m_pFaderMasterAddr = address;
    return true;
}

bool CRemoteCtrlMng::ReadDisplayTime(const CIniFileJobCache* tpl)
{
    CRemoteSection s(tpl);
    if (!s.select("DisplayTime"))
        return fail(kSectionMissing, "DisplayTime");
    int time = 0;
    if (!s.number("Time", time)) {
        // 0 stands for no usable time and is set when the key is missing or its value is not above
        // 0. A missing section keeps the previous time.
        m_nDispTime = 0;
        return fail(kKeyMissing, "Time", "DisplayTime");
    }
    if (time <= 0) {
        m_nDispTime = 0;
        return fail(kNumberWrong, "Time", time, "DisplayTime");
    }
    m_nDispTime = time;
    return true;
}

// Three numbers and a route text, separated by ","; the route ends at the first blank.
bool CRemoteCtrlMng::ReadKeyOnJumpList(const CIniFileJobCache* tpl)
{
    const auto read = [](const QByteArray& item, KEY_ON_JUMP_INFO& jump) {
        // `split` keeps empty parts, unlike `fields`, so the positions hold: in "1,,5,1-2" the
        // route is still the fourth part.
        const QList<QByteArray> parts = item.split(',');
        QByteArray route;
        // The blanks around the part are removed first; otherwise splitting " 1-2 note" at the
        // blank would give an empty first piece instead of "1-2".
        if (parts.size() < 4 || !routeFrom(parts.at(3).trimmed().split(' ').value(0), route))
            return false;
        jump.selChState = decimal(parts.at(0));
        jump.keyNo = decimal(parts.at(1));
        jump.heldKeyNo = decimal(parts.at(2));
        jump.route = route;
        return true;
    };
    return readList(tpl, "KeyOnJump", m_vKeyOnJumpList, read);
}

bool CRemoteCtrlMng::ReadKnobCombList(const CIniFileJobCache* tpl)
{
    const auto read = [](const QByteArray& item, KNOB_COMB_INFO& knob) {
        const QList<QByteArray> parts = item.split(',');
        // Parts after the second are ignored, so a remark may follow after another comma.
        if (parts.size() < 2)
            return false;
        knob.keyNo = decimal(parts.at(0));
        knob.encoderId = decimal(parts.at(1));
        return true;
    };
    return readList(tpl, "KnobCombination", m_vKnobCombList, read);
}

bool CRemoteCtrlMng::ReadInvalidChar(const CIniFileJobCache* tpl)
{
    // A blank is set before anything can fail, so the character is defined whatever the section
    // holds.
    m_cInvalidChar = ' ';
    CRemoteSection s(tpl);
    if (!s.select("InvalidChar"))
        return fail(kSectionMissing, "InvalidChar");
    int size = 0;
    if (!s.number("Size", size))
        return fail(kKeyMissing, "Size", "InvalidChar");
    if (size != 1)
        return fail(kMustBeOne, "Size", size, "InvalidChar");
    QByteArray item;
    if (!s.item(0, item))
        return fail(kItemMissing, "InvalidChar", "Size", 0);
    // The separators include blank and comma, so neither can be given as the invalid character.
    const QList<QByteArray> f = fields(item, " ,\t\n");
    m_nInvalidCharType = static_cast<uint8_t>(decimal(f.value(0)));
    // Type 0 takes exactly one character. A longer second field is refused rather than cut.
    if (m_nInvalidCharType == 0) {
        if (f.size() < 2 || f.at(1).size() != 1)
            return fail(kOneChar, "InvalidChar");
        m_cInvalidChar = f.at(1).at(0);
        return true;
    }
    if (m_nInvalidCharType == 1 && f.size() >= 2) {
        // Type 1 takes a set of characters, cut to the size of the member, while `m_cInvalidChar`
        // keeps its blank.
        copyCut(m_szInvalidChars, f.at(1));
        return true;
    }
    // The number is saved first, because the member goes back to 0, the single-character type, and
    // the message still has to show what the file said.
    const int type = m_nInvalidCharType;
    m_nInvalidCharType = 0;
    if (type == 1)
        return fail(kValueWrong, "InvalidChar", "Size", 0);
    return fail(kTypeUndefined, type, "InvalidChar");
}

bool CRemoteCtrlMng::ReadInitDispWindowTree(const CIniFileJobCache* tpl)
{
    CRemoteSection s(tpl);
    if (!s.select("InitDispWindowTree"))
        return fail(kSectionMissing, "InitDispWindowTree");
    int size = 0;
    if (!s.number("Size", size))
        return fail(kKeyMissing, "Size", "InitDispWindowTree");
    if (size != 1)
        return fail(kMustBeOne, "Size", size, "InitDispWindowTree");
    QByteArray item;
    if (!s.item(0, item))
        return fail(kItemMissing, "InitDispWindowTree", "Size", 0);
    QByteArray route;
    // Text after the first blank is ignored, as in the jump list, so "1-2 start" gives the route
    // 1, 2.
    if (!routeFrom(item.trimmed().split(' ').value(0), route))
        return fail(kValueWrong, "InitDispWindowTree", "Size", 0);
    // Filling with the end mark first clears what a longer route from an earlier read would leave
    // behind the new one. The copied route brings its own mark and, by the limit in `routeFrom`,
    // has at most kRouteSize bytes.
    m_szInitTreeRoute.fill(kRouteEnd);
    std::copy(route.cbegin(), route.cend(), m_szInitTreeRoute.begin());
    return true;
}

// Gives the index of the first entry whose key number, or encoder identifier when `byKey` is
// false, equals `number`, and -1 when there is none. Callers have to test for -1 before they use
// it as an index.
int CRemoteCtrlMng::SearchKnobCombNumber(int number, bool byKey) const
{
    for (int i = 0; i < m_vKnobCombList.size(); ++i) {
        const KNOB_COMB_INFO& knob = m_vKnobCombList.at(i);
        if ((byKey ? knob.keyNo : knob.encoderId) == number)
            return i;
    }
    return -1;
}
