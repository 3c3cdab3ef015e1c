#pragma once
// Layout records of a library image, read from the main definition file. All offsets and sizes
// are in bytes; offsets are from the start of the image unless a field says otherwise.

#include <QList>
#include <QString>

#include <cstdint>

// [libraryfile_Com]. The three texts are read and kept; nothing uses them.
struct COMMON_INFO {
    int32_t fileSize = 0;       // bytes of the image
    QString file_extension;
    QString file_filter_w;
    QString file_filter_r;
};

// Further extensions of [libraryfile_Com] that a plug-in library file may carry.
struct EX_COMMON_INFO {
    int32_t count = 0;
    QList<QString> extensions;
};

// A header text and where it stands in the image.
struct HEADER_INFO {
    int32_t mem_size = 0;       // kept, not used
    int32_t mem_offset = 0;
    QString header;             // written and compared as 8-bit characters, no terminator
};

// Header texts an image may carry in place of the file header, at the same offset.
struct EX_HEADER_INFO {
    int32_t count = 0;
    QList<QString> headers;
};

// One directory entry: the names of one voice-memory category.
struct _DIRCTORY_INFO {
    int16_t category = 0;
    int16_t count = 0;          // names of the category
    int32_t offset = 0;         // first name, from the directory's mem_offset
};

// [libraryfile_Directory]
struct DIRCTORY_INFO {
    int32_t mem_offset = 0;
    int32_t mem_size = 0;       // kept, not used
    int32_t directorySize = 0;  // bytes of one name
    QList<_DIRCTORY_INFO> entries;
};

// One voice area of the image; area k holds the voices of category k.
struct VOICEDATA_DATA {
    int16_t first = 0;          // first value of the definition line; kept, not used
    int16_t count = 0;          // voice slots
    int32_t offset = 0;         // from the voice data's mem_offset
    int32_t stride = 0;         // from one slot to the next
    int32_t blockList = 0;      // bank-block address list of one voice
};

// [library_Voice_Data]
struct VOICEDATA_INFO {
    int32_t mem_offset = 0;
    int32_t mem_size = 0;       // kept, not used
    QList<VOICEDATA_DATA> areas;
};
