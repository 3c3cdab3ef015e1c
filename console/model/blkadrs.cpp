/*
 * Reads, per bank, the ordered block addresses that make up a voice and hands them out by bank and
 * index. InitSet must come before MakeList, because the byte length of an address is looked up
 * from its MIDI type in the formats object. The address buffers are allocated while reading and
 * freed by DeleteList, which both a rebuild and the destructor run.
 */
#include "blkadrs.h"

#include "deflist.h"
#include "inifilejob.h"
#include "mem.h"
#include "midiformat.h"

CBlkAdrs::~CBlkAdrs()
{
    DeleteList();
}

void CBlkAdrs::InitSet(CMidiFormat* formats)
{
    m_formats = formats;
}

void CBlkAdrs::DeleteList()
{
    // The lists hold raw pointers, so the buffers are freed before the lists that point to them
    // are cleared.
    CMem mem;
    for (LIBVCEDATA& addresses : m_banks) {
        for (LIBVCEDATA_ADRS& address : addresses)
            mem.DeleteByte(address.adrs);
    }
    m_banks.clear();
}

bool CBlkAdrs::MakeList(QString path)
{
    DeleteList();
    m_path = path;
    CIniFileJob job(path);
    if (!m_formats || !job.Opened() || !DefList::ReadSubSections(job, "bank_block_adrs_list", [&]() {
            m_banks.append(LIBVCEDATA());
            return ReadBank(job, m_banks.last());
        }))
        return CIniFileJob::FileJobErr();
    return true;
}

// Lines: MIDI type, then its address as hexadecimal bytes of that type's address length.
bool CBlkAdrs::ReadBank(CIniFileJob& job, LIBVCEDATA& addresses)
{
    int count = 0;
    if (!DefList::ReadSize(job, count))
        return false;
    char line[CIniFileJob::kValueSize];
    char hex[CIniFileJob::kValueSize];
    for (int i = 0; i < count; ++i) {
        if (!DefList::ReadLine(job, i, line))
            return false;
        LIBVCEDATA_ADRS address;
        address.midiType = job.Get1stNumToken(line, DefList::kDelimiters);
        job.Get2ndStrToken(hex);
        // An unknown MIDI type has address length 0 and is refused like an unusable one.
        const int length = m_formats->GetAdrLen(address.midiType);
        if (length == 0 || !DefList::NewHexBytes(hex, length, &address.adrs))
            return false;
        addresses.append(address);
    }
    return true;
}

int CBlkAdrs::GetBlkAdrsSize(int bank) const
{
    return bank >= 0 && bank < m_banks.size() ? static_cast<int>(m_banks.at(bank).size()) : 0;
}

LIBVCEDATA_ADRS CBlkAdrs::GetVceDataFileBlk(int bank, int n) const
{
    if (n < 0 || n >= GetBlkAdrsSize(bank))
        return LIBVCEDATA_ADRS{nullptr, -1};
    // The returned record shares its address buffer with the list, so the pointer is good until
    // the next DeleteList or MakeList.
    return m_banks.at(bank).at(n);
}
