#pragma once
// The one list of the editor's pictures: every picture the program draws, its size, its frames
// (stacked from the top, each width x (height / frames); rows left below the last frame stay
// plain panel), how it is drawn and who takes it.

#include <span>

namespace NS_Pictures {

enum class Kind {
    Knob,       // frames turn the knob from its minimum to its maximum
    // Two-state controls cut row 0 for on, row 1 for off and row 2 for the pressed look: every
    // button and lamp strip keeps that order.
    Button,     // frames: lit (on), off, tracking (pressed)
    Lamp,       // frames: lit (on), off, tracking (pressed)
    // Pictures chosen by a parameter's value: frame n shows value n, named by the label's n-th
    // entry (entries split by ';', as the definition set's display lists name the values).
    Routing,    // frames: the insertion effects' connections (Parallel, Ins A>B, Ins B>A)
    Category,   // frames: the voice categories, frame 0 none
    Keyboard,   // 88 keys, the geometry the on-screen keyboard hit-tests
    Background, // a page's panel
    ModuleIcon, // the plug-in's icon in the host, lit or dark
    ToolIcon,   // a tool button's glyph; the label names the glyph
    Logo,       // a badge with the label's lines
    AppIcon,    // the editor's program icon
    FaderTrack, // a horizontal fader's track: flat panel grey crossed by a sunken groove
    FaderThumb, // a horizontal fader's raised knob
};

// Where a picture goes: into the embedded table of the voice edit, dialogs, drum key, normal
// element, detail dialogs or LFO add-on, or as a PNG file into the bundle's module folder.
enum class Consumer {
    VoiceEditAddOn,
    ModuleFolder,
    DialogsAddOn,
    DrumKeyAddOn,
    NormalElementAddOn,
    DetailDialogsAddOn,
    VoiceLFOAddOn
};

struct PictureEntry {
    const char* name;
    int width;
    int height;
    int frames;
    Kind kind;
    // Button and display texts, lines split by '\n'; the value names of a routing or category
    // strip, split by ';'; the page title.
    const char* label;
    Consumer consumer;
    const char* description;
    // Drawn on a clear canvas and recorded with its alpha flag set; otherwise opaque panel.
    bool alpha = false;
    // Bits per pixel of the embedded record: 32 (ARGB words) or 8 (indices into a 256-entry
    // colour table; the picture must have at most 256 colours).
    int depth = 32;
};

// The value names of the definition set's lists that pictures show, in value order.
inline constexpr const char* kCategories = "--;Ap;Kb;Or;Gt;Ba;St;Br;Rp;Ld;Pd;Sc;Cp;Dr;Se;Me;Co";
inline constexpr const char* kConnections = "Parallel;Ins A>B;Ins B>A";

// The voice edit add-on's table keeps the order in which the add-on looks its pictures up.
inline constexpr PictureEntry kPictures[] = {
    {"quarn_knob1states.png", 26, 754, 29, Kind::Knob, "", Consumer::VoiceEditAddOn,
     "knobs, turning through their range"},
    {"quarn_knob3states.png", 27, 841, 29, Kind::Knob, "", Consumer::VoiceEditAddOn,
     "equaliser and assign knobs, turning through their range"},
    {"quarn_QRN_CTRLSET.png", 32, 156, 3, Kind::Button, "CTRL\nSET", Consumer::VoiceEditAddOn,
     "controller-set button (drum and board pages)"},
    {"quarn_QRN_CTRLSETLFO.png", 32, 156, 3, Kind::Button, "CTRL\nSET\nLFO", Consumer::VoiceEditAddOn,
     "controller-set and LFO button (normal page)"},
    {"quarn_QRN_DETAIL.png", 40, 33, 3, Kind::Button, "DETAIL", Consumer::VoiceEditAddOn,
     "detail buttons"},
    {"quarn_QRN_EF1.png", 35, 39, 3, Kind::Button, "INS A", Consumer::VoiceEditAddOn,
     "insertion effect A radio buttons"},
    {"quarn_QRN_EF2.png", 35, 39, 3, Kind::Button, "INS B", Consumer::VoiceEditAddOn,
     "insertion effect B radio buttons"},
    {"quarn_rack_QRN_EF1.png", 35, 39, 3, Kind::Button, "INS A", Consumer::VoiceEditAddOn,
     "rack form of the insertion effect A buttons (carried, not used)"},
    {"quarn_rack_QRN_EF2.png", 35, 39, 3, Kind::Button, "INS B", Consumer::VoiceEditAddOn,
     "rack form of the insertion effect B buttons (carried, not used)"},
    {"quarn_QRN_Ins1LED.png", 10, 30, 3, Kind::Lamp, "", Consumer::VoiceEditAddOn,
     "insertion effect A lamp"},
    {"quarn_QRN_Ins2LED.png", 10, 30, 3, Kind::Lamp, "", Consumer::VoiceEditAddOn,
     "insertion effect B lamp"},
    {"quarn_QRN_THRU.png", 35, 39, 3, Kind::Button, "THRU", Consumer::VoiceEditAddOn,
     "through radio buttons"},
    {"quarn_QRN_OFF.png", 22, 33, 3, Kind::Button, "ON", Consumer::VoiceEditAddOn,
     "on/off switches"},
    {"quarn_EL1Link.png", 33, 34, 3, Kind::Button, "EL1", Consumer::VoiceEditAddOn,
     "element 1 button"},
    {"quarn_EL2Link.png", 33, 34, 3, Kind::Button, "EL2", Consumer::VoiceEditAddOn,
     "element 2 button"},
    {"quarn_EL3Link.png", 33, 34, 3, Kind::Button, "EL3", Consumer::VoiceEditAddOn,
     "element 3 button"},
    {"quarn_EL4Link.png", 33, 34, 3, Kind::Button, "EL4", Consumer::VoiceEditAddOn,
     "element 4 button"},
    {"quarn_QRN_InsConnectDrum.png", 40, 255, 3, Kind::Routing, kConnections, Consumer::VoiceEditAddOn,
     "insertion routing of the drum page: A and B side by side, A to B, B to A"},
    {"quarn_QRN_InsConnectNorm.png", 33, 258, 3, Kind::Routing, kConnections, Consumer::VoiceEditAddOn,
     "insertion routing of the normal page: A and B side by side, A to B, B to A"},
    {"quarn_VoiceCategories.png", 32, 544, 17, Kind::Category, kCategories, Consumer::VoiceEditAddOn,
     "voice categories, frame 0 none"},
    {"quarn_keybd.png", 520, 33, 1, Kind::Keyboard, "", Consumer::VoiceEditAddOn,
     "the 88-key on-screen keyboard"},
    {"quarn_QRN_KEY.png", 32, 156, 3, Kind::Button, "KEY\nEDIT", Consumer::VoiceEditAddOn,
     "drum key editor button"},
    // Two frames only: the board page's window cuts two, so B to A has no picture of its own.
    {"quarn_QRN_InsConnectPlugin.png", 33, 172, 2, Kind::Routing, "Parallel;Ins A>B",
     Consumer::VoiceEditAddOn, "insertion routing of the board page: A and B side by side, A to B"},
    {"quarn_QRN_NativeParam.png", 73, 39, 3, Kind::Button, "NATIVE PARAM", Consumer::VoiceEditAddOn,
     "native-parameter button"},
    {"quarn_QRN-ZT_DrumlTop.png", 653, 416, 1, Kind::Background, "DRUM VOICE", Consumer::VoiceEditAddOn,
     "background of the drum page"},
    {"quarn_QRN-ZT_NomalTop.png", 653, 416, 1, Kind::Background, "NORMAL VOICE",
     Consumer::VoiceEditAddOn, "background of the normal page"},
    // Looked up by the board page's frame; drawn like the other pages' backgrounds.
    {"quarn_QRN-ZT_PluginTop.png", 653, 416, 1, Kind::Background, "BOARD VOICE",
     Consumer::VoiceEditAddOn, "background of the expansion-board page"},
    {"image_on.png", 64, 64, 1, Kind::ModuleIcon, "on", Consumer::ModuleFolder,
     "the plug-in's icon, lit"},
    {"image_off.png", 64, 64, 1, Kind::ModuleIcon, "off", Consumer::ModuleFolder,
     "the plug-in's icon, dark"},
    // The dialogs add-on's table, in its lookup order.
    {"quarn_knob1states.png", 26, 754, 29, Kind::Knob, "", Consumer::DialogsAddOn,
     "knobs, turning through their range (carried, not used)"},
    {"quarn_OFF_QRN.png", 31, 50, 2, Kind::Button, "ON", Consumer::DialogsAddOn,
     "on/off switch, lit and off (carried, not used)"},
    {"quarn_Slt.png", 64, 39, 1, Kind::Logo, "SLOT\nBOARD", Consumer::DialogsAddOn,
     "about box: expansion-board technology logo", true},
    {"quarn_Slt2.png", 64, 39, 1, Kind::Logo, "PLUG-IN\nREADY", Consumer::DialogsAddOn,
     "about box: second expansion-board technology logo", true},
    {"quarn_ToolbarOpen.png", 16, 16, 1, Kind::ToolIcon, "open", Consumer::DialogsAddOn,
     "tool bar: open a library", true},
    {"quarn_ToolbarReceiveMulti.png", 16, 16, 1, Kind::ToolIcon, "receive", Consumer::DialogsAddOn,
     "tool bar: receive a bulk dump", true},
    {"quarn_ToolbarSave.png", 15, 16, 1, Kind::ToolIcon, "save", Consumer::DialogsAddOn,
     "tool bar: save the library", true},
    {"quarn_ToolbarSetup.png", 16, 16, 1, Kind::ToolIcon, "setup", Consumer::DialogsAddOn,
     "tool bar: MIDI set-up", true},
    {"quarn_ToolbarTransmitMulti.png", 16, 16, 1, Kind::ToolIcon, "transmit", Consumer::DialogsAddOn,
     "tool bar: transmit a bulk dump", true},
    {"quarn_ToolbarMixerIcon.png", 16, 16, 1, Kind::ToolIcon, "mixer", Consumer::DialogsAddOn,
     "tool bar: part mixer (dormant multi-part tool bar)"},
    {"quarn_ToolbarEdit.png", 16, 16, 1, Kind::ToolIcon, "edit", Consumer::DialogsAddOn,
     "tool bar: voice edit window", true},
    {"quarn_ToolbarStore.png", 16, 16, 1, Kind::ToolIcon, "store", Consumer::DialogsAddOn,
     "tool bar: store the edit buffer", true},
    {"quarn_ToolbarCompare.png", 16, 16, 1, Kind::ToolIcon, "compare", Consumer::DialogsAddOn,
     "tool bar: compare with the stored voice", true},
    {"quarn_ToolbarMonitor.png", 16, 16, 1, Kind::ToolIcon, "monitor", Consumer::DialogsAddOn,
     "tool bar: audition (monitor) switch", true},
    {"quarn_ToolbarLibrary.png", 16, 16, 1, Kind::ToolIcon, "library", Consumer::DialogsAddOn,
     "tool bar: voice library window", true},
    {"quarn_ToolbarImport.png", 16, 16, 1, Kind::ToolIcon, "import", Consumer::DialogsAddOn,
     "tool bar: import voices", true},
    {"quarn_GSRecall.png", 64, 37, 1, Kind::Logo, "TOTAL\nRECALL", Consumer::DialogsAddOn,
     "about box: recall feature logo", true},
    {"quarn_KT5_7_PTE_apri__win16-256_icon.png", 16, 16, 1, Kind::AppIcon, "", Consumer::DialogsAddOn,
     "the editor's program icon, small (window icon of the about box)"},
    {"quarn_KT5_7_PTE_apri__win32-256_icon.png", 32, 32, 1, Kind::AppIcon, "", Consumer::DialogsAddOn,
     "the editor's program icon (about box)"},
    // The drum key add-on's table, in its lookup order.
    {"quarn_QRN_DrumKey.png", 638, 372, 1, Kind::Background, "DRUM KEY", Consumer::DrumKeyAddOn,
     "background of the drum key editor"},
    {"quarn_keybd_drumkey.png", 522, 38, 1, Kind::Keyboard, "", Consumer::DrumKeyAddOn,
     "the drum key editor's on-screen keyboard"},
    {"quarn_knob1states.png", 26, 754, 29, Kind::Knob, "", Consumer::DrumKeyAddOn,
     "knobs of the drum key editor, turning through their range"},
    {"quarn_QRN_DETAIL.png", 40, 33, 3, Kind::Button, "DETAIL", Consumer::DrumKeyAddOn,
     "drum key detail button"},
    {"quarn_QRN_OFF.png", 22, 33, 3, Kind::Button, "ON", Consumer::DrumKeyAddOn,
     "drum key switch"},
    {"quarn_QRN_EF1.png", 35, 39, 3, Kind::Button, "INS A", Consumer::DrumKeyAddOn,
     "drum key insertion effect A button"},
    {"quarn_QRN_EF2.png", 35, 39, 3, Kind::Button, "INS B", Consumer::DrumKeyAddOn,
     "drum key insertion effect B button"},
    {"quarn_QRN_THRU.png", 35, 39, 3, Kind::Button, "THRU", Consumer::DrumKeyAddOn,
     "drum key insertion effect thru button"},
    {"quarn_drumkey_inseff.png", 26, 78, 2, Kind::Button, "OUT", Consumer::DrumKeyAddOn,
     "drum key output picture (carried, never shown)"},
    {"quarn_rack_QRN_EF1.png", 35, 39, 3, Kind::Button, "INS A", Consumer::DrumKeyAddOn,
     "rack form of the insertion effect A button (carried, not used)"},
    {"quarn_rack_QRN_EF2.png", 35, 39, 3, Kind::Button, "INS B", Consumer::DrumKeyAddOn,
     "rack form of the insertion effect B button (carried, not used)"},
    // The normal element add-on's table, in its lookup order.
    {"quarn_normelt_bg_elt1.png", 487, 359, 1, Kind::Background, "NORMAL ELEMENT 1",
     Consumer::NormalElementAddOn, "background of the element 1 editor"},
    {"quarn_normelt_bg_elt2.png", 487, 359, 1, Kind::Background, "NORMAL ELEMENT 2",
     Consumer::NormalElementAddOn, "background of the element 2 editor"},
    {"quarn_normelt_bg_elt3.png", 487, 359, 1, Kind::Background, "NORMAL ELEMENT 3",
     Consumer::NormalElementAddOn, "background of the element 3 editor"},
    {"quarn_normelt_bg_elt4.png", 487, 359, 1, Kind::Background, "NORMAL ELEMENT 4",
     Consumer::NormalElementAddOn, "background of the element 4 editor"},
    {"quarn_knob1states.png", 26, 754, 29, Kind::Knob, "", Consumer::NormalElementAddOn,
     "element LFO depth knobs, turning through their range"},
    {"quarn_QRN_DETAIL.png", 40, 33, 3, Kind::Button, "DETAIL", Consumer::NormalElementAddOn,
     "element detail button"},
    // The detail dialogs add-on's table, in its lookup order: thumb, then track.
    {"quarn_horzfaderthumb.png", 6, 14, 1, Kind::FaderThumb, "", Consumer::DetailDialogsAddOn,
     "thumb of the detail dialogs' horizontal faders", false, 8},
    {"quarn_horzfader.png", 55, 16, 1, Kind::FaderTrack, "", Consumer::DetailDialogsAddOn,
     "track of the detail dialogs' horizontal faders", false, 8},
    // The LFO add-on's table, in its lookup order. A controller-set window's source buttons show
    // only their strip: the source names above the columns belong to the backgrounds.
    {"quarn_knob1states.png", 26, 754, 29, Kind::Knob, "", Consumer::VoiceLFOAddOn,
     "knobs of the LFO and controller-set windows, turning through their range"},
    {"quarn_QRN_CNTRLSET.png", 23, 39, 3, Kind::Button, "", Consumer::VoiceLFOAddOn,
     "controller-set source buttons (and their palette's background brush)"},
    {"quarn_QRN_DrumController.png", 431, 223, 1, Kind::Background, "DRUM CONTROL SET",
     Consumer::VoiceLFOAddOn, "background of the drum controller-set window"},
    {"quarn_QRN_EL1.png", 35, 39, 3, Kind::Button, "EL1", Consumer::VoiceLFOAddOn,
     "element 1 switches of the common LFO window"},
    {"quarn_QRN_EL2.png", 35, 39, 3, Kind::Button, "EL2", Consumer::VoiceLFOAddOn,
     "element 2 switches of the common LFO window"},
    {"quarn_QRN_EL3.png", 35, 39, 3, Kind::Button, "EL3", Consumer::VoiceLFOAddOn,
     "element 3 switches of the common LFO window"},
    {"quarn_QRN_EL4.png", 35, 39, 3, Kind::Button, "EL4", Consumer::VoiceLFOAddOn,
     "element 4 switches of the common LFO window"},
    {"quarn_QRN_NormalController.png", 585, 419, 1, Kind::Background, "CONTROL SET / COMMON LFO",
     Consumer::VoiceLFOAddOn, "background of the common LFO window"},
    {"quarn_QRN_PluginController.png", 565, 249, 1, Kind::Background, "BOARD CONTROL SET",
     Consumer::VoiceLFOAddOn, "background of the board controller-set window"},
    {"quarn_QRN_UserLFO.png", 376, 465, 1, Kind::Background, "USER LFO", Consumer::VoiceLFOAddOn,
     "background of the user LFO window"},
    {"quarn_QRN_UserLFOBUTTON.png", 57, 48, 3, Kind::Button, "USER LFO", Consumer::VoiceLFOAddOn,
     "the common LFO window's button that opens the user LFO window"},
    {"quarn_QRN_template_back.png", 71, 88, 8, Kind::Button, "TEMPLATE", Consumer::VoiceLFOAddOn,
     "the user LFO window's template selector"},
    {"quarn_QRN_reset_back.png", 40, 11, 1, Kind::Button, "RESET", Consumer::VoiceLFOAddOn,
     "the user LFO window's reset button"},
};

inline constexpr std::span<const PictureEntry> pictures() { return kPictures; }

} // namespace NS_Pictures
