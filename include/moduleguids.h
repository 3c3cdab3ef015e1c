#pragma once
// Module identities of the add-ons, by which every part of the system opens their editors
// (IClientServices::CS_openEditor, CS_isEditorOpened).

#include <QUuid>

namespace VoiceEditModule {
inline const QUuid guid{QStringLiteral("{b40856e5-71f8-40a5-8b70-9191dd69d0dc}")};
}
namespace DialogsModule {
inline const QUuid guid{QStringLiteral("{1aca2154-5efa-4154-8cf4-10a8b1b8720f}")};
// The bulk receive, setup and bulk transmit dialogs.
inline constexpr int kReceiveDialogEditor = 3;
inline constexpr int kSetupDialogEditor = 5;
inline constexpr int kTransmitDialogEditor = 6;
// The offer to receive the instrument's preset voices.
inline constexpr int kPresetReceiveEditor = 9;
// The main tool bar.
inline constexpr int kToolbarEditor = 11;
// The New and Open actions of the library file.
inline constexpr int kNewActionEditor = 12;
inline constexpr int kOpenActionEditor = 13;
// The Save action: run once inside CS_openEditor, it asks for a file name and has the console
// save there, or does nothing when its dialog is cancelled.
inline constexpr int kSaveActionEditor = 15;
// The store dialog, which CS_openEditor runs to its end.
inline constexpr int kStoreDialogEditor = 37;
// Compare mode's transmissions, run to their end: the edit buffer's voice, and the stored voice
// the edit came from.
inline constexpr int kSendEditBufferEditor = 34;
inline constexpr int kSendStoredSourceEditor = 36;
}
namespace NormalElementModule {
inline const QUuid guid{QStringLiteral("{2ff2debb-c7ad-4ffb-badc-c349ec4078a9}")};
}
namespace DrumKeyModule {
inline const QUuid guid{QStringLiteral("{e3d3ad7b-79ea-49dc-8d0f-5ea17650c19c}")};
}
namespace VoiceLibraryModule {
inline const QUuid guid{QStringLiteral("{c982c1c9-df7d-456e-9147-e7b66a941757}")};
// The library window, the import window, and Edit (the selected voice opened for editing).
inline constexpr int kLibraryWindowEditor = 1;
inline constexpr int kImportDialogEditor = 2;
inline constexpr int kEditSelectedVoiceEditor = 8;
// The monitor transmission: sends the monitor voice (an audition, or the edit buffer back),
// run to its end.
inline constexpr int kMonitorTransmissionEditor = 3;
}
namespace DetailDialogsModule {
inline const QUuid guid{QStringLiteral("{cd38dc80-836e-4644-93c8-61fc10c5f9c0}")};
}
namespace LFOModule {
inline const QUuid guid{QStringLiteral("{6e9fae4d-0cee-41e7-9dae-eb76550b2aa6}")};
}
// The part mixer add-on of the multi-part editor, which is not part of this system.
namespace LayerAddOnModule {
inline const QUuid guid{QStringLiteral("{fa5acd17-920e-4385-b8a7-2aebee9fdd63}")};
// The part mixer.
inline constexpr int kPartMixerEditor = 1;
}
