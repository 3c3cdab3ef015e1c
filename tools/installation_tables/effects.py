# Effect types: the type codes the instrument knows (256 x first type byte + second type byte)
# with their names. A type parameter holds the index into this list (an assign style maps the
# index to the two type bytes), so the type pop-ups list exactly these, in this order.

EFFECT_TYPES = [
    (0, "No Effect"),
    (256, "Hall 1"), (257, "Hall 2"), (272, "Room 1"), (273, "Room 2"), (274, "Room 3"),
    (288, "Stage 1"), (289, "Stage 2"), (304, "Plate"), (320, "White Room"), (321, "Tunnel"),
    (322, "Canyon"), (323, "Basement"), (258, "Hall M"), (275, "Room M"), (305, "Plate M"),
    (264, "R3 Hall"), (265, "Spx Hall"), (280, "R3 Room"), (281, "Spx Room"), (312, "R3 Plate"),
    (512, "Delay LCR 1"), (528, "Delay LR"), (536, "Delay LR 2"), (544, "Echo"),
    (560, "Cross Delay"), (576, "Tempo Delay"), (584, "Tempo Echo"), (592, "Tempo Cross"),
    (600, "Tempo Cross 2"), (608, "Delay LCR 2"),
    (768, "Early Ref 1"), (769, "Early Ref 2"), (784, "Gate Reverb"), (800, "Reverse Gate"),
    (1024, "Karaoke 1"), (1025, "Karaoke 2"), (1026, "Karaoke 3"),
    (1280, "Chorus 1"), (1281, "Chorus 2"), (1282, "Chorus 3"), (1288, "Spx Chorus"),
    (1289, "Chorus 4"), (1296, "Celeste 1"), (1297, "Celeste 2"), (1298, "Celeste 3"),
    (1304, "Ensemble Det"), (1312, "Symphonic"), (1328, "Ensemble"),
    (1536, "Flanger 1"), (1537, "Flanger 2"), (1544, "Flanger 3"), (1552, "Tempo Flanger"),
    (1568, "Dyna Flanger 1"), (1569, "Dyna Flanger 2"), (1570, "Dyna Flanger 3"),
    (1616, "Vintage Flanger"), (1632, "Flanger 4"),
    (1792, "Phaser 1"), (1800, "Phaser 2"), (1824, "Dyna Phaser 1"), (1825, "Dyna Phaser 2"),
    (1826, "Dyna Phaser 3"), (1872, "Tempo Phaser"), (1888, "Vintage Phaser"),
    (2048, "Rotary Spkr 1"), (2064, "Rotary Spkr 2"), (2065, "Rotary Spkr 3"),
    (2128, "Tremolo 1"), (2129, "Tremolo 2"), (2130, "Tremolo 3"), (2131, "Tremolo 4"),
    (2144, "Auto Pan 1"), (2145, "Auto Pan 2"), (2146, "Auto Pan 3"), (2147, "Auto Pan 4"),
    (2160, "Ring Mod 1"), (2161, "Ring Mod 2"), (2162, "Ring Mod 3"),
    (2304, "Distortion"), (2305, "Dist Heavy"), (2320, "Overdrive"), (2336, "Amp Sim 1"),
    (2352, "Amp Sim 2"), (2353, "Amp Sim 3"), (2368, "Comp+Dist 1"), (2369, "Comp+Dist 2"),
    (2560, "Compressor"), (2568, "Multi Comp"), (2592, "Noise Gate"), (2624, "Limiter 1"),
    (2625, "Limiter 2"), (2640, "Expander 1"), (2641, "Expander 2"),
    (2816, "Lo-Fi 1"), (2817, "Lo-Fi 2"),
    (3072, "Auto Wah 1"), (3073, "Auto Wah 2"), (3074, "Auto Wah 3"), (3104, "Touch Wah 1"),
    (3088, "Pedal Wah 1"), (3089, "Pedal Wah 2"), (3090, "Pedal Wah 3"), (3096, "Touch Wah 2"),
    (3120, "Wah+Dist"), (3136, "Dyna Filter 1"), (3137, "Dyna Filter 2"),
    (3328, "Pitch Change 1"), (3344, "Pitch Change 2"), (3360, "Harmonic Enh"),
    (3376, "Talking Mod"), (3408, "Dyna Ring Mod"),
    (3584, "EQ 2 Band"), (3600, "EQ 3 Band"), (3616, "EQ 5 Band"), (3632, "Slice"),
    (3648, "Isolator"), (3664, "Vocoder"),
    (3840, "Thru"), (3841, "Dry Thru"), (3856, "Delay+Chorus"), (3864, "Delay+Flanger"),
    (3872, "Delay+Phaser"), (3888, "Dist+Delay"), (3904, "Dist+Chorus"),
    (3920, "Dist+Flanger"), (3952, "Chorus+Delay"), (3953, "Flanger+Delay"),
    (3960, "Phaser+Delay"),
]

# Default type of each effect slot (a code of the list above).
SLOT_DEFAULTS = {"Rev": 256, "Cho": 1280, "InsA": 3840, "InsB": 3840}
