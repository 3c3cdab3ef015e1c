#pragma once
// The controller fixture (data/controller) grown for the changed-address tests: each part
// block also holds a bank MSB, a bank LSB, a program number (the copy trigger), an arpeggio
// switch and an arpeggio type; a one-byte insertion-switch block at 36 00 60; two bytes of part
// switches per part at 37 0n 1F; solo and mute
// modes over the four part volumes; copy-parameter rules; a copy-block record that accounts the
// parts' pans as memory into Tune; one special function.

#include "installedmodel.h"

namespace ChangesModel {

using Bytes = QByteArray;

// Part n's parameters: 10 0n pp.
enum PartParam : unsigned char {
    Volume = 0,
    Pan = 1,
    BankMsb = 2,
    BankLsb = 3,
    Program = 4,
    ArpSwitch = 5,
    ArpType = 6,
};

inline Bytes partAddress(int part, PartParam param)
{
    return Bytes::fromHex("10") + char(part) + char(param);
}

inline const QByteArrayList& from()
{
    static const QByteArrayList texts{
        "[block_list]\r\nsize=2\r\n0=BlkSystem\r\n1=BlkPart\r\n",
        "MemSize=8\r\n",
        "info0=100000,10037F,000000,000300,2\r\n",
        "BlkPrmSize=2\r\nsize=2\r\n",
        "1=100001,0,1,1,00,7F,40,0,8,-1,Pan\r\n",
        "[bank_block_adrs_list]",
    };
    return texts;
}

// `special` is the text of the special-function section that follows its list.
inline QByteArrayList to(const Bytes& special = "func_type=100\r\n")
{
    return {
        "[block_list]\r\nsize=4\r\n0=BlkSystem\r\n1=BlkPart\r\n2=BlkEffect\r\n3=BlkPartSw\r\n"
        "[BlkEffect]\r\nMemSize=1\r\nmidi=0\r\nadrsInfoSize=1\r\n"
        "info0=360060,36007F,000000,000000,1\r\nName=Effect\r\nBlkPrmSize=1\r\nsize=1\r\n"
        "0=360060,0,0,1,00,07,00,0,0,-1,InsertSw\r\n",
        "MemSize=28\r\n",
        "info0=100000,10037F,000000,000300,7\r\n",
        "BlkPrmSize=7\r\nsize=7\r\n",
        "1=100001,0,1,1,00,7F,40,0,8,-1,Pan\r\n"
        "2=100002,0,2,1,00,7F,3F,0,0,-1,BankMSB\r\n"
        "3=100003,0,3,1,00,7F,00,0,0,-1,BankLSB\r\n"
        "4=100004,0,4,1,00,7F,00,0,0,-1,Program\r\n"
        "5=100005,0,5,1,00,7F,00,0,0,-1,ArpSw\r\n"
        "6=100006,0,6,1,00,7F,00,0,0,-1,ArpType\r\n",
        // After the other replacements, which would also hit this block's texts.
        "[BlkPartSw]\r\nMemSize=8\r\nmidi=0\r\nadrsInfoSize=1\r\n"
        "info0=37001F,370320,000000,000300,2\r\nName=PartSw\r\nBlkPrmSize=2\r\nsize=2\r\n"
        "0=37001F,0,0,1,00,7F,00,0,0,-1,Switches0\r\n"
        "1=370020,0,1,1,00,7F,00,0,0,-1,Switches1\r\n"
        "[solo_mute_info]\r\nsolo_mode=1\r\nmute_mode=1\r\nmidi_format=0\r\n"
        "size=4\r\n0=100000\r\n1=100100\r\n2=100200\r\n3=100300\r\n"
        "[PrmCopyInfo0]\r\ntrigger_size=0\r\nblk_size=0\r\nMemoryMaxSize=100\r\n"
        "MemoryOffsetSize=4\r\nMemoryCheckAddress=100001,100301,000000,000300,7\r\n"
        "MemoryAddress=000000,000000,000000,000000,1\r\n"
        "[PrmCopyInfo]\r\nrepeat_cnt=4\r\nrepeat_address=0,000100\r\n"
        "BankMSB=0,100002\r\nBankLSB=0,100003\r\nTrigger=0,100004\r\n"
        "bank_size=2\r\n0=3F,00,1,Normal\r\n1=3F,01,2,Drum\r\n"
        "[InfoNormal]\r\nrepeat_address=000100,000100\r\ncopy_param_size=1\r\n"
        "0=0,000000,0,100001\r\n"
        "[InfoDrum]\r\nrepeat_address=000100,000100\r\ncopy_param_size=1\r\n"
        "0=0,000000,0,100000\r\n"
        "[param_special_func]\r\nsize=1\r\n0=ArpCheck\r\n[ArpCheck]\r\n" + special
            + "repeat_cnt=4\r\nrepeat_address=000100,000100\r\nparam_size=1\r\n"
              "0=0,100005,0,100006\r\n"
              "[bank_block_adrs_list]",
    };
}

} // namespace ChangesModel
