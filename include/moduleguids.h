#pragma once
// Module identities of the add-ons and the ids of their editors, by which every part of the
// system opens them (IClientServices::CS_openEditor, CS_isEditorOpened), saved window layouts
// keep them and host scripts name them. Each add-on's description table takes its ids from here;
// nothing else writes an editor id as a number.
//
// The identities are texts first, for the host program, which has no Qt; code built with Qt gets
// them as QUuid too.

#include <cstddef>

namespace VoiceEditModule {
inline constexpr char kGuidText[] = "{b40856e5-71f8-40a5-8b70-9191dd69d0dc}";
inline constexpr int kVoiceEditEditor = 1;
inline constexpr int kEditorCount = 1;
}

namespace DialogsModule {
inline constexpr char kGuidText[] = "{1aca2154-5efa-4154-8cf4-10a8b1b8720f}";
// Help > Manual and Help > About.
inline constexpr int kManualEditor = 1;
inline constexpr int kAboutEditor = 2;
// The bulk receive dialog and its progress window, the setup dialog, the bulk transmit dialog
// and its progress window.
inline constexpr int kReceiveDialogEditor = 3;
inline constexpr int kReceivingDialogEditor = 4;
inline constexpr int kSetupDialogEditor = 5;
inline constexpr int kTransmitDialogEditor = 6;
inline constexpr int kTransmittingDialogEditor = 7;
// The voice list by category.
inline constexpr int kVoiceListEditor = 8;
// The offer to receive the instrument's preset voices.
inline constexpr int kPresetReceiveEditor = 9;
// The arpeggio type of the edit voice's type.
inline constexpr int kArpeggioTypeEditor = 10;
// The main tool bar.
inline constexpr int kToolbarEditor = 11;
// The actions of the library file: New, Open, Import and Save. Save, run once inside
// CS_openEditor, asks for a file name and has the console save there, or does nothing when its
// dialog is cancelled.
inline constexpr int kNewActionEditor = 12;
inline constexpr int kOpenActionEditor = 13;
inline constexpr int kImportActionEditor = 14;
inline constexpr int kSaveActionEditor = 15;
// Closes the host's window.
inline constexpr int kCloseEditor = 16;
// The voice of a drum key, one editor per channel 0 to 15.
inline constexpr int kFirstVoiceSelectEditor = 17;
inline constexpr int kLastVoiceSelectEditor = 32;
constexpr int voiceSelectEditor(int channel)
{
    return kFirstVoiceSelectEditor + channel;
}
inline constexpr int kSaveAsActionEditor = 33;
// Compare mode's transmissions, run to their end: the edit buffer's voice, and the stored voice
// the edit came from.
inline constexpr int kSendEditBufferEditor = 34;
// An id that opens nothing.
inline constexpr int kEmptyEditor = 35;
inline constexpr int kSendStoredSourceEditor = 36;
// The store dialog, which CS_openEditor runs to its end.
inline constexpr int kStoreDialogEditor = 37;
// The wave of the current drum key.
inline constexpr int kDrumKeyWaveEditor = 38;
// The audition phrase of the normal, drum and board voice.
inline constexpr int kNormalPhraseEditor = 39;
inline constexpr int kDrumPhraseEditor = 40;
inline constexpr int kBoardPhraseEditor = 41;
// The wave of normal element 1 to 4.
inline constexpr int kFirstElementWaveEditor = 42;
inline constexpr int kLastElementWaveEditor = 45;
constexpr int elementWaveEditor(int element)
{
    return kFirstElementWaveEditor - 1 + element;
}
// The arpeggio sub-functions 1 to 5 of the edit voice's type.
inline constexpr int kFirstArpeggioSubFunctionEditor = 46;
inline constexpr int kLastArpeggioSubFunctionEditor = 50;
constexpr int arpeggioSubFunctionEditor(int subFunction)
{
    return kFirstArpeggioSubFunctionEditor - 1 + subFunction;
}
inline constexpr int kEditorCount = 50;
}

namespace NormalElementModule {
inline constexpr char kGuidText[] = "{2ff2debb-c7ad-4ffb-badc-c349ec4078a9}";
// Normal elements 1 to 4.
inline constexpr int kFirstElementEditor = 1;
inline constexpr int kLastElementEditor = 4;
constexpr int elementEditor(int element)
{
    return kFirstElementEditor - 1 + element;
}
inline constexpr int kEditorCount = 4;
}

namespace DrumKeyModule {
inline constexpr char kGuidText[] = "{e3d3ad7b-79ea-49dc-8d0f-5ea17650c19c}";
inline constexpr int kDrumKeyEditor = 1;
inline constexpr int kEditorCount = 1;
}

namespace VoiceLibraryModule {
inline constexpr char kGuidText[] = "{c982c1c9-df7d-456e-9147-e7b66a941757}";
// The library window and the import window.
inline constexpr int kLibraryWindowEditor = 1;
inline constexpr int kImportDialogEditor = 2;
// The monitor transmission: sends the monitor voice (an audition, or the edit buffer back),
// run to its end.
inline constexpr int kMonitorTransmissionEditor = 3;
// The library's commands of the menus; Edit opens the selected voice for editing.
inline constexpr int kCopyEditor = 4;
inline constexpr int kPasteEditor = 5;
inline constexpr int kInitializeEditor = 6;
inline constexpr int kMonitorEditor = 7;
inline constexpr int kEditSelectedVoiceEditor = 8;
inline constexpr int kCommonEditor = 9;
inline constexpr int kStoreEditor = 10;
inline constexpr int kCompareEditor = 11;
inline constexpr int kEditorCount = 11;
}

namespace DetailDialogsModule {
inline constexpr char kGuidText[] = "{cd38dc80-836e-4644-93c8-61fc10c5f9c0}";
// The details of normal elements 1 to 4.
inline constexpr int kFirstElementDetailEditor = 1;
inline constexpr int kLastElementDetailEditor = 4;
constexpr int elementDetailEditor(int element)
{
    return kFirstElementDetailEditor - 1 + element;
}
// The detail windows of one voice type; `own` is the type's own detail: the portamento (normal
// voice), the board element (board voice) or the drum key (drum voice).
struct VoiceTypeEditors {
    int insertionEffect1, insertionEffect2, reverb, arpeggio, chorus, controllerSet,
        controllerSetLFO, own;
};
inline constexpr VoiceTypeEditors kNormalVoice{5, 6, 7, 8, 9, 10, 11, 12};
inline constexpr VoiceTypeEditors kBoardVoice{13, 14, 15, 16, 17, 18, 19, 20};
inline constexpr VoiceTypeEditors kDrumVoice{21, 22, 23, 24, 25, 26, 27, 28};
// The native parameters of the boards XPB300-B1 to B7: board 1 to 7.
inline constexpr int kFirstBoardNativeEditor = 29;
inline constexpr int kLastBoardNativeEditor = 35;
constexpr int boardNativeEditor(int board)
{
    return kFirstBoardNativeEditor - 1 + board;
}
inline constexpr int kEditorCount = 35;
}

namespace LFOModule {
inline constexpr char kGuidText[] = "{6e9fae4d-0cee-41e7-9dae-eb76550b2aa6}";
inline constexpr int kCommonLFOEditor = 1;
inline constexpr int kDrumControlSetEditor = 2;
inline constexpr int kBoardControlSetEditor = 3;
inline constexpr int kUserLFOEditor = 4;
inline constexpr int kEditorCount = 4;
}

// The part mixer add-on of the multi-part editor, which is not part of this system.
namespace LayerAddOnModule {
inline constexpr char kGuidText[] = "{fa5acd17-920e-4385-b8a7-2aebee9fdd63}";
// The part mixer.
inline constexpr int kPartMixerEditor = 1;
}

// An add-on's description table whose row of id n is its n-th (ids 1, 2, ...), for a look-up by
// place: true when every row stands at its id's place.
template <typename Row, std::size_t N>
constexpr bool editorIdsFollowPlaces(const Row (&rows)[N])
{
    for (std::size_t place = 0; place < N; ++place) {
        if (rows[place].id != int(place) + 1)
            return false;
    }
    return true;
}

#ifdef QT_CORE_LIB
#include <QLatin1String>
#include <QUuid>

namespace VoiceEditModule { inline const QUuid guid{QLatin1String(kGuidText)}; }
namespace DialogsModule { inline const QUuid guid{QLatin1String(kGuidText)}; }
namespace NormalElementModule { inline const QUuid guid{QLatin1String(kGuidText)}; }
namespace DrumKeyModule { inline const QUuid guid{QLatin1String(kGuidText)}; }
namespace VoiceLibraryModule { inline const QUuid guid{QLatin1String(kGuidText)}; }
namespace DetailDialogsModule { inline const QUuid guid{QLatin1String(kGuidText)}; }
namespace LFOModule { inline const QUuid guid{QLatin1String(kGuidText)}; }
namespace LayerAddOnModule { inline const QUuid guid{QLatin1String(kGuidText)}; }
#endif
